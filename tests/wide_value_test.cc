// The wide value's arithmetic on any host: ties, the limits of its exponent
// range, gradual underflow, signed zeros, infinities and the not-a-number
// rules, and the store to a 32-bit real. Every result is compared as bits
// (significand pattern and exponent), so the sign of a zero or of a
// not-a-number counts. On x86-64 wide_value_x87_check also compares all of
// this with the x87 unit; these tables pin the cases down everywhere else.
#include "solver/wide_value.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace bocal {
namespace {

using W = WideValue;

constexpr double kInf = std::numeric_limits<double>::infinity();

std::uint64_t bitsOf(double x) { return std::bit_cast<std::uint64_t>(x); }

// The number is significand x 2^exponent, and the significand may lie outside [1, 2):
// value(0x1p-53) and value(3.0) leave the exponent at 0. As sameBits compares the two parts
// separately, the tables rely on W::scaled bringing equal numbers to one form. Twice the smallest
// value, for one, is expected as value(2.0, W::kQuantumExponent).
W value(double significand, std::int32_t exponent = 0) { return W::scaled(significand, exponent); }

// A not-a-number with the quiet bit and the given payload below it.
W notANumber(bool negative, std::uint64_t payload) {
  // The payload is not masked, so it must stay below 2^51; a larger one would run into the quiet
  // bit and the exponent field. With payload 5 and the sign clear the pattern is
  // 0x7FF8000000000005. The wide exponent stays at its default of 0.
  return value(std::bit_cast<double>((negative ? std::uint64_t{1} << 63 : 0) |
                                     (std::uint64_t{0x7FF} << 52) | (std::uint64_t{1} << 51) |
                                     payload));
}

// The default not-a-number: sign bit set, quiet, no payload.
const W kDefaultNaN = notANumber(true, 0);

// Gives the significand as its raw pattern, since a decimal print would hide a payload or a
// last-bit difference: 1.5 appears as 3FF8000000000000. At most 16 digits, 5 characters of text,
// an 11-character exponent and the terminator are written, so 64 bytes are ample.
std::string describe(W x) {
  char text[64];
  (void)std::snprintf(text, sizeof text, "%016llX x 2^%d",
                      static_cast<unsigned long long>(bitsOf(x.significand())),
                      static_cast<int>(x.exponent()));
  return text;
}

testing::AssertionResult sameBits(W actual, W expected) {
  // Comparing the doubles with == would take -0 for +0 and would never match a not-a-number, even
  // with itself. The exponent has to agree as well, so an infinite or zero result must carry the
  // same exponent as the expected one.
  if (bitsOf(actual.significand()) == bitsOf(expected.significand()) &&
      actual.exponent() == expected.exponent()) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "got " << describe(actual) << ", expected " << describe(expected);
}

// One row reads "a op b gives expected"; the name is printed when the row fails.
struct ArithmeticCase {
  const char* name;
  char op;
  W a;
  W b;
  W expected;
};

// Division is the default branch, so any character other than the first three divides; a further
// operator needs a case of its own here.
W apply(char op, W a, W b) {
  switch (op) {
    case '+':
      return a + b;
    case '-':
      return a - b;
    case '*':
      return a * b;
    default:
      return a / b;
  }
}

// All 53 bits are ones, so the last bit is odd. Adding exactly half a unit, 2^(kMaxExponent - 53),
// is therefore a tie that carries up and out of the range, while half of that amount changes
// nothing.
const W kLargest = value(0x1.fffffffffffffp0, W::kMaxExponent);
const W kSmallestNormal = value(1.0, W::kMinExponent);
// This is the last bit of kSmallestNormal, 52 places below its leading one. Values below
// kSmallestNormal keep this fixed spacing and so have fewer bits: at kMinExponent - 2 only 50
// fraction bits are left, which is why 2^-16382 / 3 ends in ...554 and not ...555.
const W kSmallest = value(1.0, W::kQuantumExponent);

const ArithmeticCase kArithmeticCases[] = {
    // Rounding to 53 bits, ties to even.
    {"1 + 2^-53 is a tie: stays 1", '+', value(1.0), value(0x1p-53), value(1.0)},
    {"(1 + 2^-52) + 2^-53 is a tie: up to even", '+', value(0x1.0000000000001p0), value(0x1p-53),
     value(0x1.0000000000002p0)},
    {"1 - 2^-54 is a tie below a power of two: stays 1", '-', value(1.0), value(0x1p-54),
     value(1.0)},
    {"1 - 3 x 2^-55 rounds down to 1 - 2^-53", '-', value(1.0), value(0x3p-55),
     value(0x1.fffffffffffffp-1)},
    {"1 + 2^-60 is far below half a unit", '+', value(1.0), value(0x1p-60), value(1.0)},
    {"(1 + 2^-52) x 1.5 is a tie: up to even", '*', value(0x1.0000000000001p0), value(1.5),
     value(0x1.8000000000002p0)},
    {"1 / 3 rounds down", '/', value(1.0), value(3.0), value(0x1.5555555555555p-2)},
    // Beyond the binary64 range and at the limits of the wide one.
    {"2^1000 x 2^1000 is 2^2000", '*', value(0x1p1000), value(0x1p1000), value(1.0, 2000)},
    {"2^-1000 / 2^1000 is 2^-2000", '/', value(0x1p-1000), value(0x1p1000), value(1.0, -2000)},
    {"largest x 2 overflows", '*', kLargest, value(2.0), value(kInf)},
    {"-largest x 2 overflows to -Inf", '*', value(-0x1.fffffffffffffp0, W::kMaxExponent),
     value(2.0), value(-kInf)},
    {"largest + half its unit is a tie that rounds to 2^16384: Inf", '+', kLargest,
     value(1.0, W::kMaxExponent - 53), value(kInf)},
    {"largest + less than half its unit stays", '+', kLargest, value(1.0, W::kMaxExponent - 54),
     kLargest},
    // Below 2^-16382 the grid is 2^-16434: one rounding there, not two.
    {"half the smallest value is a tie: zero", '*', kSmallest, value(0.5), value(0.0)},
    {"three quarters of the smallest value round up to it", '*', kSmallest, value(0.75), kSmallest},
    {"-(half the smallest value) is -0", '*', kSmallest, value(-0.5), value(-0.0)},
    {"(1 + 2^-52) x 2^-16383 loses its last bit, tie to even", '/',
     value(0x1.0000000000001p0, W::kMinExponent), value(2.0), value(1.0, W::kMinExponent - 1)},
    {"2^-16382 / 3 keeps 51 bits", '/', kSmallestNormal, value(3.0),
     value(0x1.5555555555554p0, W::kMinExponent - 2)},
    {"a difference below 2^-16382 is exact", '-', value(0x1.0000000000001p0, W::kMinExponent),
     kSmallestNormal, kSmallest},
    {"the smallest value survives being added to itself", '+', kSmallest, kSmallest,
     value(2.0, W::kQuantumExponent)},
    // Zeros.
    {"x - x is +0", '-', value(1.5), value(1.5), value(0.0)},
    {"-0 + -0 is -0", '+', value(-0.0), value(-0.0), value(-0.0)},
    {"-0 - +0 is -0", '-', value(-0.0), value(0.0), value(-0.0)},
    {"+0 - +0 is +0", '-', value(0.0), value(0.0), value(0.0)},
    {"-1 x 0 is -0", '*', value(-1.0), value(0.0), value(-0.0)},
    {"0 / -5 is -0", '/', value(0.0), value(-5.0), value(-0.0)},
    {"5 / -Inf is -0", '/', value(5.0), value(-kInf), value(-0.0)},
    // Infinities.
    {"1 / +0 is Inf", '/', value(1.0), value(0.0), value(kInf)},
    {"1 / -0 is -Inf", '/', value(1.0), value(-0.0), value(-kInf)},
    {"-Inf x -2 is Inf", '*', value(-kInf), value(-2.0), value(kInf)},
    {"Inf + Inf is Inf", '+', value(kInf), value(kInf), value(kInf)},
    {"Inf - 1e300 is Inf", '-', value(kInf), value(1e300), value(kInf)},
    // Invalid operations: the default not-a-number, sign bit set.
    {"0 / 0", '/', value(0.0), value(-0.0), kDefaultNaN},
    {"Inf / -Inf", '/', value(kInf), value(-kInf), kDefaultNaN},
    {"0 x -Inf", '*', value(0.0), value(-kInf), kDefaultNaN},
    {"Inf - Inf", '-', value(kInf), value(kInf), kDefaultNaN},
    {"Inf + -Inf", '+', value(kInf), value(-kInf), kDefaultNaN},
    // A not-a-number operand is passed on unchanged.
    {"NaN + 1", '+', notANumber(false, 5), value(1.0), notANumber(false, 5)},
    {"1 - NaN is not negated", '-', value(1.0), notANumber(false, 5), notANumber(false, 5)},
    {"-NaN x 0", '*', notANumber(true, 5), value(0.0), notANumber(true, 5)},
    {"Inf / NaN", '/', value(kInf), notANumber(false, 5), notANumber(false, 5)},
    // Of two, the larger significand; for equal ones, the sign bit clear.
    {"the larger significand, first", '+', notANumber(false, 9), notANumber(true, 5),
     notANumber(false, 9)},
    {"the larger significand, second", '*', notANumber(false, 5), notANumber(true, 9),
     notANumber(true, 9)},
    {"the larger significand against the default one", '-', kDefaultNaN, notANumber(false, 1),
     notANumber(false, 1)},
    {"equal significands: the positive one, first", '-', notANumber(false, 7), notANumber(true, 7),
     notANumber(false, 7)},
    {"equal significands: the positive one, second", '/', notANumber(true, 7), notANumber(false, 7),
     notANumber(false, 7)},
};

TEST(WideValue, EachOperationRoundsOnceAndFollowsTheNotANumberRules) {
  // EXPECT_TRUE lets the loop go on after a failure, so one run shows every row that is wrong.
  for (const ArithmeticCase& c : kArithmeticCases) {
    EXPECT_TRUE(sameBits(apply(c.op, c.a, c.b), c.expected)) << c.name;
  }
}

struct StoreCase {
  const char* name;
  W value;
  // The expected real is held as its pattern, so that -0 (0x80000000) and the payload of a
  // not-a-number can be told apart.
  std::uint32_t expected;
};

// Reals below 2^-126 are 2^-149 apart, so 2^-150 is half a step and ties go to the even pattern: 3
// x 2^-150 lies between patterns 1 and 2 and gives 2. The value just above 2^-150 shows a second
// rounding: cut to 24 bits first, it would become the tie and go to zero. In a not-a-number the
// low 29 of the 52 fraction bits are cut off, not rounded.
const StoreCase kStoreCases[] = {
    {"1 + 2^-24 is a tie: 1", value(0x1.000001p0), 0x3F800000},
    {"1 + 3 x 2^-24 is a tie: up to even", value(0x1.000003p0), 0x3F800002},
    {"halfway from the largest real to 2^128: Inf", value(0x1.ffffffp127), 0x7F800000},
    {"just under that halfway point: the largest real", value(0x1.fffffefffffffp127), 0x7F7FFFFF},
    {"the negative halfway point: -Inf", value(-0x1.ffffffp127), 0xFF800000},
    {"2^2000: Inf", value(1.0, 2000), 0x7F800000},
    {"2^-150 is a tie: +0", value(0x1p-150), 0x00000000},
    {"-2^-150 is a tie: -0", value(-0x1p-150), 0x80000000},
    {"just above 2^-150: the smallest subnormal", value(0x1.0000000000001p-150), 0x00000001},
    {"2^-126 - 2^-150 is a tie: up to the smallest normal", value(0x1p-126 - 0x1p-150), 0x00800000},
    {"3 x 2^-150 is a tie: up to 2^-148", value(0x3p-150), 0x00000002},
    {"-2^-16434: -0", value(-1.0, W::kQuantumExponent), 0x80000000},
    {"-0", value(-0.0), 0x80000000},
    {"-Inf", value(-kInf), 0xFF800000},
    {"the default not-a-number", kDefaultNaN, 0xFFC00000},
    {"a not-a-number keeps the leading 23 bits of its significand",
     notANumber(false, 0x7FFFFFFFFFFFF), 0x7FFFFFFF},
    {"and drops the rest", notANumber(true, (std::uint64_t{1} << 29) - 1), 0xFFC00000},
};

TEST(WideValue, Round32RoundsOnceToA32BitReal) {
  for (const StoreCase& c : kStoreCases) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(round32(c.value)), c.expected) << c.name;
  }
}

