// The line writer of channel 6, the screen.
#pragma once

#include <cstdint>
#include <string_view>

namespace bocal {

struct LineWriter {
  // Transmits one output line (first character = line control) on the screen
  // at once, with the pending line end of the line before it, and leaves this
  // line pending. A refused write ends the run with a report naming
  // `statement`.
  static void writeLine(std::string_view line, std::int32_t statement);
};

}  // namespace bocal
