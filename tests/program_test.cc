// The whole program on real processes: the worked example byte for byte, the
// dialogue's edge cases, degenerate tables and the reports of bad input.
#include "tests/support/dialogue_cases.h"
#include "tests/support/program_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bocal::testing {
namespace {

TEST(Program, WorkedExampleWithRedirectedOutput) {
  TempDir dir;
  const std::string table = sourceFile("tests/fixtures/worked_example.dat");
  dir.write(kTableFileName, table);
  RunOptions options;
  options.input = sourceFile("tests/fixtures/worked_example.in");
  const RunResult result = runProgram(bocalBinary(), dir, options);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, sourceFile("tests/golden/worked_example.out"));
  EXPECT_EQ(result.err, kClosingPrompt);
  EXPECT_EQ(dir.read(kTableFileName), table);
}

TEST(Program, DialogueTablesAndReports) {
  for (const ProgramCase& c : dialogueCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write(kTableFileName, c.table);
    RunOptions options;
    options.input = c.input;
    const RunResult result = runProgram(bocalBinary(), dir, options);
    EXPECT_EQ(result.exitStatus, c.exitStatus);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    // The table is only ever read.
    EXPECT_EQ(dir.read(kTableFileName), c.table);
  }
}

// Extra numbers after a dimension are discarded with the rest of the line:
// the run is the same as without them.
TEST(Program, ExtraNumbersAfterADimensionAreDiscarded) {
  TempDir dir;
  dir.write(kTableFileName, sourceFile("tests/fixtures/worked_example.dat"));
  RunOptions twoNumbers;
  twoNumbers.input = "-4 11 6.3 -6.9 -1.4 8.6\n9.5 120\n9.5\n120\n";
  RunOptions oneNumber;
  oneNumber.input = "-4 11 6.3 -6.9 -1.4 8.6\n9.5\n9.5\n120\n";
  const RunResult withExtra = runProgram(bocalBinary(), dir, twoNumbers);
  const RunResult without = runProgram(bocalBinary(), dir, oneNumber);
  EXPECT_EQ(withExtra.exitStatus, 0);
  EXPECT_EQ(withExtra.out, without.out);
  EXPECT_NE(withExtra.out.find("diametre au petit bout =        "), std::string::npos);
}

