// The one way the program writes a screen line: the line is put together from
// its description and values and written on channel 6, the screen.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "textio/line_description.h"

namespace bocal {

struct OutputFormatter {
  // Builds the line (literals and fields, one value per field use, in order),
  // renders its line control against the screen's pending line and writes it
  // at once; the line is then the pending one. `statement` is the step being
  // executed: it is recorded for a processor-exception report and named by
  // the report of a refused write, which ends the run.
  static void writeLine(std::int32_t statement, LineDescription description,
                        std::span<const float> values = {});

  // For lines with a few named values: writeLine(85, kDeterminant, {deter}).
  static void writeLine(std::int32_t statement, LineDescription description,
                        std::initializer_list<float> values) {
    writeLine(statement, description, std::span<const float>(values.begin(), values.size()));
  }
};

}  // namespace bocal
