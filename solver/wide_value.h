// The wide value in which the correction solver computes between its stores.
//
// A binary floating-point number with a 53-bit significand and the exponent
// range of the 80-bit extended format: normal values from 2^-16382 up to just
// under 2^16384, and below 2^-16382 gradual underflow on the grid 2^-16434
// (the significand loses one bit per binade, as in any IEEE-754 format). Each
// of +, -, ×, ÷ rounds its exact result once, to nearest with ties to even;
// a result that rounds to 2^16384 or beyond is an infinity of its sign. No
// two operations are fused. Turning a 32-bit real into a wide value is exact,
// and round32 rounds once to a 32-bit real.
//
// The type is written in portable C++: every result comes from one binary64
// operation of the host (round to nearest, gradual underflow) on operands
// scaled by powers of two into a range where the host rounds at the same bit
// as the wide format, plus integer arithmetic on the exponent. It needs no
// processor mode and no wider host type, so it gives the same bits on every
// IEEE-754 host, and the same bits as the x87 unit under precision control 53
// with round to nearest and every exception masked.
//
// Not-a-number values follow that unit too, not the host:
//   - an invalid operation (0/0, Inf/Inf, 0 × Inf, Inf - Inf) gives the
//     default not-a-number, sign bit set (stored as a 32-bit real: FFC00000);
//   - a not-a-number operand is passed on unchanged (never negated, not even
//     by a subtraction); of two, the one with the larger significand, and of
//     two with equal significands, the one with the sign bit clear;
//   - every not-a-number held is quiet: converting a signalling 32-bit one
//     sets its quiet bit and keeps the sign and the rest of the payload.
#pragma once

#include <cstdint>

namespace bocal {

class WideValue {
 public:
  static constexpr int kPrecision = 53;
  // 2^kMaxExponent is the largest power of two, 2^kMinExponent the smallest
  // normal one, and 2^kQuantumExponent the smallest positive value.
  static constexpr std::int32_t kMaxExponent = 16383;
  static constexpr std::int32_t kMinExponent = -16382;
  static constexpr std::int32_t kQuantumExponent = kMinExponent - (kPrecision - 1);

  // Positive zero.
  constexpr WideValue() = default;

  // The 32-bit real's value, exactly.
  WideValue(float value);

  // significand × 2^exponent rounded once to the wide format (an infinity
  // beyond its range). A zero, infinite or not-a-number significand gives that
  // value whatever the exponent; a not-a-number is made quiet.
  static WideValue scaled(double significand, std::int32_t exponent);

  // The value as significand × 2^exponent: a finite nonzero value has
  // 1 <= |significand| < 2; a zero, an infinity or a not-a-number is held in
  // the significand, with exponent 0.
  double significand() const { return significand_; }
  std::int32_t exponent() const { return exponent_; }

  friend WideValue operator+(WideValue a, WideValue b);
  friend WideValue operator-(WideValue a, WideValue b);
  friend WideValue operator*(WideValue a, WideValue b);
  friend WideValue operator/(WideValue a, WideValue b);

 private:
  friend struct WideValueAccess;
  WideValue(double significand, std::int32_t exponent)
      : significand_(significand), exponent_(exponent) {}

  double significand_ = 0.0;
  std::int32_t exponent_ = 0;
};

// The store of a result: the value rounded once to a 32-bit real, to nearest
// with ties to even, subnormal results included; beyond the 32-bit range an
// infinity of its sign. A not-a-number keeps its sign and the leading 23 bits
// of its significand.
float round32(WideValue value);

}  // namespace bocal
