// The run frame on the real program: the table file's connection, refused
// output and processor exceptions. The closing prompt on a terminal is in
// console_test.cc.
#include "tests/support/program_runner.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace bocal::testing {
namespace {

enum class Setup { NoFile, Directory, DanglingLink, Unreadable, ValidTable, BadRepeatCount };

struct FrameCase {
  const char* name;
  Setup setup;
  RunOptions options;
  int exitStatus;
  std::string err;
  std::string out;
};

void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

// A name usable in a test's name: letters and digits, the rest as '_'.
std::string caseName(std::string_view text) {
  std::string name;
  for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

std::vector<FrameCase> frameCases() {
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
  RunOptions onNullDevice;
  onNullDevice.stdinMode = Stream::DevNull;
  onNullDevice.stderrMode = Stream::DevNull;
  const std::string refusedScreen = "An I/O error was detected (c library=fwrite, unit= 6).\n" +
                                    located(32) + std::string(kClosingPrompt);

  return {
      {"missing table",
       Setup::NoFile,
       {},
       12,
       "An end-of-file record was met during a read (unit= 7).\n" + located(28) +
           std::string(kClosingPrompt),
       ""},
      {"directory",
       Setup::Directory,
       {},
       8,
       "An I/O statement cannot be executed for a directory (unit= 7).\n" + located(28) +
           std::string(kClosingPrompt),
       ""},
      {"dangling link",
       Setup::DanglingLink,
       {},
       12,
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
      // The null device is no console: after the report (written where it
      // vanishes) the run does not wait at the closing prompt, where it would
      // meet the end of the input, a failure while reporting (status 16).
      {"standard input and error on the null device", Setup::BadRepeatCount, onNullDevice, 8, "",
       ""},
  };
}

class FrameCases : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameCases, TableFileConnectionAndRefusedOutput) {
  const FrameCase& c = GetParam();
  SCOPED_TRACE(c.name);
  if (c.options.unprivileged && ::geteuid() == 0) {
    if (const std::string reason = skipReason("other-user"); !reason.empty())
      GTEST_SKIP() << reason;
  }
  if (c.options.stdinMode == Stream::Closed || c.options.stdoutMode == Stream::Closed ||
      c.options.stderrMode == Stream::Closed) {
    if (const std::string reason = skipReason("closed-stream"); !reason.empty())
      GTEST_SKIP() << reason;
  }
  const std::string table = sourceFile("tests/fixtures/worked_example.dat");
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
    case Setup::BadRepeatCount:
      dir.write(kTableName, "48.5 0*44.25\n");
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
    case Setup::BadRepeatCount:
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Frame, FrameCases, ::testing::ValuesIn(frameCases()),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                           return caseName(info.param.name);
                         });

struct FaultCase {
  const char* kind;
  std::string reportLine;
  bool locationLine;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.kind; }

class ProcessorExceptions : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ProcessorExceptions, AreReportedWithExitStatus240) {
  const FaultCase& c = GetParam();
  if (std::string_view(c.kind) == "stack") {
    if (const std::string reason = skipReason("stack-overflow"); !reason.empty())
      GTEST_SKIP() << reason;
  }
  const std::string summary =
      "error summary (bocal run-time)\n"
      "error number  error level  error count\n"
      "  jwe0019i         u           1      \n"
      "total error count = 1\n";
  TempDir dir;
  RunOptions options;
  options.args = {c.kind};
  const RunResult result = runProgram(faultProgram(), dir, options);
  EXPECT_EQ(result.exitStatus, 240);
  EXPECT_EQ(result.err, c.reportLine + (c.locationLine ? located(46) : "") + summary);
  // The open screen line is ended when the channels close; no closing prompt.
  EXPECT_EQ(result.out, "\r\n");
}

const std::string kExceptionHead =
    "jwe0019i-u The program was terminated abnormally with Exception Code ";

INSTANTIATE_TEST_SUITE_P(
    Frame, ProcessorExceptions,
    ::testing::Values(FaultCase{"access", kExceptionHead + "EXCEPTION_ACCESS_VIOLATION.\n", true},
                      FaultCase{"illegal", kExceptionHead + "EXCEPTION_ILLIGAL_INSTRUCTION.\n",
                                true},
                      FaultCase{"stack", kExceptionHead + "EXCEPTION_STACK_OVERFLOW.\n", false}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.kind); });

// A processor-exception handler that returns, against its contract: the
// process ends there with the status of a processor exception on every
// system, and nothing follows what the handler wrote.
TEST(ProcessorException, AHandlerThatReturnsStillEndsTheProcessWith240) {
  TempDir dir;
  RunOptions options;
  options.args = {"returning"};
  const RunResult result = runProgram(faultProgram(), dir, options);
  EXPECT_EQ(result.exitStatus, 240);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.err, "handled\n");
  EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace bocal::testing
