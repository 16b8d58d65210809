#include "textio/bindings/output_formatter.h"

#include <string>

#include "runtime/channels.h"
#include "runtime/run_state.h"
#include "textio/render_line.h"

namespace bocal {

void OutputFormatter::writeLine(std::int32_t statement, LineDescription description,
                                std::span<const float> values) {
  enterStatement(statement);
  // One line at a time, so the two buffers are reused from line to line.
  static std::string line;
  static std::string bytes;
  line.clear();
  bytes.clear();
  appendAssembledLine(line, description, values);
  const ScreenState screen = screenState();
  appendRenderedLine(bytes, line, screen.linePending, screen.console);
  writeScreenLine(bytes);
}

}  // namespace bocal