// Runs with a typed line (or a table line) of megabytes with a wrong
// character at its end, and what their reports show of it.
namespace long_lines {

constexpr std::size_t kKeptInMemory = std::size_t{1} << 20;  // of a pipe's line
constexpr std::size_t kFileLimit = std::size_t{64} << 10;

// Blanks and tabs in a pattern that shows any piece out of place, with a few
// carriage returns, which are no characters of the line.
const std::string& pattern() {
  static const std::string text = [] {
    std::string t;
    for (int k = 1; t.size() < 3 * kKeptInMemory; k = k % 89 + 1) {
      t += std::string(static_cast<std::size_t>(k), ' ') + (k == 50 ? "\r\t" : "\t");
    }
    return t;
  }();
  return text;
}

std::string withoutReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

const std::string kDeviations = "-4 11 6.3" + pattern() + "x";  // as typed
const std::string kShownDeviations = withoutReturns(kDeviations);
// Without carriage returns the line can be copied as it is kept.
const std::string kPlainDeviations = kShownDeviations;
const std::string kTableLine = "48.5 44.25" + pattern() + "x";

// Characters of the typed line within its first `bytes` bytes as read.
std::size_t charactersWithin(std::size_t bytes) {
  return withoutReturns(kDeviations.substr(0, bytes)).size();
}

struct LongLineCase {
  const char* what;
  std::string table;
  std::string input;
  Stream stdinMode;
  bool noTemporaryDirectory;
  std::uint64_t fileSizeLimit;
  int unit;
  int statement;
  std::string line;        // as the report owes it
  std::size_t shownLeast;  // how much of it the report shows, at least
  std::size_t shownMost;   // and at most
  std::string out;
  Stream stderrMode = Stream::Pipe;  // where the report goes
};

// The report shows the message line, the position line, as much of the line
// as the case allows (a start of it), the mark under the "x", the location
// line and the closing prompt. Nothing is left in the working directory or
// in the temporary directory.
void expectReport(const LongLineCase& c) {
  SCOPED_TRACE(c.what);
  TempDir dir;
  TempDir temporary;
  dir.write(kTableFileName, c.table);
  RunOptions options;
  options.input = c.input;
  options.stdinMode = c.stdinMode;
  // Where the test cannot choose the program's temporary directory, the
  // program keeps its lines in its own.
  const bool chosen = skipReason("temporary-directory").empty();
  if (chosen) {
    options.environment = {
        {"TMPDIR", c.noTemporaryDirectory ? temporary.file("missing") : temporary.path()}};
  }
  options.fileSizeLimit = c.fileSizeLimit;
  options.stderrMode = c.stderrMode;
  const RunResult result = runProgram(bocalBinary(), dir, options);
  EXPECT_EQ(result.exitStatus, 4);
  EXPECT_EQ(result.out, c.out);

  const std::string position = std::to_string(c.line.size() - 1);
  const std::string head =
      "Invalid decimal character x was detected (unit= " + std::to_string(c.unit) +
      ").\n(the relative position causing an error in a record = " + position + " )\n";
  const std::string tail = "\n" + std::string(c.line.size() - 1, ' ') + "?\n" +
                           located(c.statement) + std::string(kClosingPrompt);
  ASSERT_GE(result.err.size(), head.size() + tail.size());
  EXPECT_TRUE(result.err.compare(0, head.size(), head) == 0) << result.err.substr(0, head.size());
  EXPECT_TRUE(result.err.compare(result.err.size() - tail.size(), tail.size(), tail) == 0)
      << "the mark line, the location line or the closing prompt differs";
  const std::string shown =
      result.err.substr(head.size(), result.err.size() - head.size() - tail.size());
  EXPECT_GE(shown.size(), c.shownLeast);
  EXPECT_LE(shown.size(), c.shownMost);
  EXPECT_TRUE(c.line.compare(0, shown.size(), shown) == 0)
      << "the line shown is not the line's start";

  EXPECT_EQ(dir.read(kTableFileName), c.table);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{kTableFileName})
      << "something was written beside the table file";
  if (chosen) {
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path()))
        << "a file was left in the temporary directory";
  }
}

}  // namespace long_lines

// The whole line is shown, whether it came from a file (read again from its
// offset) or through a pipe (kept in memory, then in a temporary file).
TEST(Program, LongFaultyLinesAreShownWhole) {
  using namespace long_lines;
  const std::string table = sourceFile("tests/fixtures/worked_example.dat");
  const std::string beforeDimensions = kPrompts.substr(0, kPrompts.find("donner en mm"));
  const std::size_t all = kShownDeviations.size();
  const std::string shownTable = withoutReturns(kTableLine);
  // A long line read whole, then a long line with the fault: the second is
  // kept from its own start, whatever the first left behind.
  const std::size_t kLong = 1200000;
  const std::string longDeviations = "1 2 3 4 5" + std::string(kLong, '\t') + "6\n";
  const std::string longSmallEnd = std::string(kLong, ' ') + "x";
  const LongLineCase cases[] = {
      {"typed line through a pipe", table, kDeviations + "\n", Stream::Pipe, false, 0, 5, 38,
       kShownDeviations, all, all, beforeDimensions},
      {"typed line from a file", table, kDeviations + "\n", Stream::File, false, 0, 5, 38,
       kShownDeviations, all, all, beforeDimensions},
      {"table file line", kTableLine + "\n", "", Stream::Pipe, false, 0, 7, 28, shownTable,
       shownTable.size(), shownTable.size(), ""},
      {"file, no temporary directory needed", table, kDeviations, Stream::File, true, 0, 5, 38,
       kShownDeviations, all, all, beforeDimensions},
      // A line without carriage returns goes from where it is kept to the
      // report: file to file, file to pipe, and through the program where
      // the report's file is open for appending.
      {"plain line from a file, report to a file", table, kPlainDeviations + "\n", Stream::File,
       false, 0, 5, 38, kPlainDeviations, all, all, beforeDimensions, Stream::File},
      {"plain line through a pipe, report to a file", table, kPlainDeviations + "\n", Stream::Pipe,
       false, 0, 5, 38, kPlainDeviations, all, all, beforeDimensions, Stream::File},
      {"plain line from a file, report to a pipe", table, kPlainDeviations + "\n", Stream::File,
       false, 0, 5, 38, kPlainDeviations, all, all, beforeDimensions},
      {"plain line from a file, report appended to a file", table, kPlainDeviations + "\n",
       Stream::File, false, 0, 5, 38, kPlainDeviations, all, all, beforeDimensions,
       Stream::AppendFile},
      {"second long line through a pipe", table, longDeviations + longSmallEnd + "\n", Stream::Pipe,
       false, 0, 5, 46, longSmallEnd, longSmallEnd.size(), longSmallEnd.size(),
       kPrompts.substr(0, kPrompts.find("diametre du bocal au gros"))},
  };
  for (const LongLineCase& c : cases) expectReport(c);
}

