// Line descriptions as byte strings, and the lines they assemble.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "textio/line_description.h"

namespace bocal {
namespace {

std::vector<std::uint8_t> bytesOf(LineDescription description) {
  return {description.begin(), description.end()};
}

// A line with every kind of element: a literal, a repeated exponent field, a
// literal with a trailing blank, a single fixed field, and an empty literal.
inline constexpr auto kMixedLine =
    describeLine(Literal(" B ="), Repeat(3), Exp(12, 4), Literal(" l "), Fixed(6, 1), Literal(""));

TEST(LineDescription, EncodesElementsAsBytes) {
  const std::vector<std::uint8_t> expected = {
      1,                              // start
      32, 0,  4, ' ', 'B', ' ', '=',  // literal of 4 characters
      61, 0,  3,                      // the next field three times
      9,  12, 4,                      // ExpField(12, 4)
      32, 0,  3, ' ', 'l', ' ',       // literal of 3 characters
      8,  6,  1,                      // FixedField(6, 1)
      32, 0,  0,                      // empty literal
      4,                              // end
  };
  EXPECT_EQ(bytesOf(kMixedLine), expected);
  EXPECT_EQ(countFieldUses(kMixedLine), 4u);
}

TEST(LineDescription, LengthsAndCountsAreTwoBytesMostSignificantFirst) {
  static constexpr char kLongText[] =
      "...................................................................................."
      "...................................................................................."
      "...................................................................................."
      "....";  // 256 characters
  constexpr auto description = describeLine(Literal(kLongText), Repeat(300), Fixed(12, 3));
  const std::vector<std::uint8_t> bytes = bytesOf(description);
  ASSERT_EQ(bytes.size(), 1u + 3 + 256 + 3 + 3 + 1);
  EXPECT_EQ(bytes[1], 32);
  EXPECT_EQ(bytes[2], 1);  // 256 = 1 * 256 + 0
  EXPECT_EQ(bytes[3], 0);
  EXPECT_EQ(bytes[260], 61);
  EXPECT_EQ(bytes[261], 1);  // 300 = 1 * 256 + 44
  EXPECT_EQ(bytes[262], 44);
  EXPECT_EQ(countFieldUses(description), 300u);
}

TEST(AssembleLine, LiteralsAndFieldsInOrderOneValuePerFieldUse) {
  const float values[] = {
      0.5f,
      std::bit_cast<float>(0xC0490FD0u),  // -3.1415901
      std::bit_cast<float>(0xFFC00000u),  // -NaN, as 0/0 gives it
      std::bit_cast<float>(0x4479FCCDu),  // 999.95001: carries to 1000.0
  };
  const std::string expected =
      std::string(" B =") + "  0.5000E+00" + " -0.3142E+01" + "-NaN        " + " l " + "1000.0";
  EXPECT_EQ(assembleLine(kMixedLine, values), expected);
}

TEST(AssembleLine, LineWithoutFieldsIsItsLiteralWithTrailingBlanks) {
  constexpr auto prompt = describeLine(Literal(" avec le bocal initial "));
  EXPECT_EQ(assembleLine(prompt, {}), " avec le bocal initial ");
}

}  // namespace
}  // namespace bocal
