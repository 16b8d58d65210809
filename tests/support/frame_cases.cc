#include "tests/support/frame_cases.h"

#include <sys/types.h>

namespace bocal::testing {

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
  const std::string missingTable = "An end-of-file record was met during a read (unit= 7).\n" +
                                   located(28) + std::string(kClosingPrompt);
  const auto underMask = [](mode_t mask) {
    RunOptions options;
    options.fileCreationMask = mask;
    return options;
  };
  // Standard error refused and no terminal to open: the closing prompt can be
  // shown nowhere.
  RunOptions stderrClosed;
  stderrClosed.input = answers;
  stderrClosed.stderrMode = Stream::Closed;
  stderrClosed.newSession = true;
  RunOptions stderrFull = stderrClosed;
  stderrFull.stderrMode = Stream::DevFull;
  const std::string golden = sourceFile("tests/golden/worked_example.out");

  return {
      {"missing table", Setup::NoFile, {}, 12, missingTable, ""},
      // The table file left behind is made as any new file is: read and
      // write for all, less what the user's mask takes away.
      {"missing table under the mask 022", Setup::NoFile, underMask(022), 12, missingTable, "",
       "file-mode"},
      {"missing table under the mask 077", Setup::NoFile, underMask(077), 12, missingTable, "",
       "file-mode"},
      {"missing table under the mask 002", Setup::NoFile, underMask(002), 12, missingTable, "",
       "file-mode"},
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
      {"standard output closed", Setup::ValidTable, stdoutClosed, 12, refusedScreen, "",
       "closed-stream"},
      {"standard output full", Setup::ValidTable, stdoutFull, 12, refusedScreen, ""},
      {"standard output a closed pipe", Setup::ValidTable, stdoutBroken, 12, refusedScreen, ""},
      // The null device is no console: after the report (written where it
      // vanishes) the run does not wait at the closing prompt, where it would
      // meet the end of the input, a failure while reporting (status 16).
      {"standard input and error on the null device", Setup::BadRepeatCount, onNullDevice, 8, "",
       ""},
      // After a normal run the closing prompt finds neither standard error
      // nor a console: a failure while reporting.
      {"standard error closed and no terminal", Setup::ValidTable, stderrClosed, 16, "", golden,
       "closed-stream"},
      {"standard error full and no terminal", Setup::ValidTable, stderrFull, 16, "", golden},
  };
}

}  // namespace bocal::testing
