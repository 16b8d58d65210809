/*
 * Assembles a line and queues it on the screen.
 */
#include "channels/output_formatter.h"

#include "channels/screen.h"

namespace bocal {

void OutputFormatter::writeLine(LineDescription description, std::span<const float> values) {
  // Assembly appends, so the previous line must go.
  line_.clear();
  appendAssembledLine(line_, description, values);
  screen().writeLine(line_);
}

}  // namespace bocal
