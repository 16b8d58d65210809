// One call per screen line of the main sequence: the line is put together
// from its description and values and written on channel 6.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "textio/line_description.h"

namespace bocal {

struct OutputFormatter {
  // Builds the line (literals and fields, one value per field use, in order)
  // and writes it through LineWriter::writeLine. `statement` names the step
  // in a report of a refused write.
  static void writeLine(std::int32_t statement, LineDescription description,
                        std::span<const float> values);

  // For lines with a few named values: writeLine(73, kCorrections, {dd0, ddL}).
  static void writeLine(std::int32_t statement, LineDescription description,
                        std::initializer_list<float> values) {
    writeLine(statement, description, std::span<const float>(values.begin(), values.size()));
  }

  // For lines without fields: the prompts and separators.
  static void writeLine(std::int32_t statement, LineDescription description) {
    writeLine(statement, description, std::span<const float>());
  }
};

}  // namespace bocal
