// The whole program on the memory platform: the worked example and the
// dialogue's cases give the bytes the real binary owes, run after run in
// one process, and the console's closing prompt waits for its Enter.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "app/main_sequence.h"
#include "app/memory_run.h"
#include "tests/support/dialogue_cases.h"
#include "tests/support/fixtures.h"

namespace bocal::testing {
namespace {

namespace memory = platform::memory;

memory::Setup piped(const std::string& table, const std::string& input) {
  memory::Setup setup;
  setup.files[kTableFileName] = table;
  setup.keyboard = input;
  return setup;
}

TEST(MemoryProgram, WorkedExample) {
  const std::string table = sourceFile("tests/fixtures/worked_example.dat");
  const memory::Result result =
      runInMemory(piped(table, sourceFile("tests/fixtures/worked_example.in")));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, sourceFile("tests/golden/worked_example.out"));
  EXPECT_EQ(result.err, kClosingPrompt);
  EXPECT_EQ(result.files.at(kTableFileName), table);
  EXPECT_EQ(result.openAtExit, 0u);
}

TEST(MemoryProgram, DialogueTablesAndReports) {
  for (const ProgramCase& c : dialogueCases()) {
    SCOPED_TRACE(c.name);
    const memory::Result result = runInMemory(piped(c.table, c.input));
    EXPECT_EQ(result.status, c.exitStatus);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.files.at(kTableFileName), c.table);
  }
}

// Nothing of one run reaches the next: a run that ends in a report between
// two worked examples leaves the second one as the first.
TEST(MemoryProgram, EachRunStartsAfresh) {
  const std::string table = sourceFile("tests/fixtures/worked_example.dat");
  const memory::Setup example = piped(table, sourceFile("tests/fixtures/worked_example.in"));
  const memory::Result first = runInMemory(example);
  // Ends inside the keyboard reader, with its line held and its status 4.
  const memory::Result faulty = runInMemory(piped(table, "-4 11 6.3 -6.9 -1.4 8.6\n12.5mm\n"));
  EXPECT_EQ(faulty.status, 4);
  const memory::Result second = runInMemory(example);
  EXPECT_EQ(second.status, first.status);
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(second.err, first.err);
  EXPECT_EQ(second.calls, first.calls);
}

// A closed pipe on the worked example's standard output, planned from the
// first call: refused once, it strikes nothing (the first call is no write)
// and the run is as without it; lasting on its stream, the screen's one
// write is refused and reported on the message channel; lasting on every
// stream, the report is refused too and nothing is written anywhere.
TEST(MemoryProgram, ClosedPipeOnceOrLasting) {
  struct Case {
    memory::Lasting lasting;
    int status;
    std::uint64_t refusals;
    bool screen;  // the worked example's screen written whole
    std::string err;
  };
  const Case cases[] = {
      {memory::Lasting::Once, 0, 0, true, std::string(kClosingPrompt)},
      {memory::Lasting::OnItsStream, 12, 1, false,
       "An I/O error was detected (c library=fwrite, unit= 6).\n" + located(32) +
           std::string(kClosingPrompt)},
      {memory::Lasting::OnEveryStream, 16, 3, false, ""},
  };
  const std::string table = sourceFile("tests/fixtures/worked_example.dat");
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.lasting));
    memory::Setup setup = piped(table, sourceFile("tests/fixtures/worked_example.in"));
    setup.refuseCall = 1;
    setup.refuseError = EPIPE;
    setup.refusalLasts = c.lasting;
    const memory::Result result = runInMemory(setup);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.refusals, c.refusals);
    EXPECT_EQ(result.out, c.screen ? sourceFile("tests/golden/worked_example.out") : "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.console, "");
  }
}

// With the keyboard and the message channel on the console, the closing
// prompt waits for an Enter: a line lets the run end as it is; the end of
// the input is reported after the prompt, with no location line, and the
// end sequence runs once more.
TEST(MemoryProgram, ClosingPromptOnTheConsole) {
  const std::string table = sourceFile("tests/fixtures/worked_example.dat");
  const std::string answers = sourceFile("tests/fixtures/worked_example.in");
  memory::Setup setup = piped(table, answers + "\n");
  setup.inputConsole = true;
  setup.errorConsole = true;
  const memory::Result entered = runInMemory(setup);
  EXPECT_EQ(entered.status, 0);
  EXPECT_EQ(entered.err, kClosingPrompt);

  setup.keyboard = answers;
  const memory::Result ended = runInMemory(setup);
  EXPECT_EQ(ended.status, 12);
  EXPECT_EQ(ended.err, std::string(kClosingPrompt) +
                           "An end-of-file record was met during a read (unit= 5).\n" +
                           std::string(kClosingPrompt));
  EXPECT_EQ(ended.out, entered.out);
}

