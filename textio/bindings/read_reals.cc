#include "textio/bindings/read_reals.h"

#include <cstdlib>
#include <utility>

#include "report/monitor.h"
#include "runtime/channels.h"
#include "runtime/run_state.h"
#include "runtime/table_file.h"
#include "textio/bindings/stream_line_source.h"
#include "textio/free_form_reader.h"

namespace bocal {

namespace {

// Each channel keeps its line position and its end of input from one read
// operation to the next, for the whole run. The sources are not destroyed
// when the process ends: the run may end in the middle of a read.
struct ChannelReader {
  explicit ChannelReader(std::int32_t channel, StreamLineSource::Opener opener)
      : source(std::move(opener), channel, reportingSink()),
        reader(source, channel, reportingSink()) {}
  StreamLineSource source;
  FreeFormReader reader;
};

ChannelReader* keyboard = nullptr;
ChannelReader* table = nullptr;

FreeFormReader& keyboardReader() {
  if (keyboard == nullptr) {
    keyboard = new ChannelReader(kKeyboardChannel, [] { return keyboardHandle(); });
    // The prompts are on the screen before the program waits for an answer.
    keyboard->source.setBeforeRead(flushScreen);
  }
  return keyboard->reader;
}

FreeFormReader& tableReader() {
  if (table == nullptr) table = new ChannelReader(kTableChannel, [] { return openTableFile(); });
  return table->reader;
}

}  // namespace

void forgetReadPositions() {
  delete keyboard;
  delete table;
  keyboard = table = nullptr;
}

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
