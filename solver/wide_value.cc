#include "solver/wide_value.h"

#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <utility>

namespace bocal {

static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53,
              "the host's binary64 arithmetic carries the wide value's 53-bit significand");
static_assert(std::numeric_limits<double>::min_exponent == -1021 &&
                  std::numeric_limits<double>::max_exponent == 1024,
              "binary64: smallest normal 2^-1022, largest finite just under 2^1024");
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<float>::digits == 24,
              "stored results are binary32");
// Each double operation must round once to binary64, not be carried wider (as
// 32-bit x86 code does on the x87 unit): build such targets with SSE2 arithmetic.
static_assert(FLT_EVAL_METHOD == 0, "double operations must be evaluated in binary64");

// Gives the operations of the .cc file the constructor from parts.
struct WideValueAccess {
  static WideValue make(double significand, std::int32_t exponent) {
    return {significand, exponent};
  }
};

namespace {

constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kExponentField = std::uint64_t{0x7FF} << 52;
constexpr std::uint64_t kFractionField = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 51;
constexpr int kBinary64Bias = 1023;
constexpr int kBinary64MinExponent = -1022;

// Moving the wide value's smallest normal power 2^-16382 onto binary64's
// 2^-1022 also moves its smallest value 2^-16434 onto binary64's 2^-1074: both
// formats have 53-bit significands, so from there down both round on the same
// grid. A product or quotient that may lie below 2^-16382 is computed by the
// host at this shift, and the host's own gradual underflow rounds it, once,
// where the wide format must.
constexpr std::int32_t kTinyShift = kBinary64MinExponent - WideValue::kMinExponent;
static_assert(kTinyShift == 15360);
static_assert(WideValue::kQuantumExponent + kTinyShift == -1074);
static_assert(std::numeric_limits<double>::denorm_min() == 0x1p-1074);

// A tiny result is made as a product or quotient of two factors scaled by
// 2^kSplit each way, so that both stay normal binary64 numbers (exact), and
// only the host's one operation on them rounds.
constexpr int kSplit = 600;
// Below 2^kFlushExponent (at the tiny shift) a product or quotient is far
// under half the smallest binary64 value and rounds to zero.
constexpr int kFlushExponent = -1200;

std::uint64_t bitsOf(double x) { return std::bit_cast<std::uint64_t>(x); }
double fromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// 2^k for k from -1022 to 1023, exactly.
double powerOfTwo(int k) { return fromBits(static_cast<std::uint64_t>(k + kBinary64Bias) << 52); }

bool isNaN(double x) { return (bitsOf(x) & ~kSignBit) > kExponentField; }
bool isInfinity(double x) { return (bitsOf(x) & ~kSignBit) == kExponentField; }
bool signBit(double x) { return (bitsOf(x) & kSignBit) != 0; }

WideValue make(double significand, std::int32_t exponent) {
  return WideValueAccess::make(significand, exponent);
}

WideValue signedZero(bool negative) { return make(fromBits(negative ? kSignBit : 0), 0); }

WideValue signedInfinity(bool negative) {
  return make(fromBits((negative ? kSignBit : 0) | kExponentField), 0);
}

// The x87 unit's "real indefinite", the result of every invalid operation:
// quiet, sign bit set, no payload.
WideValue defaultNaN() { return make(fromBits(kSignBit | kExponentField | kQuietBit), 0); }

// The not-a-number an operation passes on when an operand is one. Every
// not-a-number held is quiet, so the rule is the x87 unit's for two quiet
// ones: the larger significand wins. With equal significands (the two can
// then differ only in sign) the x87 unit measured here gives the one with the
// sign bit clear, whichever the instruction and the operand order; this type
// fixes that choice.
WideValue propagatedNaN(double x, double y) {
  if (!isNaN(y)) return make(x, 0);
  if (!isNaN(x)) return make(y, 0);
  const std::uint64_t fx = bitsOf(x) & kFractionField;
  const std::uint64_t fy = bitsOf(y) & kFractionField;
  if (fx != fy) return make(fx > fy ? x : y, 0);
  return make(signBit(x) ? y : x, 0);
}

// r × 2^shift, where r is a finite binary64 result (zero and subnormals
// included) already rounded as the wide format requires: only its exponent
// can still be out of range, above, where the result becomes an infinity.
WideValue fromHost(double r, std::int32_t shift) {
  if (r == 0) return make(r, 0);
  std::uint64_t bits = bitsOf(r);
  if ((bits & kExponentField) == 0) {
    // A binary64 subnormal: scaling it by 2^64 is exact and makes it normal.
    bits = bitsOf(r * powerOfTwo(64));
    shift -= 64;
  }
  const std::int64_t exponent =
      static_cast<std::int64_t>((bits & kExponentField) >> 52) - kBinary64Bias + shift;
  if (exponent > WideValue::kMaxExponent) return signedInfinity((bits & kSignBit) != 0);
  const double significand =
      fromBits((bits & ~kExponentField) | (static_cast<std::uint64_t>(kBinary64Bias) << 52));
  return make(significand, static_cast<std::int32_t>(exponent));
}

// a + b for operands that are not not-a-number.
WideValue sum(WideValue a, WideValue b) {
  double x = a.significand();
  double y = b.significand();
  if (isInfinity(x) || isInfinity(y)) {
    if (!isInfinity(y)) return a;
    if (!isInfinity(x)) return b;
    return signBit(x) == signBit(y) ? a : defaultNaN();
  }
  if (y == 0) {
    // Two zeros add to -0 only when both are -0 (rounding to nearest).
    if (x == 0) return signedZero(signBit(x) && signBit(y));
    return a;
  }
  if (x == 0) return b;

  if (a.exponent() < b.exponent()) {
    std::swap(a, b);
    std::swap(x, y);
  }
  const std::int32_t gap = a.exponent() - b.exponent();
  // |b| < 2^(ea - 54), under half the spacing of the values next to a, even
  // below a power of two: the sum rounds to a.
  if (gap > WideValue::kPrecision + 1) return a;
  // a at [1, 2) and b scaled by 2^-gap are both exact; their sum rounds once,
  // to 53 bits. A sum below 2^-16381 needs no rounding at all: both operands
  // lie on the grid 2^-16434, and so does their sum, which has then at most 53
  // significant bits. Unlike a product or a quotient, a sum therefore never
  // needs the host's gradual underflow.
  return fromHost(x + y * powerOfTwo(-gap), a.exponent());
}

WideValue negated(WideValue a) {
  return make(fromBits(bitsOf(a.significand()) ^ kSignBit), a.exponent());
}

}  // namespace

