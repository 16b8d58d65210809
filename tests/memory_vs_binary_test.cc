// The program in memory against the real binary: every row of the dialogue's
// and the run frame's tables (and the worked example) run both ways gives
// the same exit status, the same bytes on both streams and the same table
// file afterwards.
#include <gtest/gtest.h>

#include <string>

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
