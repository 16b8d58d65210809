#include "textio/digit_string.h"

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace bocal {
namespace {

static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<float>::digits == 24,
              "a field is formatted from the 32-bit pattern of an IEEE-754 binary32 value");
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53,
              "the digit generator works in IEEE-754 binary64 arithmetic");
// Each double operation rounds once to binary64, to nearest, so the digits are
// the same on every IEEE-754 host: not carried wider (32-bit x86 code on the
// x87 unit would round twice), not fused (-ffp-contract=off on every target).
// The scale factors are computed by the compiler, in the same arithmetic.
static_assert(FLT_EVAL_METHOD == 0, "double operations must be evaluated in binary64");

// Every constant is the double nearest to the decimal value written here (the
// compiler rounds decimal literals and the one division 1/14 to nearest).
struct DigitConstants {
  // Not the double nearest to log10(2): this twelve-digit value is the one the
  // estimate of the decimal exponent is made with, and it decides k for some
  // exponents.
  double L = 0.301029995664;
  double V = 1.0 / 14.0;
  // Powers of ten that scale |x| by 10^-k in two steps: P[i] * Q[j] = 10^(i + 14j - 56).
  double P[15] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14};
  double Q[8] = {1e-56, 1e-42, 1e-28, 1e-14, 1e0, 1e14, 1e28, 1e42};
  double T = 0.1;
  // Half a unit of the m-th digit after the point: the amount that rounds to m digits.
  double H[10] = {5e-1, 5e-2, 5e-3, 5e-4, 5e-5, 5e-6, 5e-7, 5e-8, 5e-9, 5e-10};
};
inline constexpr DigitConstants kDigitConstants{};

static_assert(kDigitConstants.P[14] < 0x1p53,
              "every power of ten in P is an integer below 2^53, so it is stored exactly");

// Power-of-two exponents e of binary32 values, 2^e <= |x| < 2^(e+1):
// subnormals reach down to 2^-149, finite values up to 2^127.
inline constexpr int kMinExponent = -149;
inline constexpr int kMaxExponent = 127;

// Steps 2 and 3 of the generator depend only on e: the decimal exponent
// estimate k and the scale factor P[i] * Q[j] (rounded once). Both are
// computed here ahead of time with exactly the same double operations.
struct Scale {
  int k;
  int i;
  int j;
  double factor;
};

constexpr Scale scaleFor(int e) {
  const DigitConstants& c = kDigitConstants;
  Scale s{};
  s.k = static_cast<int>(e * c.L);  // truncation toward zero
  const int n = 56 - s.k;
  s.j = static_cast<int>(n * c.V);
  s.i = n - 14 * s.j;
  s.factor = c.P[s.i] * c.Q[s.j];
  return s;
}

consteval bool scaleIndicesInTables() {
  // n ranges over 18..100 for binary32 values; j = truncate(n / 14) may land
  // one below the exact quotient when n is a multiple of 14 (V is slightly
  // above or below 1/14), which is why P reaches 10^14 and not just 10^13.
  for (int e = kMinExponent; e <= kMaxExponent; ++e) {
    const Scale s = scaleFor(e);
    if (s.i < 0 || s.i > 14 || s.j < 0 || s.j > 7) return false;
  }
  return true;
}
static_assert(scaleIndicesInTables(), "every binary32 exponent finds its scale in P and Q");
static_assert(scaleFor(kMinExponent).k == -44 && scaleFor(kMaxExponent).k == 38,
              "the decimal exponent estimate of a binary32 value lies in -44..38");

struct ScaleEntry {
  int k;
  double factor;
};

constexpr auto kScales = [] {
  std::array<ScaleEntry, kMaxExponent - kMinExponent + 1> table{};
  for (int e = kMinExponent; e <= kMaxExponent; ++e) {
    const Scale s = scaleFor(e);
    table[e - kMinExponent] = {s.k, s.factor};
  }
  return table;
}();

// The power-of-two exponent of a finite nonzero value, subnormals included.
int binaryExponent(std::uint32_t bits) {
  const std::uint32_t biased = (bits >> 23) & 0xFFu;
  if (biased != 0) return static_cast<int>(biased) - 127;
  const std::uint32_t fraction = bits & 0x7FFFFFu;
  return static_cast<int>(std::bit_width(fraction)) - 1 + kMinExponent;
}

}  // namespace

DigitString generateDigits(float value, FieldKind kind, int d) {
  const DigitConstants& c = kDigitConstants;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const ScaleEntry& scale = kScales[binaryExponent(bits) - kMinExponent];

  DigitString result;
  int k = scale.k;
  double a = std::fabs(static_cast<double>(value));  // exact
  a = a * scale.factor;

  // The estimate of k may be one or two too small; each step brings a below 1.
  if (a >= 1) {
    a = a * c.T;
    ++k;
    if (a >= 1) {
      a = a * c.T;
      ++k;
    }
  }

  int m = kind == FieldKind::Fixed ? k + d : d;
  if (m > DigitString::kMaxDigits) m = DigitString::kMaxDigits;
  if (m >= 0) a = a + c.H[m];

  // Rounding carried into a new leading digit (0.9996 + 0.0005): the value
  // gained a decimal place, and a FixedField keeps one digit more.
  if (a >= 1) {
    a = a * c.T;
    ++k;
    if (kind == FieldKind::Fixed && m < DigitString::kMaxDigits) ++m;
  }

  result.count = m > 0 ? m : 0;
  for (int r = 0; r < m; ++r) {
    a = a * 10;
    const int digit = static_cast<int>(a);
    a = a - digit;
    result.digits[r] = static_cast<char>('0' + digit);
  }
  result.exponent = k;
  return result;
}

}  // namespace bocal