WideValue::WideValue(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  if ((bits & 0x7FFFFFFFu) > 0x7F800000u) {
    // A not-a-number: sign and payload kept, made quiet, as the x87 unit loads it.
    significand_ =
        fromBits((static_cast<std::uint64_t>(bits & 0x80000000u) << 32) | kExponentField |
                 kQuietBit | (static_cast<std::uint64_t>(bits & 0x007FFFFFu) << 29));
    return;
  }
  // Every binary32 value (subnormals included) is a binary64 value.
  *this = scaled(static_cast<double>(value), 0);
}

WideValue WideValue::scaled(double significand, std::int32_t exponent) {
  if (isNaN(significand)) return make(fromBits(bitsOf(significand) | kQuietBit), 0);
  if (isInfinity(significand) || significand == 0) return make(significand, 0);
  std::uint64_t bits = bitsOf(significand);
  std::int64_t e = exponent;
  if ((bits & kExponentField) == 0) {
    bits = bitsOf(significand * powerOfTwo(64));
    e -= 64;
  }
  e += static_cast<std::int64_t>((bits & kExponentField) >> 52) - kBinary64Bias;
  const double m =
      fromBits((bits & ~kExponentField) | (static_cast<std::uint64_t>(kBinary64Bias) << 52));
  const bool negative = (bits & kSignBit) != 0;
  if (e > kMaxExponent) return signedInfinity(negative);
  if (e >= kMinExponent) return make(m, static_cast<std::int32_t>(e));
  const std::int64_t t = e + kTinyShift;
  if (t < kFlushExponent) return signedZero(negative);
  return fromHost((m * powerOfTwo(static_cast<int>(t) + kSplit)) * powerOfTwo(-kSplit),
                  -kTinyShift);
}

