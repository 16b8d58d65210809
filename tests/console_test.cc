// The program on a pseudo-terminal, where console behaviour is the point: the
// answers typed on the prompt lines, and the closing prompt that waits for
// Enter only when standard input and standard error are both terminals.
// These cases carry the label "console", so a machine without a terminal can
// leave them out; a tested platform whose console cannot be driven through a
// pseudo-terminal skips them with its reason.
#include "tests/support/program_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bocal::testing {
namespace {

using namespace std::chrono_literals;

// On a console the answers are typed on the prompt lines; the Enter key's
// echo and the prompt's deferred line end leave one empty line after each.
TEST(Program, WorkedExampleOnAConsole) {
  if (const std::string reason = skipReason("terminal"); !reason.empty()) GTEST_SKIP() << reason;
  TempDir dir;
  dir.write(kTableFileName, sourceFile("tests/fixtures/worked_example.dat"));
  PtySession session(bocalBinary(), dir);
  ASSERT_TRUE(session.readUntil("avec le bocal initial "));
  session.type("-4 11 6.3 -6.9 -1.4 8.6\n");
  ASSERT_TRUE(session.readUntil("petit bout ="));
  session.type("4.25\n");
  ASSERT_TRUE(session.readUntil("gros bout ="));
  session.type("9.5\n");
  ASSERT_TRUE(session.readUntil("longueur du bocal ="));
  session.type("120\n");
  ASSERT_TRUE(session.readUntil("Press Enter to Continue.\n"));
  EXPECT_TRUE(session.stillRunningAfter(200ms));
  session.type("\n");
  EXPECT_EQ(session.waitExit(), 0);

  const std::string golden = sourceFile("tests/golden/worked_example.out");
  // A CR before the first line; the last line end comes at the close.
  std::string expected(1, '\r');
  expected.append(golden, 0, golden.size() - 2);
  auto afterPrompt = [&](const std::string& prompt, const std::string& typed) {
    const std::size_t at = expected.find(prompt + "\r\n");
    ASSERT_NE(at, std::string::npos) << prompt;
    expected.insert(at + prompt.size(), typed + "\n");
  };
  afterPrompt("avec le bocal initial ", "-4 11 6.3 -6.9 -1.4 8.6");
  afterPrompt("diametre du bocal au petit bout =", "4.25");
  afterPrompt("diametre du bocal au gros bout =", "9.5");
  afterPrompt("longueur du bocal =", "120");
  expected += "\r\n" + std::string(kClosingPrompt) + "\n";
  EXPECT_EQ(session.output(), expected);
}

struct PromptCase {
  const char* name;
  std::string answers;                 // typed at the first prompt
  std::vector<std::string> atPrompts;  // typed at each closing prompt in turn
  int exitStatus;
  std::vector<std::string> shown;  // each shown exactly once
  std::vector<std::string> notShown;
};

// A terminal on standard input and standard error: the run waits at the
// closing prompt for one line, and an end of input there depends on how the
// run ended.
TEST(Frame, ClosingPromptOnATerminal) {
  if (const std::string reason = skipReason("terminal"); !reason.empty()) GTEST_SKIP() << reason;
  const std::string answers = sourceFile("tests/fixtures/worked_example.in");
  const std::string endOfKeyboard = "An end-of-file record was met during a read (unit= 5).\n";
  const PromptCase cases[] = {
      {"Enter after a normal run", answers, {"\n"}, 0, {}, {"unit= 5"}},
      // Reported without a location line; the end sequence runs once more and
      // a second end of input is not reported again.
      {"end of input after a normal run",
       answers,
       {"\x04", "\x04"},
       12,
       {endOfKeyboard},
       {"Error occurs"}},
      // Ctrl-Z then Enter is an end of input like the terminal's own.
      {"Ctrl-Z then Enter after a normal run",
       answers,
       {"\x1a\n", "\x1a\n"},
       12,
       {endOfKeyboard},
       {"Error occurs"}},
      // The run already ended with an end of input: the one at the prompt is ignored.
      {"end of input after an end of input",
       "\x04",
       {"\x04"},
       12,
       {endOfKeyboard, located(38)},
       {}},
      // After a report of another message it is a failure while reporting.
      {"end of input after another report",
       "1 2 x\n",
       {"\x04"},
       16,
       {"Invalid decimal character x was detected (unit= 5).\n",
        "An error was detected in the standard error output file (unit= 0).\n"},
       {endOfKeyboard}},
  };
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write(kTableFileName, sourceFile("tests/fixtures/worked_example.dat"));
    PtySession session(bocalBinary(), dir);
    ASSERT_TRUE(session.readUntil("avec le bocal initial "));
    session.type(c.answers);
    for (std::size_t i = 0; i < c.atPrompts.size(); ++i) {
      ASSERT_TRUE(session.readUntilCount(kClosingPrompt, i + 1));
      EXPECT_TRUE(session.stillRunningAfter(200ms)) << "no wait at prompt " << i + 1;
      session.type(c.atPrompts[i]);
    }
    EXPECT_EQ(session.waitExit(), c.exitStatus);
    EXPECT_EQ(countOf(session.output(), kClosingPrompt), c.atPrompts.size());
    for (const std::string& text : c.shown) EXPECT_EQ(countOf(session.output(), text), 1u) << text;
    for (const std::string& text : c.notShown)
      EXPECT_EQ(countOf(session.output(), text), 0u) << text;
  }
}

