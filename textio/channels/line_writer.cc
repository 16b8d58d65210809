#include "textio/channels/line_writer.h"

#include <string>

#include "runtime/channels.h"
#include "textio/render_line.h"

namespace bocal {

void LineWriter::writeLine(std::string_view line, std::int32_t statement) {
  ScreenChannel& screen = screenChannel();
  const std::string bytes = renderLine(line, screen.linePending, screen.console);
  // The previous line's end is part of these bytes: if the write is refused,
  // the report must not end that line a second time.
  screen.linePending = false;
  writeScreen(bytes, statement);
  screen.linePending = true;
}

}  // namespace bocal
