// The whole-program runner itself: a run that passes its time limit is killed
// at the limit, not left to the test's own timeout, and what it printed so far
// is kept.
#include "tests/support/program_runner.h"

#include <gtest/gtest.h>

#include <csignal>

namespace bocal::testing {
namespace {

using namespace std::chrono_literals;

TEST(ProgramRunner, KillsARunAtItsTimeLimit) {
  struct LimitCase {
    const char* what;
    std::vector<std::string> args;
  };
  const LimitCase cases[] = {
      {"outputs still open", {"-c", "echo partial; echo early >&2; exec sleep 60"}},
      {"outputs closed", {"-c", "echo partial; echo early >&2; exec sleep 60 >&- 2>&-"}},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    RunOptions options;
    options.args = c.args;
    options.direct = true;
    options.timeLimit = 500ms;
    const auto start = std::chrono::steady_clock::now();
    const RunResult result = runProgram("/bin/sh", dir, options);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.signal, SIGKILL);
    EXPECT_EQ(result.out, "partial\n");
    EXPECT_EQ(result.err, "early\n");
  }
}

TEST(ProgramRunner, ARunWithinItsLimitIsNotKilled) {
  TempDir dir;
  RunOptions options;
  options.args = {"-c", "echo done; exit 3"};
  options.direct = true;
  const RunResult result = runProgram("/bin/sh", dir, options);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_EQ(result.out, "done\n");
}

}  // namespace
}  // namespace bocal::testing