// When a pipe's line cannot be kept (no temporary directory, no room), the
// report still comes, with the part of the line that is known.
TEST(Program, LongFaultyLinesShowWhatCouldBeKept) {
  using namespace long_lines;
  if (const std::string reason = skipReason("temporary-directory"); !reason.empty())
    GTEST_SKIP() << reason;
  const std::string table = sourceFile("tests/fixtures/worked_example.dat");
  const std::string beforeDimensions = kPrompts.substr(0, kPrompts.find("donner en mm"));
  const LongLineCase cases[] = {
      {"pipe, no temporary directory", table, kDeviations + "\n", Stream::Pipe, true, 0, 5, 38,
       kShownDeviations, charactersWithin(kKeptInMemory), charactersWithin(kKeptInMemory),
       beforeDimensions},
      {"pipe, the temporary file cannot grow", table, kDeviations + "\n", Stream::Pipe, false,
       kFileLimit, 5, 38, kShownDeviations, charactersWithin(kKeptInMemory),
       charactersWithin(kKeptInMemory + kFileLimit), beforeDimensions},
  };
  for (const LongLineCase& c : cases) expectReport(c);
}

// A value out of range whose token is longer than what the reader keeps of
// it (here longer than a pipe's line kept in memory, too): the message line
// shows the whole token in lower case, copied out of the line.
TEST(Program, LongTokensOutOfRangeAreShownWhole) {
  const std::string table = sourceFile("tests/fixtures/worked_example.dat");
  const std::string digits = "1" + std::string(std::size_t{3} << 20, '0');
  struct LongTokenCase {
    const char* what;
    std::string table;
    std::string input;
    Stream stdinMode;
    int unit;
    int statement;
    std::string shown;  // the token as the message line shows it
    std::string out;
  };
  const std::string beforeDimensions = kPrompts.substr(0, kPrompts.find("donner en mm"));
  const LongTokenCase cases[] = {
      {"table file", "5 " + digits + "E1 7\n", "", Stream::Pipe, 7, 28, digits + "e1", ""},
      {"typed through a pipe", table, "1 2 " + digits + "E1\n", Stream::Pipe, 5, 38, digits + "e1",
       beforeDimensions},
      {"typed into a file", table, "1 2 3*" + digits + "\n", Stream::File, 5, 38, digits,
       beforeDimensions},
  };
  for (const LongTokenCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write(kTableFileName, c.table);
    RunOptions options;
    options.input = c.input;
    options.stdinMode = c.stdinMode;
    const RunResult result = runProgram(bocalBinary(), dir, options);
    EXPECT_EQ(result.exitStatus, 8);
    EXPECT_EQ(result.out, c.out);
    const std::string expected = "Real number (" + c.shown +
                                 ")is out of range (unit= " + std::to_string(c.unit) + ").\n" +
                                 located(c.statement) + std::string(kClosingPrompt);
    EXPECT_TRUE(result.err == expected) << "report of " << result.err.size() << " bytes, owed "
                                        << expected.size() << ": " << result.err.substr(0, 80);
  }
}

}  // namespace
}  // namespace bocal::testing
