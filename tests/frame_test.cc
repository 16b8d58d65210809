// The run frame on the real program: the table file's connection, refused
// output and processor exceptions. The closing prompt on a terminal is in
// console_test.cc.
#include "tests/support/dialogue_cases.h"
#include "tests/support/frame_cases.h"
#include "tests/support/program_runner.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace bocal::testing {
namespace {

// A name usable in a test's name: letters and digits, the rest as '_'.
std::string caseName(std::string_view text) {
  std::string name;
  for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// Permission bits as they are written, in octal.
std::string octal(mode_t mode) {
  std::ostringstream text;
  text << '0' << std::oct << mode;
  return text.str();
}

class FrameCases : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameCases, TableFileConnectionAndRefusedOutput) {
  const FrameCase& c = GetParam();
  SCOPED_TRACE(c.name);
  if (c.options.unprivileged && ::geteuid() == 0) {
    if (const std::string reason = skipReason("other-user"); !reason.empty())
      GTEST_SKIP() << reason;
  }
  if (c.skipKind != nullptr) {
    if (const std::string reason = skipReason(c.skipKind); !reason.empty()) GTEST_SKIP() << reason;
  }
  const std::string table = sourceFile("tests/fixtures/worked_example.dat");
  TempDir dir;
  switch (c.setup) {
    case Setup::NoFile:
      break;
    case Setup::Directory:
      ASSERT_EQ(::mkdir(dir.file(kTableFileName).c_str(), 0755), 0);
      break;
    case Setup::DanglingLink:
      ASSERT_EQ(::symlink("elsewhere.dat", dir.file(kTableFileName).c_str()), 0);
      break;
    case Setup::Unreadable:
      dir.write(kTableFileName, table);
      ASSERT_EQ(::chmod(dir.file(kTableFileName).c_str(), 0), 0);
      break;
    case Setup::ValidTable:
      dir.write(kTableFileName, table);
      break;
    case Setup::BadRepeatCount:
      dir.write(kTableFileName, "48.5 0*44.25\n");
      break;
  }
  const RunResult result = runProgram(bocalBinary(), dir, c.options);
  EXPECT_EQ(result.exitStatus, c.exitStatus);
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(result.out, c.out);
  switch (c.setup) {
    case Setup::NoFile: {
      // The missing table is left behind, empty.
      EXPECT_TRUE(dir.exists(kTableFileName));
      EXPECT_EQ(dir.read(kTableFileName), "");
      if (c.options.fileCreationMask) {
        struct stat status;
        ASSERT_EQ(::stat(dir.file(kTableFileName).c_str(), &status), 0);
        EXPECT_EQ(octal(status.st_mode & 07777), octal(0666 & ~*c.options.fileCreationMask));
      }
      break;
    }
    case Setup::DanglingLink: {
      // Nothing is created through the link.
      EXPECT_FALSE(dir.exists("elsewhere.dat"));
      struct stat status;
      ASSERT_EQ(::lstat(dir.file(kTableFileName).c_str(), &status), 0);
      EXPECT_TRUE(S_ISLNK(status.st_mode));
      break;
    }
    case Setup::Unreadable:
      ::chmod(dir.file(kTableFileName).c_str(), 0644);
      EXPECT_EQ(dir.read(kTableFileName), table);
      break;
    case Setup::ValidTable:
      EXPECT_EQ(dir.read(kTableFileName), table);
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

// A screen refused part of the way (the file size limit reached in the middle
// of the output) is reported for the line the write stopped in, whatever
// lines went out together: the lines before it are on the screen whole, that
// line up to the limit, nothing after it.
TEST(Frame, ARefusedScreenNamesTheLineItStoppedIn) {
  const std::string table = sourceFile("tests/fixtures/worked_example.dat");
  const std::string golden = sourceFile("tests/golden/worked_example.out");
  // The screen lines of the worked example in order; each one's bytes begin
  // with the line end of the line before it.
  const std::vector<int> statements = {32, 34, 36,  40,  42,  44,  47,  50,  78,  85,
                                       92, 98, 100, 102, 104, 106, 109, 111, 117, 119};
  std::vector<std::size_t> starts = {0};
  for (std::size_t at = golden.find("\r\n"); at != std::string::npos;
       at = golden.find("\r\n", at + 2))
    starts.push_back(at);
  // The last line end is the one the end of the run writes.
  ASSERT_EQ(starts.size(), statements.size() + 1);
  const auto lineAt = [&](std::size_t byte) {
    std::size_t line = 0;
    while (line + 1 < statements.size() && starts[line + 1] <= byte) ++line;
    return statements[line];
  };
  ASSERT_EQ(lineAt(45), 32);
  ASSERT_EQ(lineAt(46), 34);  // the line end before "sur les notes"
  struct Limit {
    std::size_t bytes;
    const char* where;
  };
  const Limit limits[] = {
      {1, "inside the first line"},
      {46, "at the line end that starts the second line"},
      {starts[3], "at the first byte after the first wait for the keyboard"},
      {starts[3] + 1, "just after it"},
      {starts[9] + 5, "inside deter's line"},
      {starts[19] - 1, "inside the line before the last"},
      {starts[19] + 3, "inside the last line"},
  };
  for (const Limit& limit : limits) {
    SCOPED_TRACE(std::string(limit.where) + ": " + std::to_string(limit.bytes) + " bytes");
    TempDir dir;
    dir.write(kTableFileName, table);
    RunOptions options;
    options.input = sourceFile("tests/fixtures/worked_example.in");
    options.stdoutMode = Stream::File;
    options.fileSizeLimit = limit.bytes;
    const RunResult result = runProgram(bocalBinary(), dir, options);
    EXPECT_EQ(result.exitStatus, 12);
    EXPECT_EQ(result.out, golden.substr(0, limit.bytes));
    EXPECT_EQ(result.err, "An I/O error was detected (c library=fwrite, unit= 6).\n" +
                              located(lineAt(limit.bytes)) + std::string(kClosingPrompt));
  }
}

// The screen's held lines go out before a report. Both answer lines come in
// one read, so the three dimension prompts written after the deviations are
// still held when "4.25x" is found wrong: they go out before the report of it.
TEST(Frame, HeldScreenLinesGoOutBeforeAReport) {
  const std::string table = sourceFile("tests/fixtures/worked_example.dat");
  const std::string answers = "-4 11 6.3 -6.9 -1.4 8.6\n4.25x\n";
  const std::string invalid =
      "Invalid decimal character x was detected (unit= 5).\n"
      "(the relative position causing an error in a record = 4 )\n"
      "4.25x\n"
      "    ?\n" +
      located(46);
  // Standard output a pipe whose reader has gone once the first prompt is
  // there, the answers sent only then: the refused write of the held prompts
  // is what is reported (unit 6, the first held line's statement), not the
  // wrong character, and no failure while reporting follows.
  {
    SCOPED_TRACE("standard output closed after the first prompt");
    TempDir dir;
    dir.write(kTableFileName, table);
    RunOptions options;
    options.input = answers;
    options.closeOutputOnceShown = "avec le bocal initial ";
    const RunResult result = runProgram(bocalBinary(), dir, options);
    EXPECT_EQ(result.exitStatus, 12);
    EXPECT_EQ(result.out,
              kPrompts.substr(0, kPrompts.find("avec le bocal initial ") +
                                     std::string_view("avec le bocal initial ").size()));
    EXPECT_EQ(result.err, "An I/O error was detected (c library=fwrite, unit= 6).\n" + located(40) +
                              std::string(kClosingPrompt));
  }
  // `bocal < answers > out 2>&1`: the prompts, then the report, then the
  // screen's last line end (written as the run ends) and the closing prompt.
  {
    SCOPED_TRACE("standard output and error into one file");
    TempDir dir;
    dir.write(kTableFileName, table);
    RunOptions options;
    options.input = answers;
    options.stdinMode = Stream::File;
    options.stdoutMode = Stream::File;
    options.stderrWithOutput = true;
    const RunResult result = runProgram(bocalBinary(), dir, options);
    EXPECT_EQ(result.exitStatus, 4);
    const std::string prompts = kPrompts.substr(0, kPrompts.find("diametre du bocal au gros bout"));
    EXPECT_EQ(result.out, prompts.substr(0, prompts.size() - 2) + invalid + "\r\n" +
                              std::string(kClosingPrompt));
    EXPECT_EQ(result.err, "");
  }
}

}  // namespace
}  // namespace bocal::testing
