// A refused screen write names the step whose line was refused, in the
// report it gives back, while the step being executed stays the one the
// main sequence entered: screen lines wait and go out at a later step (a
// read's), so the two differ. Standard output absent at start-up refuses
// every write, as a closed stream does; the whole-program tests refuse it
// part way through (frame_test).
#include "channels/screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "report/error_report.h"
#include "report/statement.h"

namespace bocal {
namespace {

// A flush gives its refusal back; nothing here may raise one.
class NoRaise final : public ErrorSink {
 public:
  [[noreturn]] void raise(const ErrorReport& report) override {
    ADD_FAILURE() << "raised message " << static_cast<int>(report.message);
    std::abort();
  }
};

struct FlushCase {
  std::string what;
  std::vector<std::int32_t> lineSteps;  // the step that writes each waiting line
  std::int32_t executing;               // the step that flushes
  std::optional<std::int32_t> named;    // the step the report names; none: no report
};

TEST(Screen, ARefusedFlushNamesTheStepOfItsFirstLineAndEntersNone) {
  const FlushCase cases[] = {
      {"three prompts flushed by the read after them", {32, 34, 36}, 38, 32},
      {"one prompt flushed by its own read", {44}, 46, 44},
      {"results flushed at the normal stop", {78, 85, 92, 98}, 120, 78},
      {"nothing waiting", {}, 38, std::nullopt},
  };
  NoRaise sink;
  for (const FlushCase& c : cases) {
    SCOPED_TRACE(c.what);
    screen().reset(false, sink);
    for (const std::int32_t step : c.lineSteps) {
      enterStatement(step);
      screen().writeLine(" a line of step " + std::to_string(step));
    }
    enterStatement(c.executing);
    const std::optional<ErrorReport> refused = screen().flush();
    EXPECT_EQ(currentStatement(), c.executing) << "a refusal enters no step";
    ASSERT_EQ(refused.has_value(), c.named.has_value());
    if (!refused) continue;
    EXPECT_EQ(refused->message, Message::IoError);
    EXPECT_EQ(refused->channel, 6);
    EXPECT_EQ(refused->insert, "c library=fwrite");
    EXPECT_EQ(refused->statement, c.named);
    // Nothing waits after a refusal: the next flush has nothing to refuse.
    EXPECT_FALSE(screen().flush().has_value());
  }
}

// Every other report names the step being executed: it carries none.
TEST(Screen, OtherReportsCarryNoStep) {
  EXPECT_FALSE(ErrorReport::ioError(5, "system call=read").statement.has_value());
  EXPECT_FALSE(ErrorReport::of(Message::EndOfFile, 7).statement.has_value());
}

}  // namespace
}  // namespace bocal
