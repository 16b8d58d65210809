#include "textio/numeric_field.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "textio/digit_string.h"

namespace bocal {
namespace {

constexpr std::uint32_t kSignBit = 0x80000000u;
constexpr std::uint32_t kExponentAllOnes = 0x7F800000u;

void fillAsterisks(char* out, int w) { std::memset(out, '*', static_cast<std::size_t>(w)); }

// Blanks to the left of a right-aligned text of `length` characters; returns
// where the text starts.
char* rightAlign(char* out, int w, int length) {
  std::memset(out, ' ', static_cast<std::size_t>(w - length));
  return out + (w - length);
}

char* putZeros(char* q, int count) {
  std::memset(q, '0', static_cast<std::size_t>(count));
  return q + count;
}

// Digit positions [from, to) of D, counted from its first digit; the
// positions after the last generated digit (the ninth at most) print as 0.
char* putDigits(char* q, const DigitString& digits, int from, int to) {
  const int generatedEnd = std::clamp(digits.count, from, to);
  if (generatedEnd > from) {
    std::memcpy(q, digits.digits + from, static_cast<std::size_t>(generatedEnd - from));
    q += generatedEnd - from;
  }
  return putZeros(q, to - generatedEnd);
}

// "Inf", "NaN", with "-" for a set sign bit (a NaN's sign shows too); the
// only left-aligned field text.
void formatNonFinite(std::uint32_t bits, int w, char* out) {
  const bool negative = (bits & kSignBit) != 0;
  const bool nan = (bits & ~kSignBit) != kExponentAllOnes;
  const char* text = nan ? (negative ? "-NaN" : "NaN") : (negative ? "-Inf" : "Inf");
  const int length = negative ? 4 : 3;
  if (length > w) return fillAsterisks(out, w);
  std::memcpy(out, text, static_cast<std::size_t>(length));
  std::memset(out + length, ' ', static_cast<std::size_t>(w - length));
}

// The start of a text "-0.ddd" right-aligned in `width` columns: the sign
// when s is 1, a 0 when the width leaves room for it, and the point; returns
// where the d characters after the point go, or nullptr when the text does
// not fit. A FixedField below 1 and an ExpField's mantissa both start so.
char* startBelowOne(char* out, int width, int s, int d) {
  const bool leadingZero = width > s + d + 1;
  const int length = s + leadingZero + 1 + d;
  if (length > width) return nullptr;
  char* q = rightAlign(out, width, length);
  if (s) *q++ = '-';
  if (leadingZero) *q++ = '0';
  *q++ = '.';
  return q;
}

// +0 or -0, never with a sign: "0." (or "." when the width leaves no room for
// the 0), d zeros and the exponent part if any, right-aligned; asterisks when
// even that does not fit.
void formatZero(int w, int d, std::string_view exponentPart, char* out) {
  const int exponentWidth = static_cast<int>(exponentPart.size());
  char* q = startBelowOne(out, w - exponentWidth, 0, d);
  if (q == nullptr) return fillAsterisks(out, w);
  q = putZeros(q, d);
  std::memcpy(q, exponentPart.data(), exponentPart.size());
}

bool isZero(std::uint32_t bits) { return (bits & ~kSignBit) == 0; }
bool isNonFinite(std::uint32_t bits) { return (bits & kExponentAllOnes) == kExponentAllOnes; }

}  // namespace

void formatFixed(float value, int w, int d, char* out) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  if (isZero(bits)) return formatZero(w, d, "", out);
  if (isNonFinite(bits)) return formatNonFinite(bits, w, out);

  const DigitString digits = generateDigits(value, FieldKind::Fixed, d);
  const int p = digits.exponent;  // digit positions before the decimal point
  // A value that rounds to zero in this field shows no sign: every shown digit is 0.
  const bool allZero = p <= 0 && -p >= d;
  const int s = (bits & kSignBit) != 0 && !allZero;

  if (p > 0) {
    const int length = s + p + 1 + d;
    if (length > w) return fillAsterisks(out, w);
    char* q = rightAlign(out, w, length);
    if (s) *q++ = '-';
    q = putDigits(q, digits, 0, p);
    *q++ = '.';
    putDigits(q, digits, p, p + d);
    return;
  }

  char* q = startBelowOne(out, w, s, d);
  if (q == nullptr) return fillAsterisks(out, w);
  if (allZero) {
    putZeros(q, d);
  } else {
    // -p zeros between the point and the first significant digit, then D.
    q = putZeros(q, -p);
    putDigits(q, digits, 0, p + d);
  }
}

void formatExp(float value, int w, int d, char* out) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  if (isZero(bits)) return formatZero(w, d, "E+00", out);
  if (isNonFinite(bits)) return formatNonFinite(bits, w, out);

  const DigitString digits = generateDigits(value, FieldKind::Exp, d);
  // The mantissa is 0.D: the point comes before the first digit (p = 0), so
  // a negative value keeps its sign whenever at least one digit is shown.
  const int mantissaWidth = w - 4;
  const int s = (bits & kSignBit) != 0 && d > 0;
  char* q = startBelowOne(out, mantissaWidth, s, d);
  if (q == nullptr) return fillAsterisks(out, w);
  q = putDigits(q, digits, 0, d);

  // A binary32 value has k between -44 and 39: always two exponent digits.
  const int k = digits.exponent;
  const int magnitude = k < 0 ? -k : k;
  q[0] = 'E';
  q[1] = k < 0 ? '-' : '+';
  q[2] = static_cast<char>('0' + magnitude / 10);
  q[3] = static_cast<char>('0' + magnitude % 10);
}

std::string formatFixed(float value, int w, int d) {
  std::string field(static_cast<std::size_t>(w), '\0');
  formatFixed(value, w, d, field.data());
  return field;
}

std::string formatExp(float value, int w, int d) {
  std::string field(static_cast<std::size_t>(w), '\0');
  formatExp(value, w, d, field.data());
  return field;
}

}  // namespace bocal
