#include "textio/bindings/output_formatter.h"

#include <string>

#include "runtime/channels.h"
#include "runtime/run_state.h"
#include "textio/render_line.h"

namespace bocal {

void OutputFormatter::writeLine(std::int32_t statement, LineDescription description,
                                std::span<const float> values) {
  enterStatement(statement);
  const std::string line = assembleLine(description, values);
  const ScreenState screen = screenState();
  writeScreenLine(renderLine(line, screen.linePending, screen.console));
}

}  // namespace bocal
