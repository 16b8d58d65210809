// Line descriptions as tables of elements, and the lines they assemble.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "textio/line_description.h"

namespace bocal {

// How a failing check shows an element.
void PrintTo(const LineElement& e, std::ostream* out) {
  *out << "{kind " << static_cast<int>(e.kind) << ", \"" << e.text << "\", width " << int{e.width}
       << ", decimals " << int{e.decimals} << ", uses " << e.uses << "}";
}

namespace {

// Copies the elements into a vector, so that one comparison checks their number, order and
// content, and a failure prints them through PrintTo.
std::vector<LineElement> elementsOf(LineDescription description) {
  return {description.begin(), description.end()};
}

// A line with every kind of element: a literal, a repeated exponent field, a
// literal with a trailing blank, a single fixed field, and an empty literal.
inline constexpr auto kMixedLine =
    describeLine(Literal(" B ="), Repeat(3), Exp(12, 4), Literal(" l "), Fixed(6, 1), Literal(""));

// Repeat gives no element of its own: the six arguments of kMixedLine become five elements, and
// the 3 ends up in the uses of the exponent field after it. The empty literal still counts as an
// element.
TEST(LineDescription, ElementsInOrderARepeatFoldedIntoItsField) {
  using enum LineElementKind;
  const std::vector<LineElement> expected = {
      {.kind = Literal, .text = " B =", .width = 0, .decimals = 0, .uses = 0},
      {.kind = ExpField, .text = "", .width = 12, .decimals = 4, .uses = 3},
      {.kind = Literal, .text = " l ", .width = 0, .decimals = 0, .uses = 0},
      {.kind = FixedField, .text = "", .width = 6, .decimals = 1, .uses = 1},
      {.kind = Literal, .text = "", .width = 0, .decimals = 0, .uses = 0},
  };
  EXPECT_EQ(elementsOf(kMixedLine), expected);
  // Literals add nothing to the sum: 3 uses of the exponent field and 1 of the fixed field.
  EXPECT_EQ(countFieldUses(kMixedLine), 4u);
}

TEST(LineDescription, LongLiteralsAndLargeCountsAreKeptWhole) {
  // A constexpr object may point only at static storage, so the text must be static for the
  // description to refer to it.
  static constexpr char kLongText[] =
      "...................................................................................."
      "...................................................................................."
      "...................................................................................."
      "....";  // 256 characters
  // A length of 256 and a count of 300 do not fit in eight bits, while 255 just does. A field
  // repeated 0 times keeps its element but takes no value, so the uses add up to 300.
  constexpr auto description =
      describeLine(Literal(kLongText), Repeat(300), Fixed(12, 3), Repeat(0), Exp(255, 255));
  using enum LineElementKind;
  const std::vector<LineElement> expected = {
      {.kind = Literal,
       .text = std::string_view(kLongText, 256),
       .width = 0,
       .decimals = 0,
       .uses = 0},
      {.kind = FixedField, .text = "", .width = 12, .decimals = 3, .uses = 300},
      {.kind = ExpField, .text = "", .width = 255, .decimals = 255, .uses = 0},
  };
  EXPECT_EQ(elementsOf(description), expected);
  EXPECT_EQ(description[0].text.size(), 256u);
  EXPECT_EQ(countFieldUses(description), 300u);
}

TEST(AssembleLine, LiteralsAndFieldsInOrderOneValuePerFieldUse) {
  // The first three values go to the exponent field's uses, the last to the fixed field. Bit
  // patterns fix the exact value and the sign of the NaN.
  const float values[] = {
      0.5f,
      std::bit_cast<float>(0xC0490FD0u),  // -3.1415901
      std::bit_cast<float>(0xFFC00000u),  // -NaN, as 0/0 gives it
      std::bit_cast<float>(0x4479FCCDu),  // 999.95001: carries to 1000.0
  };
  // Numbers are set to the right of their 12 columns, the NaN to the left with eight blanks after
  // it. The carry makes 1000.0 fill all 6 columns.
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