struct NoWaitCase {
  const char* name;
  bool stdinFromFile;  // else the answers are typed on the terminal
  bool stderrToFile;   // else standard error is the terminal
};

// The closing prompt waits only when standard input and standard error are
// both terminals: with either one redirected to a file the prompt is still
// written and the run ends at once.
TEST(Frame, DoesNotWaitUnlessBothAreTerminals) {
  if (const std::string reason = skipReason("terminal"); !reason.empty()) GTEST_SKIP() << reason;
  const NoWaitCase cases[] = {
      {"standard input a file", true, false},
      {"standard error a file", false, true},
  };
  for (const NoWaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write(kTableFileName, sourceFile("tests/fixtures/worked_example.dat"));
    const std::string answers = sourceFile("tests/fixtures/worked_example.in");
    dir.write("answers", answers);
    PtySession session(bocalBinary(), dir, c.stdinFromFile ? dir.file("answers") : "",
                       c.stderrToFile ? dir.file("errors") : "");
    if (!c.stdinFromFile) session.type(answers);
    EXPECT_EQ(session.waitExit(), 0);
    const std::string messages = c.stderrToFile ? dir.read("errors") : session.output();
    EXPECT_EQ(countOf(messages, kClosingPrompt), 1u);
  }
}

// A failure while reporting goes to the console, the program's controlling
// terminal, not to standard error: with standard input and output on one
// terminal and standard error on another, an end of input at the closing
// prompt after another report shows its line on the first terminal only.
TEST(Frame, AFailureWhileReportingGoesToTheConsole) {
  for (const char* kind : {"terminal", "controlling-terminal"}) {
    if (const std::string reason = skipReason(kind); !reason.empty()) GTEST_SKIP() << reason;
  }
  const std::string failure =
      "An error was detected in the standard error output file (unit= 0).\n";
  TempDir dir;
  dir.write(kTableFileName, sourceFile("tests/fixtures/worked_example.dat"));
  PtySession session(bocalBinary(), dir, "", "", true);
  ASSERT_TRUE(session.readUntil("avec le bocal initial "));
  session.type("-4 11 6.3 -6.9 -1.4 8.6\n");
  ASSERT_TRUE(session.readUntil("petit bout ="));
  session.type("4.25x\n");
  ASSERT_TRUE(session.readUntilOnSecond(kClosingPrompt));
  EXPECT_TRUE(session.stillRunningAfter(200ms)) << "no wait at the closing prompt";
  session.type("\x04");
  EXPECT_EQ(session.waitExit(), 16);
  EXPECT_EQ(countOf(session.output(), failure), 1u) << session.output();
  EXPECT_EQ(countOf(session.secondOutput(), failure), 0u) << session.secondOutput();
  // The report and the closing prompt are on standard error's terminal.
  EXPECT_EQ(
      countOf(session.secondOutput(), "Invalid decimal character x was detected (unit= 5).\n"), 1u);
  EXPECT_EQ(countOf(session.secondOutput(), kClosingPrompt), 1u);
  EXPECT_EQ(countOf(session.output(), kClosingPrompt), 0u);
}

}  // namespace
}  // namespace bocal::testing
