// The digits of a numeric field, before any layout: the first half of every
// FixedField and ExpField.
#pragma once

#include <cstdint>
#include <string_view>

namespace bocal {

// Which field asks for the digits: a FixedField counts its d decimals from the
// decimal point, an ExpField counts them from the first significant digit.
enum class FieldKind : std::uint8_t { Fixed, Exp };

// At most nine decimal digits D and a decimal exponent k; the value shown is
// 0.D times 10^k. For example 3.1415901f with FieldKind::Fixed and d = 3 gives
// D = "3142", k = 1 (0.3142E+01), and 0.0004f with d = 3 gives D = "", k = -3:
// every requested position lies beyond the value.
struct DigitString {
  static constexpr int kMaxDigits = 9;

  char digits[kMaxDigits];  // '0' to '9'; only the first `count` are meaningful
  int count;                // 0 to 9
  int exponent;             // k

  constexpr std::string_view view() const { return {digits, static_cast<std::size_t>(count)}; }
};

// The digit generator. `value` must be finite and nonzero. For
// FieldKind::Fixed it keeps the digits down to the d-th decimal, for
// FieldKind::Exp the first d significant digits, never more than nine, and
// rounds by adding half a unit of the last kept digit in binary64 arithmetic,
// so near exact halves the double rounding decides (1234567.875f with
// FieldKind::Fixed, d = 3 gives D = "123456787", k = 7).
DigitString generateDigits(float value, FieldKind kind, int d);

}  // namespace bocal
