#include "textio/bindings/read_reals.h"

#include <cstdlib>

#include "report/monitor.h"
#include "runtime/channels.h"
#include "runtime/run_state.h"
#include "runtime/table_file.h"
#include "textio/bindings/stream_line_source.h"
#include "textio/free_form_reader.h"

namespace bocal {

namespace {

// Each channel keeps its line position and its end of input from one read
// operation to the next, for the whole run. The sources are never destroyed:
// the run may end (and static storage be torn down) in the middle of a read.
FreeFormReader& keyboardReader() {
  static auto* source =
      new StreamLineSource([] { return keyboardHandle(); }, kKeyboardChannel, reportingSink());
  static auto* reader = new FreeFormReader(*source, kKeyboardChannel, reportingSink());
  return *reader;
}

FreeFormReader& tableReader() {
  static auto* source =
      new StreamLineSource([] { return openTableFile(); }, kTableChannel, reportingSink());
  static auto* reader = new FreeFormReader(*source, kTableChannel, reportingSink());
  return *reader;
}

}  // namespace

void readReals(std::int32_t channel, std::int32_t statement, float* targets, std::size_t count) {
  enterStatement(statement);
  switch (channel) {
    case kKeyboardChannel:
      keyboardReader().readReals(statement, targets, count);
      return;
    case kTableChannel:
      tableReader().readReals(statement, targets, count);
      return;
    default:
      // The main sequence reads only the keyboard and the table file.
      std::abort();
  }
}

}  // namespace bocal
