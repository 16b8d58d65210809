// How the main sequence describes a screen line: a table of elements in
// order, each a literal text or a numeric field used for one or more values
// in a row.
//
// A description is written where it is used and built at compile time:
//
//   inline constexpr auto kDeterminant = describeLine(Literal(" deter="), Exp(12, 4));
//   inline constexpr auto kRightHandSides =
//       describeLine(Literal(" B1, B2, B3 = "), Repeat(3), Exp(12, 4));
//
// The result is a std::array of LineElement that converts to a
// LineDescription; a Repeat is not an element of its own but the `uses` of
// the field that follows it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace bocal {

// Never defined and not constexpr: a description that breaks one of its rules
// calls it while the description is built at compile time, which stops the
// build there with the rule in the message. (No throw: some targets build
// without exceptions, and reject a throw even where it can only be evaluated
// at compile time.)
void lineDescriptionBreaks(const char* rule);

// What an element of a line is.
enum class LineElementKind : std::uint8_t {
  Literal,     // `text`, copied into the line unchanged, trailing blanks included
  FixedField,  // FixedField(width, decimals), once for each of `uses` values
  ExpField,    // ExpField(width, decimals), once for each of `uses` values
};

struct LineElement {
  LineElementKind kind = LineElementKind::Literal;
  std::string_view text;      // a literal's characters; empty for a field
  std::uint8_t width = 0;     // a field's characters, 1 to 255; 0 for a literal
  std::uint8_t decimals = 0;  // a field's digits after the point; 0 for a literal
  std::uint16_t uses = 0;     // values a field takes, one after another; 0 for a literal

  constexpr bool operator==(const LineElement&) const = default;
};

using LineDescription = std::span<const LineElement>;

// Characters copied into the line unchanged, trailing blanks included. The
// characters are those of a string with static storage (a string literal),
// which the description refers to.
struct Literal {
  static constexpr bool kIsField = false;
  static constexpr bool kIsRepeat = false;

  std::string_view text;

  template <std::size_t N>
  consteval Literal(const char (&characters)[N]) : text(characters, N - 1) {}

  constexpr LineElement element(std::uint16_t /*uses*/) const {
    return {.kind = LineElementKind::Literal, .text = text, .width = 0, .decimals = 0, .uses = 0};
  }
};

// The next field element is used `count` times in a row, each time for the
// next value.
struct Repeat {
  static constexpr bool kIsField = false;
  static constexpr bool kIsRepeat = true;

  std::uint16_t count;

  consteval explicit Repeat(int n) : count(static_cast<std::uint16_t>(n)) {
    if (n < 0 || n > 0xFFFF) lineDescriptionBreaks("a repeat count is 0 to 65535");
  }
};

template <LineElementKind Kind>
struct FieldElement {
  static constexpr bool kIsField = true;
  static constexpr bool kIsRepeat = false;

  std::uint8_t width;
  std::uint8_t decimals;

  consteval FieldElement(int w, int d)
      : width(static_cast<std::uint8_t>(w)), decimals(static_cast<std::uint8_t>(d)) {
    if (w < 1 || w > 255) lineDescriptionBreaks("a field is 1 to 255 characters wide");
    if (d < 0 || d > 255) lineDescriptionBreaks("a field has 0 to 255 decimals");
  }

  constexpr LineElement element(std::uint16_t uses) const {
    return {.kind = Kind, .text = {}, .width = width, .decimals = decimals, .uses = uses};
  }
};

// FixedField(w, d) and ExpField(w, d) of a line description.
using Fixed = FieldElement<LineElementKind::FixedField>;
using Exp = FieldElement<LineElementKind::ExpField>;

namespace line_description_detail {
template <typename... Elements>
consteval bool everyRepeatPrecedesAField() {
  constexpr bool isRepeat[] = {Elements::kIsRepeat..., false};
  constexpr bool isField[] = {Elements::kIsField..., false};
  for (std::size_t i = 0; i < sizeof...(Elements); ++i) {
    if (isRepeat[i] && !isField[i + 1]) return false;
  }
  return true;
}

// Adds `element` to the table, or keeps a repeat's count for the field that
// follows it.
template <std::size_t Size, typename Element>
constexpr void add(std::array<LineElement, Size>& table, std::size_t& at, std::uint16_t& uses,
                   const Element& element) {
  if constexpr (Element::kIsRepeat) {
    uses = element.count;
  } else {
    table[at++] = element.element(Element::kIsField ? uses : 0);
    uses = 1;
  }
}
}  // namespace line_description_detail

template <typename... Elements>
constexpr auto describeLine(const Elements&... elements) {
  static_assert(line_description_detail::everyRepeatPrecedesAField<Elements...>(),
                "a repeat applies to the field element that follows it");
  std::array<LineElement, ((Elements::kIsRepeat ? 0 : 1) + ... + 0)> table{};
  [[maybe_unused]] std::size_t at = 0;
  [[maybe_unused]] std::uint16_t uses = 1;
  (line_description_detail::add(table, at, uses, elements), ...);
  return table;
}

// How many values a description takes: one per use of a field.
std::size_t countFieldUses(LineDescription description);

// The characters of one line: the literals and the field texts in order, each
// field formatted from the next value. `values` holds exactly one value per
// field use.
std::string assembleLine(LineDescription description, std::span<const float> values);

// The same characters, appended to `line`.
void appendAssembledLine(std::string& line, LineDescription description,
                         std::span<const float> values);

}  // namespace bocal
