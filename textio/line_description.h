// How the main sequence describes a screen line: literal texts and numeric
// fields in order, held as a byte string.
//
//   code 1              start, first byte of every description
//   code 32  hi lo ...  literal of (hi * 256 + lo) characters, copied unchanged
//   code 61  hi lo      repeat: the next field is used (hi * 256 + lo) times
//   code 8   w d        FixedField(w, d)
//   code 9   w d        ExpField(w, d)
//   code 4              end, last byte of every description
//
// A description is written where it is used and encoded at compile time:
//
//   inline constexpr auto kDeterminant = describeLine(Literal(" deter="), Exp(12, 4));
//   inline constexpr auto kRightHandSides =
//       describeLine(Literal(" B1, B2, B3 = "), Repeat(3), Exp(12, 4));
//
// The result is a std::array of bytes that converts to a LineDescription.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace bocal {

// Never defined and not constexpr: a description that breaks one of its rules
// calls it while the description is built at compile time, which stops the
// build there with the rule in the message. (No throw: some targets build
// without exceptions, and reject a throw even where it can only be evaluated
// at compile time.)
void lineDescriptionBreaks(const char* rule);

using LineDescription = std::span<const std::uint8_t>;

enum class LineCode : std::uint8_t {
  Start = 1,
  Literal = 32,
  Repeat = 61,
  FixedField = 8,
  ExpField = 9,
  End = 4,
};

// Characters copied into the line unchanged, trailing blanks included.
template <std::size_t N>
struct Literal {
  static_assert(N - 1 <= 0xFFFF, "a literal's length is held in two bytes");
  static constexpr std::size_t kLength = N - 1;
  static constexpr std::size_t kEncodedSize = 3 + kLength;
  static constexpr bool kIsField = false;
  static constexpr bool kIsRepeat = false;

  std::array<char, N> text{};

  consteval Literal(const char (&characters)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = characters[i];
  }

  template <std::size_t Size>
  constexpr void encode(std::array<std::uint8_t, Size>& bytes, std::size_t& at) const {
    bytes[at++] = static_cast<std::uint8_t>(LineCode::Literal);
    bytes[at++] = static_cast<std::uint8_t>(kLength >> 8);
    bytes[at++] = static_cast<std::uint8_t>(kLength & 0xFF);
    for (std::size_t i = 0; i < kLength; ++i) bytes[at++] = static_cast<std::uint8_t>(text[i]);
  }
};

// The next field element is used `count` times in a row, each time for the
// next value.
struct Repeat {
  static constexpr std::size_t kEncodedSize = 3;
  static constexpr bool kIsField = false;
  static constexpr bool kIsRepeat = true;

  std::uint16_t count;

  consteval explicit Repeat(int n) : count(static_cast<std::uint16_t>(n)) {
    if (n < 0 || n > 0xFFFF) lineDescriptionBreaks("a repeat count is held in two bytes");
  }

  template <std::size_t Size>
  constexpr void encode(std::array<std::uint8_t, Size>& bytes, std::size_t& at) const {
    bytes[at++] = static_cast<std::uint8_t>(LineCode::Repeat);
    bytes[at++] = static_cast<std::uint8_t>(count >> 8);
    bytes[at++] = static_cast<std::uint8_t>(count & 0xFF);
  }
};

template <LineCode Code>
struct FieldElement {
  static constexpr std::size_t kEncodedSize = 3;
  static constexpr bool kIsField = true;
  static constexpr bool kIsRepeat = false;

  std::uint8_t w;
  std::uint8_t d;

  consteval FieldElement(int width, int decimals)
      : w(static_cast<std::uint8_t>(width)), d(static_cast<std::uint8_t>(decimals)) {
    if (width < 1 || width > 255) lineDescriptionBreaks("a field is 1 to 255 characters wide");
    if (decimals < 0 || decimals > 255) lineDescriptionBreaks("a field has 0 to 255 decimals");
  }

  template <std::size_t Size>
  constexpr void encode(std::array<std::uint8_t, Size>& bytes, std::size_t& at) const {
    bytes[at++] = static_cast<std::uint8_t>(Code);
    bytes[at++] = w;
    bytes[at++] = d;
  }
};

// FixedField(w, d) and ExpField(w, d) of a line description.
using Fixed = FieldElement<LineCode::FixedField>;
using Exp = FieldElement<LineCode::ExpField>;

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
}  // namespace line_description_detail

template <typename... Elements>
constexpr auto describeLine(const Elements&... elements) {
  static_assert(line_description_detail::everyRepeatPrecedesAField<Elements...>(),
                "a repeat applies to the field element that follows it");
  std::array<std::uint8_t, 2 + (Elements::kEncodedSize + ... + 0)> bytes{};
  std::size_t at = 0;
  bytes[at++] = static_cast<std::uint8_t>(LineCode::Start);
  (elements.encode(bytes, at), ...);
  bytes[at++] = static_cast<std::uint8_t>(LineCode::End);
  return bytes;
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
