#include "textio/line_description.h"

#include <cassert>
#include <string_view>

#include "textio/numeric_field.h"

namespace bocal {
namespace {

std::size_t twoBytes(LineDescription bytes, std::size_t at) {
  return static_cast<std::size_t>(bytes[at]) << 8 | bytes[at + 1];
}

// Walks a description from its start to its end. A repeat count applies to
// the next field only; every other field is used once.
template <typename OnLiteral, typename OnField>
void walk(LineDescription bytes, OnLiteral onLiteral, OnField onField) {
  assert(!bytes.empty() && bytes[0] == static_cast<std::uint8_t>(LineCode::Start));
  std::size_t repeat = 1;
  std::size_t at = 1;
  while (at < bytes.size()) {
    switch (static_cast<LineCode>(bytes[at])) {
      case LineCode::Literal: {
        assert(at + 3 <= bytes.size());
        const std::size_t length = twoBytes(bytes, at + 1);
        assert(at + 3 + length <= bytes.size());
        onLiteral(std::string_view(reinterpret_cast<const char*>(bytes.data() + at + 3), length));
        at += 3 + length;
        break;
      }
      case LineCode::Repeat:
        assert(at + 3 <= bytes.size());
        repeat = twoBytes(bytes, at + 1);
        at += 3;
        break;
      case LineCode::FixedField:
      case LineCode::ExpField:
        assert(at + 3 <= bytes.size());
        onField(static_cast<LineCode>(bytes[at]), bytes[at + 1], bytes[at + 2], repeat);
        repeat = 1;
        at += 3;
        break;
      case LineCode::End:
        return;
      case LineCode::Start:
      default:
        assert(!"not an element of a line description");
        return;
    }
  }
}

}  // namespace

std::size_t countFieldUses(LineDescription description) {
  std::size_t uses = 0;
  walk(
      description, [](std::string_view) {},
      [&](LineCode, int, int, std::size_t count) { uses += count; });
  return uses;
}

void appendAssembledLine(std::string& line, LineDescription description,
                         std::span<const float> values) {
  assert(countFieldUses(description) == values.size());
  std::size_t next = 0;
  walk(
      description, [&](std::string_view text) { line.append(text); },
      [&](LineCode code, int w, int d, std::size_t count) {
        for (std::size_t use = 0; use < count && next < values.size(); ++use) {
          const std::size_t at = line.size();
          line.resize(at + static_cast<std::size_t>(w));
          if (code == LineCode::FixedField) {
            formatFixed(values[next++], w, d, line.data() + at);
          } else {
            formatExp(values[next++], w, d, line.data() + at);
          }
        }
      });
}

std::string assembleLine(LineDescription description, std::span<const float> values) {
  std::string line;
  line.reserve(64);  // the program's longest line has 52 characters
  appendAssembledLine(line, description, values);
  return line;
}

}  // namespace bocal
