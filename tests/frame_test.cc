// The run frame on the real program: the table file's connection, refused
// output and processor exceptions. The closing prompt on a terminal is in
// console_test.cc.
#include "tests/support/program_runner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace bocal::testing {
namespace {

enum class Setup { NoFile, Directory, DanglingLink, Unreadable, ValidTable };

struct FrameCase {
  const char* name;
  Setup setup;
  RunOptions options;
  int exitStatus;
  std::string err;
  std::string out;
};

TEST(Frame, TableFileConnectionAndRefusedOutput) {
  const std::string table = sourceFile("tests/fixtures/worked_example.dat");
  const std::string answers = sourceFile("tests/fixtures/worked_example.in");
  RunOptions asNobody;
  asNobody.unprivileged = true;
  RunOptions stdoutClosed;
  stdoutClosed.input = answers;
  stdoutClosed.stdoutMode = Stream::Closed;
  RunOptions stdoutFull = stdoutClosed;
  stdoutFull.stdoutMode = Stream::DevFull;
  RunOptions stdoutBroken = stdoutClosed;
  stdoutBroken.stdoutMode = Stream::BrokenPipe;
  const std::string refusedScreen =
      "An I/O error was detected (c library=fwrite, unit= 6).\n" + located(32) +
      std::string(kClosingPrompt);

  const FrameCase cases[] = {
      {"missing table", Setup::NoFile, {}, 12,
       "An end-of-file record was met during a read (unit= 7).\n" + located(28) +
           std::string(kClosingPrompt),
       ""},
      {"directory", Setup::Directory, {}, 8,
       "An I/O statement cannot be executed for a directory (unit= 7).\n" + located(28) +
           std::string(kClosingPrompt),
       ""},
      {"dangling link", Setup::DanglingLink, {}, 12,
       "An I/O error was detected (system call=open, errno=17, system message=\"file exists\", "
       "unit= 7).\n" +
           located(25) + std::string(kClosingPrompt),
       ""},
      {"unreadable table", Setup::Unreadable, asNobody, 12,
       "An I/O error was detected (system call=open, errno=13, system message=\"permission "
       "denied\", unit= 7).\n" +
           located(28) + std::string(kClosingPrompt),
       ""},
      {"standard output closed", Setup::ValidTable, stdoutClosed, 12, refusedScreen, ""},
      {"standard output full", Setup::ValidTable, stdoutFull, 12, refusedScreen, ""},
      {"standard output a closed pipe", Setup::ValidTable, stdoutBroken, 12, refusedScreen, ""},
  };

  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    switch (c.setup) {
      case Setup::NoFile:
        break;
      case Setup::Directory:
        ASSERT_EQ(::mkdir(dir.file(kTableName).c_str(), 0755), 0);
        break;
      case Setup::DanglingLink:
        ASSERT_EQ(::symlink("elsewhere.dat", dir.file(kTableName).c_str()), 0);
        break;
      case Setup::Unreadable:
        dir.write(kTableName, table);
        ASSERT_EQ(::chmod(dir.file(kTableName).c_str(), 0), 0);
        break;
      case Setup::ValidTable:
        dir.write(kTableName, table);
        break;
    }
    const RunResult result = runProgram(bocalBinary(), dir, c.options);
    EXPECT_EQ(result.exitStatus, c.exitStatus);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, c.out);
    switch (c.setup) {
      case Setup::NoFile:
        // The missing table is left behind, empty.
        EXPECT_TRUE(dir.exists(kTableName));
        EXPECT_EQ(dir.read(kTableName), "");
        break;
      case Setup::DanglingLink: {
        // Nothing is created through the link.
        EXPECT_FALSE(dir.exists("elsewhere.dat"));
        struct stat status;
        ASSERT_EQ(::lstat(dir.file(kTableName).c_str(), &status), 0);
        EXPECT_TRUE(S_ISLNK(status.st_mode));
        break;
      }
      case Setup::Unreadable:
        ::chmod(dir.file(kTableName).c_str(), 0644);
        EXPECT_EQ(dir.read(kTableName), table);
        break;
      case Setup::ValidTable:
        EXPECT_EQ(dir.read(kTableName), table);
        break;
      case Setup::Directory:
        break;
    }
  }
}

struct FaultCase {
  const char* kind;
  std::string reportLine;
  bool locationLine;
};

TEST(Frame, ProcessorExceptionsAreReportedWithExitStatus240) {
  const std::string head = "jwe0019i-u The program was terminated abnormally with Exception Code ";
  const std::string summary =
      "error summary (bocal run-time)\n"
      "error number  error level  error count\n"
      "  jwe0019i         u           1      \n"
      "total error count = 1\n";
  const FaultCase cases[] = {
      {"access", head + "EXCEPTION_ACCESS_VIOLATION.\n", true},
      {"illegal", head + "EXCEPTION_ILLIGAL_INSTRUCTION.\n", true},
      {"stack", head + "EXCEPTION_STACK_OVERFLOW.\n", false},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.kind);
    TempDir dir;
    RunOptions options;
    options.args = {c.kind};
    const RunResult result = runProgram(FAULT_PROGRAM, dir, options);
    EXPECT_EQ(result.exitStatus, 240);
    EXPECT_EQ(result.err, c.reportLine + (c.locationLine ? located(46) : "") + summary);
    // The open screen line is ended when the channels close; no closing prompt.
    EXPECT_EQ(result.out, "\r\n");
  }
}

}  // namespace
}  // namespace bocal::testing
