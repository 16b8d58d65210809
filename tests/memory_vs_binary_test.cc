// The program in memory against the real binary: every row of the dialogue's
// and the run frame's tables (and the worked example) run both ways gives
// the same exit status, the same bytes on both streams and the same table
// file afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "app/memory_run.h"
#include "tests/support/dialogue_cases.h"
#include "tests/support/frame_cases.h"
#include "tests/support/program_runner.h"

namespace bocal::testing {
namespace {

namespace memory = platform::memory;

// Runs the same starting state through two forms of the program and compares what each leaves
// behind. A case builds its state twice, in a temporary directory for the binary and in a
// memory::Setup for the run in memory, then gathers both outcomes in a Both that expectSame
// checks. The mapping here serves the frame rows, whose stream modes need a counterpart in memory;
// Pipe and AppendFile share Buffer. Dialogue cases keep the default streams.
memory::StreamSetup inMemory(Stream stream) {
  switch (stream) {
    case Stream::Pipe:
    case Stream::AppendFile:
      return memory::StreamSetup::Buffer;
    case Stream::Closed:
      return memory::StreamSetup::Closed;
    case Stream::DevFull:
      return memory::StreamSetup::Full;
    case Stream::DevNull:
      return memory::StreamSetup::NullDevice;
    case Stream::BrokenPipe:
      return memory::StreamSetup::BrokenPipe;
    case Stream::File:
      return memory::StreamSetup::FileOnDisk;
  }
  // With no default case, a compiler that warns about switches can report a Stream value left out
  // above; this return covers a value outside the enumerators.
  return memory::StreamSetup::Buffer;
}

struct Both {
  RunResult binary;
  memory::Result inMemory;
  std::string tableAfter;  // the binary's; "<none>" when it is gone
};

void expectSame(const Both& both) {
  EXPECT_EQ(both.inMemory.status, both.binary.exitStatus);
  EXPECT_EQ(both.inMemory.out, both.binary.out);
  EXPECT_EQ(both.inMemory.err, both.binary.err);
  const auto table = both.inMemory.files.find(kTableFileName);
  EXPECT_EQ(table == both.inMemory.files.end() ? "<none>" : table->second, both.tableAfter);
}

TEST(MemoryAgainstBinary, DialogueCasesAndWorkedExample) {
  std::vector<ProgramCase> cases = dialogueCases();
  // The last three values are not read here: the loop takes name, table and input, and the
  // binary's run supplies what to expect.
  cases.push_back({"worked example", sourceFile("tests/fixtures/worked_example.dat"),
                   sourceFile("tests/fixtures/worked_example.in"), 0, "", ""});
  for (const ProgramCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write(kTableFileName, c.table);
    RunOptions options;
    options.input = c.input;
    Both both;
    both.binary = runProgram(bocalBinary(), dir, options);
    // Read after the run, since the program may have changed the file; the run in memory starts
    // from c.table again, not from this result.
    both.tableAfter = dir.read(kTableFileName);
    memory::Setup setup;
    setup.files[kTableFileName] = c.table;
    setup.keyboard = c.input;
    both.inMemory = runInMemory(setup);
    expectSame(both);
  }
}

// The worked example's answers, one typed line each, as the prompts ask.
struct Answer {
  const char* prompt;
  const char* typed;
};
constexpr Answer kAnswers[] = {
    {"avec le bocal initial ", "-4 11 6.3 -6.9 -1.4 8.6"},
    {"diametre du bocal au petit bout =", "4.25"},
    {"diametre du bocal au gros bout =", "9.5"},
    {"longueur du bocal =", "120"},
};

// How a console run of the worked example meets its closing prompt: Enter,
// or an end of input at that prompt and at the second one it then shows.
enum class AtPrompt { Enter, EndOfInput };

// The real binary on a pseudo-terminal that is its three standard streams:
// the exit status and everything the terminal showed.
RunResult binaryOnAConsole(AtPrompt atPrompt) {
  using namespace std::chrono_literals;
  TempDir dir;
  dir.write(kTableFileName, sourceFile("tests/fixtures/worked_example.dat"));
  PtySession session(bocalBinary(), dir);
  RunResult result;
  for (const Answer& answer : kAnswers) {
    if (!session.readUntil(answer.prompt)) {
      ADD_FAILURE() << "no prompt " << answer.prompt << " in " << session.output();
      return result;
    }
    session.type(std::string(answer.typed) + "\n");
  }
  const int prompts = atPrompt == AtPrompt::Enter ? 1 : 2;
  for (int i = 1; i <= prompts; ++i) {
    EXPECT_TRUE(session.readUntilCount(kClosingPrompt, i));
    EXPECT_TRUE(session.stillRunningAfter(200ms)) << "no wait at closing prompt " << i;
    session.type(atPrompt == AtPrompt::Enter ? "\n" : "\x04");
  }
  result.exitStatus = session.waitExit();
  result.out = session.output();
  return result;
}

// The worked example in memory with the three streams consoles: the
// keyboard typed line by line, then Enter at the closing prompt or nothing
// more (an end of input at every read).
memory::Setup onTheConsole(AtPrompt atPrompt) {
  memory::Setup setup;
  setup.files[kTableFileName] = sourceFile("tests/fixtures/worked_example.dat");
  setup.inputConsole = setup.outputConsole = setup.errorConsole = true;
  std::vector<std::string> pieces;
  for (const Answer& answer : kAnswers) pieces.push_back(std::string(answer.typed) + "\n");
  if (atPrompt == AtPrompt::Enter) pieces.emplace_back("\n");
  setup.keyboardPieces = pieces;
  return setup;
}

// What a terminal shows of a console run in memory: the terminal echoes each
// answer on its prompt line (before the line end the screen defers), then
// the message channel's lines follow the screen's, with the echo of the
// Enter typed at the closing prompt; an end of input is not echoed.
std::string shownOnTheTerminal(const memory::Result& run, AtPrompt atPrompt) {
  std::string shown = run.out;
  for (const Answer& answer : kAnswers) {
    const std::size_t at = shown.find(std::string(answer.prompt) + "\r\n");
    if (at == std::string::npos) return "no prompt " + std::string(answer.prompt) + " in " + shown;
    shown.insert(at + std::string_view(answer.prompt).size(), std::string(answer.typed) + "\n");
  }
  shown += run.err + run.console;
  if (atPrompt == AtPrompt::Enter) shown += "\n";
  return shown;
}

// Nothing of one run's streams reaches the next: a run on consoles after one
// on pipes in the same process, and one on pipes after one on consoles, each
// gives what the real binary gives on its own, in a fresh process (on a
// console, the screen's first line starts with a carriage return and the
// closing prompt waits; on pipes neither).
TEST(MemoryAgainstBinary, ConsoleRunsAndPipedRunsEachStartAfresh) {
  if (const std::string reason = skipReason("terminal"); !reason.empty()) GTEST_SKIP() << reason;
  const std::string table = sourceFile("tests/fixtures/worked_example.dat");
  const std::string answers = sourceFile("tests/fixtures/worked_example.in");
  TempDir dir;
  dir.write(kTableFileName, table);
  RunOptions options;
  options.input = answers;
  const RunResult piped = runProgram(bocalBinary(), dir, options);
  ASSERT_EQ(piped.exitStatus, 0);
  memory::Setup pipes;
  pipes.files[kTableFileName] = table;
  pipes.keyboard = answers;

  for (const AtPrompt atPrompt : {AtPrompt::Enter, AtPrompt::EndOfInput}) {
    SCOPED_TRACE(atPrompt == AtPrompt::Enter ? "Enter at the closing prompt"
                                             : "end of input at the closing prompt");
    const RunResult console = binaryOnAConsole(atPrompt);
    ASSERT_EQ(console.exitStatus, atPrompt == AtPrompt::Enter ? 0 : 12) << console.out;
    ASSERT_TRUE(console.out.starts_with('\r'));
    const auto expectPiped = [&](const memory::Result& run) {
      EXPECT_EQ(run.status, piped.exitStatus);
      EXPECT_EQ(run.out, piped.out);
      EXPECT_EQ(run.err, piped.err);
    };
    const auto expectConsole = [&](const memory::Result& run) {
      EXPECT_EQ(run.status, console.exitStatus);
      EXPECT_EQ(shownOnTheTerminal(run, atPrompt), console.out);
    };
    {
      SCOPED_TRACE("pipes, then consoles");
      expectPiped(runInMemory(pipes));
      expectConsole(runInMemory(onTheConsole(atPrompt)));
    }
    {
      SCOPED_TRACE("consoles, then pipes");
      expectConsole(runInMemory(onTheConsole(atPrompt)));
      expectPiped(runInMemory(pipes));
    }
  }
}

class FrameRows : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameRows, GiveTheBinarysBytes) {
  const FrameCase& c = GetParam();
  if (c.options.unprivileged && ::geteuid() == 0) {
    // Root reads a file whatever its mode bits say, so an unprivileged row needs another user
    // here. GTEST_SKIP returns before anything is set up.
    if (const std::string reason = skipReason("other-user"); !reason.empty())
      GTEST_SKIP() << reason;
  }
  const std::string table = sourceFile("tests/fixtures/worked_example.dat");
  TempDir dir;
  memory::Setup setup;
  switch (c.setup) {
    case Setup::NoFile:
      break;
    case Setup::Directory:
      ASSERT_EQ(::mkdir(dir.file(kTableFileName).c_str(), 0755), 0);
      setup.directories.insert(kTableFileName);
      break;
    case Setup::DanglingLink:
      ASSERT_EQ(::symlink("elsewhere.dat", dir.file(kTableFileName).c_str()), 0);
      setup.danglingLinks.insert(kTableFileName);
      break;
    case Setup::Unreadable:
      // Write first, then take the permissions away: with mode 0 an ordinary user could not fill
      // the file.
      dir.write(kTableFileName, table);
      ASSERT_EQ(::chmod(dir.file(kTableFileName).c_str(), 0), 0);
      setup.files[kTableFileName] = table;
      setup.unreadable.insert(kTableFileName);
      break;
    case Setup::ValidTable:
      dir.write(kTableFileName, table);
      setup.files[kTableFileName] = table;
      break;
    case Setup::BadRepeatCount:
      dir.write(kTableFileName, "48.5 0*44.25\n");
      setup.files[kTableFileName] = "48.5 0*44.25\n";
      break;
  }
  setup.keyboard = c.options.input;
  setup.input = inMemory(c.options.stdinMode);
  setup.output = inMemory(c.options.stdoutMode);
  setup.error = inMemory(c.options.stderrMode);

  Both both;
  both.binary = runProgram(bocalBinary(), dir, c.options);
  struct stat status;
  // Restores access between the run and the read below, which would otherwise fail for an ordinary
  // user.
  if (c.setup == Setup::Unreadable) ::chmod(dir.file(kTableFileName).c_str(), 0644);
  if (::lstat(dir.file(kTableFileName).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    both.tableAfter = "<none>";
  } else {
    both.tableAfter = dir.read(kTableFileName);
  }
  both.inMemory = runInMemory(setup);
  expectSame(both);
}

INSTANTIATE_TEST_SUITE_P(Frame, FrameRows, ::testing::ValuesIn(frameCases()),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                           std::string name;
                           // GoogleTest takes letters, digits and underscores in a name, and names
                           // must be unique: "a b" and "a-b" would both become "a_b" and clash.
                           for (char ch : std::string(info.param.name))
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

}  // namespace
}  // namespace bocal::testing
