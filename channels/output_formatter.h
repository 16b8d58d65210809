// The one way the program writes a screen line: the line is put together from
// its description and values and handed to the screen's LineWriter.
#pragma once

#include <initializer_list>
#include <span>
#include <string>

#include "textio/line_description.h"

namespace bocal {

class OutputFormatter {
 public:
  // Builds the line (literals and fields, one value per field use, in order)
  // and writes it on channel 6 for the step being executed; the line is then
  // the pending one. A refused write ends the run with its report.
  void writeLine(LineDescription description, std::span<const float> values = {});

  // For lines with a few named values: writeLine(kDeterminant, {deter}).
  void writeLine(LineDescription description, std::initializer_list<float> values) {
    writeLine(description, std::span<const float>(values.begin(), values.size()));
  }

 private:
  std::string line_;  // the line being built, reused from line to line
};

}  // namespace bocal