WideValue operator+(WideValue a, WideValue b) {
  if (isNaN(a.significand_) || isNaN(b.significand_))
    return propagatedNaN(a.significand_, b.significand_);
  return sum(a, b);
}

WideValue operator-(WideValue a, WideValue b) {
  // The not-a-number operand is passed on as it is, not negated.
  if (isNaN(a.significand_) || isNaN(b.significand_))
    return propagatedNaN(a.significand_, b.significand_);
  return sum(a, negated(b));
}

WideValue operator*(WideValue a, WideValue b) {
  const double x = a.significand_;
  const double y = b.significand_;
  if (isNaN(x) || isNaN(y)) return propagatedNaN(x, y);
  const bool negative = signBit(x) != signBit(y);
  if (isInfinity(x) || isInfinity(y)) {
    if (x == 0 || y == 0) return defaultNaN();
    return signedInfinity(negative);
  }
  if (x == 0 || y == 0) return signedZero(negative);

  const std::int32_t e = a.exponent_ + b.exponent_;
  // The product of the significands lies in [1, 4): at or above 2^-16382.
  if (e >= WideValue::kMinExponent) return fromHost(x * y, e);
  const std::int32_t t = e + kTinyShift;
  if (t < kFlushExponent) return signedZero(negative);
  return fromHost((x * powerOfTwo(t + kSplit)) * (y * powerOfTwo(-kSplit)), -kTinyShift);
}

WideValue operator/(WideValue a, WideValue b) {
  const double x = a.significand_;
  const double y = b.significand_;
  if (isNaN(x) || isNaN(y)) return propagatedNaN(x, y);
  const bool negative = signBit(x) != signBit(y);
  if (isInfinity(x)) return isInfinity(y) ? defaultNaN() : signedInfinity(negative);
  if (isInfinity(y)) return signedZero(negative);
  if (y == 0) return x == 0 ? defaultNaN() : signedInfinity(negative);
  if (x == 0) return signedZero(negative);

  const std::int32_t e = a.exponent_ - b.exponent_;
  // The quotient of the significands lies in (1/2, 2): at or above 2^-16382.
  if (e > WideValue::kMinExponent) return fromHost(x / y, e);
  const std::int32_t t = e + kTinyShift;
  if (t < kFlushExponent) return signedZero(negative);
  return fromHost((x * powerOfTwo(t + kSplit)) / (y * powerOfTwo(kSplit)), -kTinyShift);
}

float round32(WideValue value) {
  const double s = value.significand();
  const std::uint64_t bits = bitsOf(s);
  if (isNaN(s)) {
    return std::bit_cast<float>(static_cast<std::uint32_t>((bits & kSignBit) >> 32) | 0x7F800000u |
                                static_cast<std::uint32_t>((bits & kFractionField) >> 29));
  }
  if (isInfinity(s) || s == 0) return static_cast<float>(s);  // exact
  const bool negative = (bits & kSignBit) != 0;
  const std::int32_t e = value.exponent();
  // At or above 2^128 every value is beyond the largest 32-bit real; below
  // 2^-160 far under half its smallest subnormal 2^-149.
  if (e > 127)
    return negative ? -std::numeric_limits<float>::infinity()
                    : std::numeric_limits<float>::infinity();
  if (e < -160) return negative ? -0.0f : 0.0f;
  // Scaling by 2^e is exact here; the conversion rounds once, to nearest with
  // ties to even, subnormal 32-bit results included.
  return static_cast<float>(s * powerOfTwo(e));
}

}  // namespace bocal
