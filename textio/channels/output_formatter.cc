/*
 * Assembles each screen line in memory before any of it is written.
 */
#include "textio/channels/output_formatter.h"

#include <string>

#include "textio/channels/line_writer.h"

namespace bocal {

void OutputFormatter::writeLine(std::int32_t statement, LineDescription description,
                                std::span<const float> values) {
  const std::string line = assembleLine(description, values);
  // The callee gets only a view, so `line` must outlive this call.
  LineWriter::writeLine(line, statement);
}

}  // namespace bocal
