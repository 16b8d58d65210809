// The screen's line writer on the memory platform: lines wait in the program
// and go out in one write, and no more than 64 wait at once: the 65th line
// sends the 64 before it first, in their order, and a refusal of that write
// is reported for the step of the first line not written.
#include "channels/screen.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/platform_memory.h"
#include "report/error_report.h"
#include "report/statement.h"

namespace bocal {
namespace {

namespace memory = platform::memory;

constexpr int kWaitingAtMost = 64;
constexpr int kRaisedStatus = 9;

// Where the writer raises a refused write: noted, then the run ends.
struct NotingSink final : ErrorSink {
  [[noreturn]] void raise(const ErrorReport& report) override {
    channel = report.channel;
    statement = report.statement.value_or(currentStatement());
    platform::exitNow(kRaisedStatus);
  }
  std::int32_t channel = 0;
  std::int32_t statement = 0;
};
NotingSink sink;

// Writes straight on standard output, past the writer: a mark of what had
// gone out by then.
void mark(std::string_view text) {
  ASSERT_EQ(platform::writeAll(platform::standardStream(platform::StandardStream::Output), text),
            0);
}

// One more line than may wait, each from a step of its own, with marks after
// the 64th and the 65th, then the run's end.
void sixtyFiveLines() {
  screen().reset(true, sink);
  for (int line = 1; line <= kWaitingAtMost + 1; ++line) {
    enterStatement(line);
    screen().writeLine(" line " + std::to_string(line));
    if (line >= kWaitingAtMost) mark(line == kWaitingAtMost ? "|" : "#");
  }
  screen().endLine();
  platform::exitNow(0);
}

// What standard output takes: the mark after the 64th line, the 64 lines
// as the writer renders them (the first with none pending), the mark after
// the 65th, then that line with its line end.
std::string allWritten(bool console) {
  std::string bytes(1, '|');
  if (console) bytes.push_back('\r');
  for (int line = 1; line <= kWaitingAtMost; ++line) {
    if (line != 1) bytes.append("\r\n");
    bytes.append("line ").append(std::to_string(line));
  }
  bytes.append("#\r\nline 65\r\n");
  return bytes;
}

TEST(Screen, AtMost64LinesWaitAndTheyGoOutInOrder) {
  struct Case {
    const char* name;
    bool console;
    std::uint64_t refuseCall;  // 0: none
    int status;
    std::string out;
    std::uint64_t calls;
  };
  const Case cases[] = {
      {"a pipe", false, 0, 0, allWritten(false), 4},
      {"a console", true, 0, 0, allWritten(true), 4},
      // The write of the 64 waiting lines refused: reported for line 1's step.
      {"the 64 lines' write refused", false, 2, kRaisedStatus, std::string(1, '|'), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memory::Setup setup;
    setup.outputConsole = c.console;
    setup.refuseCall = c.refuseCall;
    setup.refuseError = EIO;
    sink = {};
    const memory::Result r = memory::run(setup, sixtyFiveLines);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.calls, c.calls) << "one write per mark, and one per flush";
    if (c.refuseCall != 0) {
      EXPECT_EQ(r.refusals, 1u);
      EXPECT_EQ(sink.channel, 6);
      EXPECT_EQ(sink.statement, 1);
    }
  }
}

}  // namespace
}  // namespace bocal
