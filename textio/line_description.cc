/*
 * Builds the text of one line from a table of elements, handing the values in order to formatters
 * that write straight into the string.
 */
#include "textio/line_description.h"

#include <cassert>

#include "textio/numeric_field.h"

namespace bocal {

std::size_t countFieldUses(LineDescription description) {
  std::size_t uses = 0;
  // A literal has 0 uses, so it adds nothing.
  for (const LineElement& element : description) uses += element.uses;
  return uses;
}

void appendAssembledLine(std::string& line, LineDescription description,
                         std::span<const float> values) {
  assert(countFieldUses(description) == values.size());
  std::size_t next = 0;
  for (const LineElement& element : description) {
    if (element.kind == LineElementKind::Literal) {
      line.append(element.text);
      continue;
    }
    // Where asserts are compiled out, too few values leave out the remaining fields, while later
    // literals still appear.
    for (std::size_t use = 0; use < element.uses && next < values.size(); ++use) {
      const std::size_t at = line.size();
      // Growing may move the characters, so data() is taken only afterwards; three uses of Exp(12,
      // 4) add 36 characters.
      line.resize(at + element.width);
      if (element.kind == LineElementKind::FixedField) {
        formatFixed(values[next++], element.width, element.decimals, line.data() + at);
      } else {
        formatExp(values[next++], element.width, element.decimals, line.data() + at);
      }
    }
  }
}

std::string assembleLine(LineDescription description, std::span<const float> values) {
  std::string line;
  line.reserve(64);  // the program's longest line has 52 characters
  appendAssembledLine(line, description, values);
  return line;
}

}  // namespace bocal
