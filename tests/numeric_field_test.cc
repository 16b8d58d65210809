// Field texts of FixedField and ExpField, and the digits behind them.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "textio/digit_string.h"
#include "textio/numeric_field.h"

namespace bocal {
namespace {

// Checks number formatting at two levels: the finished field texts of formatFixed and formatExp,
// and the rounded digits that generateDigits yields before any layout. Each test walks a table of
// stored bit patterns, which this function turns into floats, so a case can pin down a signed zero
// or a particular NaN. Field cases go through fieldText, which also guards the bounds of the
// output, while digit cases call the generator directly. When a field text is wrong, the digit
// table helps to tell a rounding error from a layout error.
float fromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

using FieldFormatter = void (*)(float, int, int, char*);

// Formats into a buffer pre-filled with a sentinel, so that writing one
// character too few (a sentinel left inside the field) or too many (a
// sentinel overwritten beyond it) shows.
std::string fieldText(FieldFormatter format, std::uint32_t bits, int w, int d) {
  // The sentinel must be a character that no field text contains; blanks, digits, signs, asterisks
  // and the letters of Inf and NaN are all ruled out.
  constexpr char kSentinel = '#';
  // One extra element on each side of the field. For w = 6 the buffer has 8 elements, the field
  // takes 1 to 6, and 0 and 7 must keep the sentinel.
  std::vector<char> buffer(static_cast<std::size_t>(w) + 2, kSentinel);
  format(fromBits(bits), w, d, buffer.data() + 1);
  EXPECT_EQ(buffer.front(), kSentinel) << "written before the field";
  EXPECT_EQ(buffer.back(), kSentinel) << "written after the field";
  // The length is given explicitly because the formatter writes no terminator: a zero byte after
  // the field would overwrite the closing sentinel.
  std::string text(buffer.data() + 1, static_cast<std::size_t>(w));
  EXPECT_EQ(text.find(kSentinel), std::string::npos)
      << "field not fully written: \"" << text << '"';
  return text;
}

// The three fields of the program for one stored value.
struct ProgramFieldsCase {
  // Shown on failure but not used in the check. A number in brackets after a decimal is roughly
  // what binary32 holds, and that value decides the rounding: 9.95 is stored as 9.9499998 and so
  // gives 9.9 with one decimal.
  const char* label;
  std::uint32_t bits;
  // Expected texts include their padding, since fieldText returns exactly w characters: 12, 6 and
  // 12 for these three.
  const char* fixed12x3;
  const char* fixed6x1;
  const char* exp12x4;
};

// Fixed fields drop the minus sign when all shown digits are 0: -0.04 gives "   0.0" with one
// decimal, yet " -0.4000E-01" as an exponent field. Inf and NaN start at the left edge, while
// numbers are set to the right. 1234567.875 would need ten digits for three decimals; nine are
// kept, 123456787, and the last position prints 0, giving 1234567.870.
const ProgramFieldsCase kProgramFieldsCases[] = {
    {"0.5", 0x3F000000, "       0.500", "   0.5", "  0.5000E+00"},
    {"-0.0004 (-0.00039999999)", 0xB9D1B717, "       0.000", "   0.0", " -0.4000E-03"},
    {"-0.0006 (-0.00060000003)", 0xBA1D4952, "      -0.001", "   0.0", " -0.6000E-03"},
    {"123456789.0 (123456792)", 0x4CEB79A3, "************", "******", "  0.1235E+09"},
    {"12345678.0", 0x4B3C614E, "12345678.000", "******", "  0.1235E+08"},
    {"1234567.875", 0x4996B43F, " 1234567.870", "******", "  0.1235E+07"},
    {"1.0e-5 (0.0000099999997)", 0x3727C5AC, "       0.000", "   0.0", "  0.1000E-04"},
    {"3.14159 (3.1415901)", 0x40490FD0, "       3.142", "   3.1", "  0.3142E+01"},
    {"-3.14159 (-3.1415901)", 0xC0490FD0, "      -3.142", "  -3.1", " -0.3142E+01"},
    {"0.25", 0x3E800000, "       0.250", "   0.3", "  0.2500E+00"},
    {"2.25", 0x40100000, "       2.250", "   2.3", "  0.2250E+01"},
    {"9.95 (9.9499998)", 0x411F3333, "       9.950", "   9.9", "  0.9950E+01"},
    {"999.95 (999.95001)", 0x4479FCCD, "     999.950", "1000.0", "  0.1000E+04"},
    {"-0.05 (-0.050000001)", 0xBD4CCCCD, "      -0.050", "  -0.1", " -0.5000E-01"},
    {"-0.04 (-0.039999999)", 0xBD23D70A, "      -0.040", "   0.0", " -0.4000E-01"},
    {"0.0", 0x00000000, "       0.000", "   0.0", "  0.0000E+00"},
    {"-0.0", 0x80000000, "       0.000", "   0.0", "  0.0000E+00"},
    {"positive infinity", 0x7F800000, "Inf         ", "Inf   ", "Inf         "},
    {"negative infinity", 0xFF800000, "-Inf        ", "-Inf  ", "-Inf        "},
    {"NaN, sign bit clear", 0x7FC00000, "NaN         ", "NaN   ", "NaN         "},
    {"NaN, sign bit set (0/0)", 0xFFC00000, "-NaN        ", "-NaN  ", "-NaN        "},
    {"signalling NaN, sign bit clear", 0x7F800001, "NaN         ", "NaN   ", "NaN         "},
    {"NaN with all fraction bits, sign set", 0xFFFFFFFF, "-NaN        ", "-NaN  ", "-NaN        "},
    // Carries that add a digit, and the last values that still fit.
    {"9999.95 (9999.9502)", 0x461C3FCD, "    9999.950", "******", "  0.1000E+05"},
    {"-999.95 rounds to -1000.0", 0xC479FCCD, "    -999.950", "******", " -0.1000E+04"},
    {"-999.94 (-999.94000)", 0xC479FC29, "    -999.940", "-999.9", " -0.9999E+03"},
    {"9.99996 (9.9999599)", 0x411FFFD6, "      10.000", "  10.0", "  0.1000E+02"},
    {"99999995.0 (99999992)", 0x4CBEBC1F, "99999992.000", "******", "  0.1000E+09"},
    {"99999999.0 (100000000)", 0x4CBEBC20, "************", "******", "  0.1000E+09"},
    {"-9999999.0", 0xCB18967F, "-9999999.000", "******", " -0.1000E+08"},
    {"-10000000.0", 0xCB189680, "************", "******", " -0.1000E+08"},
    // Rounding below the first digit: 0.0005 and 0.015 sit just above a half.
    {"0.0005 (0.00050000002)", 0x3A03126F, "       0.001", "   0.0", "  0.5000E-03"},
    {"0.015 (0.014999999)", 0x3C75C28F, "       0.015", "   0.0", "  0.1500E-01"},
    {"-0.1", 0xBDCCCCCD, "      -0.100", "  -0.1", " -0.1000E+00"},
    {"12.34 (12.34)", 0x414570A4, "      12.340", "  12.3", "  0.1234E+02"},
    // The extremes of binary32.
    {"FLT_MAX", 0x7F7FFFFF, "************", "******", "  0.3403E+39"},
    {"-FLT_MAX", 0xFF7FFFFF, "************", "******", " -0.3403E+39"},
    {"smallest normal", 0x00800000, "       0.000", "   0.0", "  0.1175E-37"},
    {"largest subnormal", 0x007FFFFF, "       0.000", "   0.0", "  0.1175E-37"},
    {"smallest subnormal", 0x00000001, "       0.000", "   0.0", "  0.1401E-44"},
    {"-smallest subnormal", 0x80000001, "       0.000", "   0.0", " -0.1401E-44"},
};

TEST(ProgramFields, EachStoredValueGivesItsThreeFieldTexts) {
  for (const ProgramFieldsCase& c : kProgramFieldsCases) {
    // std::hex stays in force for the rest of the message, so the label goes before it.
    SCOPED_TRACE(testing::Message() << c.label << " (bits 0x" << std::hex << c.bits << ")");
    EXPECT_EQ(fieldText(formatFixed, c.bits, 12, 3), c.fixed12x3);
    EXPECT_EQ(fieldText(formatFixed, c.bits, 6, 1), c.fixed6x1);
    EXPECT_EQ(fieldText(formatExp, c.bits, 12, 4), c.exp12x4);
  }
}

// Widths and decimal counts the program does not use: where the leading 0 and
// the sign go, and when the text no longer fits.
struct OtherFieldCase {
  const char* label;
  FieldFormatter format;
  std::uint32_t bits;
  int w;
  int d;
  // Exactly w characters, blanks included; a row whose text has another length cannot pass.
  const char* text;
};

const OtherFieldCase kOtherFieldCases[] = {
    {"zero without room for the leading 0", formatFixed, 0x00000000, 4, 3, ".000"},
    {"zero one column too narrow", formatFixed, 0x80000000, 3, 3, "***"},
    {"0.5 without room for the leading 0", formatFixed, 0x3F000000, 4, 3, ".500"},
    {"-0.5 needs the sign column", formatFixed, 0xBF000000, 4, 3, "****"},
    {"-0.5 with the sign but no leading 0", formatFixed, 0xBF000000, 5, 3, "-.500"},
    {"no decimals: 2.5 rounds up", formatFixed, 0x40200000, 4, 0, "  3."},
    {"no decimals: 0.4 rounds to zero", formatFixed, 0x3ECCCCCD, 3, 0, " 0."},
    {"no decimals: -0.6 carries to -1", formatFixed, 0xBF19999A, 3, 0, "-1."},
    {"positions after the ninth digit print as 0", formatFixed, 0x3DCCCCCD, 15, 12,
     " 0.100000001000"},
    {"Inf fits exactly", formatFixed, 0x7F800000, 3, 0, "Inf"},
    {"-Inf one column too wide", formatFixed, 0xFF800000, 3, 0, "***"},
    {"-NaN one column too wide", formatExp, 0xFFC00000, 3, 1, "***"},
    {"exponent zero without the leading 0", formatExp, 0x00000000, 9, 4, ".0000E+00"},
    {"exponent zero too narrow", formatExp, 0x00000000, 8, 4, "********"},
    {"mantissa without the leading 0", formatExp, 0x3F000000, 9, 4, ".5000E+00"},
    {"negative mantissa too narrow", formatExp, 0xBF000000, 9, 4, "*********"},
    {"narrower than the exponent part", formatExp, 0x3F000000, 3, 0, "***"},
    {"no mantissa digits: no sign, 0.5 carries", formatExp, 0xBF000000, 6, 0, "0.E+01"},
    {"ten mantissa digits, the tenth is 0", formatExp, 0x40490FD0, 16, 10, "0.3141590120E+01"},
    {"exponent carry", formatExp, 0x3F7FFD61, 12, 4, "  0.1000E+01"},
};

TEST(OtherFields, WidthDecidesLeadingZeroSignAndAsterisks) {
  for (const OtherFieldCase& c : kOtherFieldCases) {
    // Back to std::dec after the bits, or a width of 15 would print as f.
    SCOPED_TRACE(testing::Message() << c.label << " (bits 0x" << std::hex << c.bits << std::dec
                                    << ", w " << c.w << ", d " << c.d << ")");
    EXPECT_EQ(fieldText(c.format, c.bits, c.w, c.d), c.text);
  }
}

// The digit generator on its own: the kept digits and k, before any layout.
struct DigitsCase {
  const char* label;
  std::uint32_t bits;
  FieldKind kind;
  // For FieldKind::Fixed this counts decimals, so the digits wanted are the decimal exponent plus
  // d: 3.14159 has exponent 1 and with d = 3 keeps four, "3142". For FieldKind::Exp it is the
  // number of digits itself. Either way at most nine come back.
  int d;
  const char* digits;
  // The digits read as a fraction: "3142" with exponent 1 is 0.3142 times 10^1. This is the
  // exponent after rounding, so a carry raises it.
  int exponent;
};

// 0.0006 is 0.6 times 10^-3, so three decimals keep -3 + 3 = 0 digits; the 6 rounds up to a single
// 1 with exponent -2, which is 0.001. 0.0004 rounds down instead and leaves no digits. 999.95 with
// one decimal keeps four nines that carry: a fixed field gains a digit, "10000" with exponent 4,
// while an exponent field stays at four, "1000".
const DigitsCase kDigitsCases[] = {
    {"double rounding keeps the ninth digit 7", 0x4996B43F, FieldKind::Fixed, 3, "123456787", 7},
    {"every position beyond the value", 0x39D1B717, FieldKind::Fixed, 3, "", -3},
    {"rounding below the first digit carries into one", 0x3A1D4952, FieldKind::Fixed, 3, "1", -2},
    {"carry adds a digit to a fixed field", 0x4479FCCD, FieldKind::Fixed, 1, "10000", 4},
    {"carry keeps the count of an exponent field", 0x4479FCCD, FieldKind::Exp, 4, "1000", 4},
    {"at most nine digits", 0x501502F9, FieldKind::Fixed, 3, "100000000", 11},
    {"nine digits of an exponent field", 0x40490FD0, FieldKind::Exp, 12, "314159012", 1},
    {"no digits requested", 0x40490FD0, FieldKind::Exp, 0, "", 1},
    {"largest finite value", 0x7F7FFFFF, FieldKind::Exp, 4, "3403", 39},
    {"smallest subnormal", 0x00000001, FieldKind::Exp, 4, "1401", -44},
    {"sign is not part of the digits", 0xC0490FD0, FieldKind::Fixed, 3, "3142", 1},
    {"exact power of ten", 0x41200000, FieldKind::Fixed, 3, "10000", 2},
};

TEST(GenerateDigits, KeepsRoundedDigitsAndDecimalExponent) {
  for (const DigitsCase& c : kDigitsCases) {
    SCOPED_TRACE(testing::Message() << c.label << " (bits 0x" << std::hex << c.bits << std::dec
                                    << ", d " << c.d << ")");
    const DigitString result = generateDigits(fromBits(c.bits), c.kind, c.d);
    // Trailing zeros count in this comparison: "1000" and "10000" mean the same fraction but fill
    // a different number of positions.
    EXPECT_EQ(result.view(), c.digits);
    EXPECT_EQ(result.exponent, c.exponent);
  }
}

}  // namespace
}  // namespace bocal