struct ConversionCase {
  const char* name;
  // The input is a pattern because a signalling not-a-number cannot be written as an ordinary
  // literal.
  std::uint32_t bits;
  W expected;
};

// Subnormal reals become normalized wide values: 0x807FFFFF is -(2^23 - 1) x 2^-149, which is
// -0x1.fffffcp-127. A not-a-number's 23 fraction bits move up by 29 places, so the lowest payload
// bit of 0xFF800001 lands at 2^29.
const ConversionCase kConversionCases[] = {
    {"the smallest subnormal", 0x00000001, value(1.0, -149)},
    {"the largest subnormal", 0x807FFFFF, value(-0x1.fffffcp-127)},
    {"the largest real", 0x7F7FFFFF, value(0x1.fffffep127)},
    {"-0", 0x80000000, value(-0.0)},
    {"-Inf", 0xFF800000, value(-kInf)},
    {"the reader's NaN", 0x7FFFFFFF,
     notANumber(false, 0x7FFFFFFFFFFFF & ~((std::uint64_t{1} << 29) - 1))},
    {"a signalling not-a-number is made quiet, sign and payload kept", 0xFF800001,
     notANumber(true, std::uint64_t{1} << 29)},
};

TEST(WideValue, ConversionFromA32BitRealIsExact) {
  for (const ConversionCase& c : kConversionCases) {
    const W converted(std::bit_cast<float>(c.bits));
    EXPECT_TRUE(sameBits(converted, c.expected)) << c.name;
    // And back unchanged, except that a signalling not-a-number stays quiet.
    const std::uint32_t back = std::bit_cast<std::uint32_t>(round32(converted));
    // The condition picks out the not-a-numbers: exponent field all ones and a fraction that is
    // not zero. For them the quiet bit 0x400000 is expected to be set, so 0xFF800001 comes back as
    // 0xFFC00001, while 0x7FFFFFFF has it already and -Inf, with a zero fraction, is left as it
    // is.
    EXPECT_EQ(
        back,
        c.bits | ((c.bits & 0x7F800000) == 0x7F800000 && (c.bits & 0x7FFFFF) != 0 ? 0x400000 : 0))
        << c.name;
  }
}

}  // namespace
}  // namespace bocal