// The console keyboard given read by read, as a console hands the typed
// text over: the program sees each piece as one read, a piece that has no
// line feed continues the line, an empty piece is an end of input, and past
// the last piece the keyboard is at its end. The values are the program's
// own, as the run left them.
TEST(MemoryProgram, ConsoleKeyboardInPieces) {
  // The deviations' pieces, then the dimensions and the closing prompt's Enter.
  const auto answered = [](std::vector<std::string> pieces) {
    pieces.insert(pieces.end(), {"4.25\n", "9.5\n", "120\n", "\n"});
    return pieces;
  };
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    int status;
    std::array<float, 6> dev;
    std::array<float, 3> dimensions;  // d0, dL, l
  };
  const Case cases[] = {
      {"a trailing comma, the sixth value on the next line",
       answered({"1,2,3,4,5,\n", "6\n"}),
       0,
       {1, 2, 3, 4, 5, 6},
       {4.25f, 9.5f, 120}},
      {"the text of a hand-over in mid-line continues the line",
       answered({"1 2 3", "4 5 6 7\n"}),
       0,
       {1, 2, 34, 5, 6, 7},
       {4.25f, 9.5f, 120}},
      {"a piece longer than a read",
       answered({"1 2 3 4 5" + std::string(std::size_t{1} << 19, ' ') + "6\n"}),
       0,
       {1, 2, 3, 4, 5, 6},
       {4.25f, 9.5f, 120}},
      {"an empty piece between two lines ends the input",
       {"1 2 3\n", "", "4 5 6\n"},
       12,
       {1, 2, 3, 0, 0, 0},
       {0, 0, 0}},
      {"an empty piece after a hand-over in mid-line ends the input",
       {"1 2 3", "", "4 5 6\n"},
       12,
       {1, 2, 3, 0, 0, 0},
       {0, 0, 0}},
      {"no Enter at the closing prompt: the pieces run out there",
       {"1 2 3 4 5 6\n", "4.25\n", "9.5\n", "120\n"},
       12,
       {1, 2, 3, 4, 5, 6},
       {4.25f, 9.5f, 120}},
  };
  const std::string table = sourceFile("tests/fixtures/worked_example.dat");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memory::Setup setup = piped(table, "");
    setup.inputConsole = setup.outputConsole = setup.errorConsole = true;
    setup.keyboardPieces = c.pieces;
    const memory::Result result = runInMemory(setup);
    EXPECT_EQ(result.status, c.status);
    const BocalValues& values = runValues();
    for (int i = 0; i < kNoteCount; ++i) EXPECT_EQ(values.dev[i], c.dev[i]) << "dev " << i;
    EXPECT_EQ(values.d0, c.dimensions[0]);
    EXPECT_EQ(values.dL, c.dimensions[1]);
    EXPECT_EQ(values.l, c.dimensions[2]);
    EXPECT_EQ(values.sdl[5], -4.5f) << "the table is read before the keyboard";
  }
}

// A table missing at the start is left behind empty; a directory is
// reported as one and stays.
TEST(MemoryProgram, MissingTableAndDirectory) {
  memory::Setup missing;
  const memory::Result left = runInMemory(missing);
  EXPECT_EQ(left.status, 12);
  EXPECT_EQ(left.files.at(kTableFileName), "");

  memory::Setup directory;
  directory.directories.insert(kTableFileName);
  const memory::Result refused = runInMemory(directory);
  EXPECT_EQ(refused.status, 8);
  EXPECT_EQ(refused.err, "An I/O statement cannot be executed for a directory (unit= 7).\n" +
                             located(28) + std::string(kClosingPrompt));
  EXPECT_FALSE(refused.files.contains(kTableFileName));
  EXPECT_TRUE(refused.directories.contains(kTableFileName));
}

}  // namespace
}  // namespace bocal::testing
