/*
 * Prepares the process for a run and turns processor exceptions into a final report. startUp comes
 * first, since it records which standard streams are present and resets the floating-point unit.
 * runGuarded then runs the main sequence and goes on to endRun, whereas the exception handler
 * writes its own lines, closes the channels and exits directly.
 */
#include "runtime/exception_guard.h"

#include "runtime/channels.h"
#include "platform/fp_environment.h"
#include "platform/platform.h"
#include "runtime/report_error.h"
#include "report/report_lines.h"
#include "runtime/run_control.h"
#include "runtime/runtime_state.h"

#include <cstdint>
#include <string_view>

namespace bocal {

namespace {

constexpr std::string_view kAccessViolation =
    "jwe0019i-u The program was terminated abnormally with Exception Code "
    "EXCEPTION_ACCESS_VIOLATION.\n";
constexpr std::string_view kIllegalInstruction =
    "jwe0019i-u The program was terminated abnormally with Exception Code "
    "EXCEPTION_ILLIGAL_INSTRUCTION.\n";
constexpr std::string_view kStackOverflow =
    "jwe0019i-u The program was terminated abnormally with Exception Code "
    "EXCEPTION_STACK_OVERFLOW.\n";

// Runs where the exception struck (inside a signal handler on POSIX
// systems): the location line is laid out in a local buffer.
void writeLocation(std::int32_t statement) {
  // layOutLocationLine leaves at least one byte of this room free, which the line end added below
  // takes.
  char text[kLocationLineRoom];
  std::size_t n = layOutLocationLine(statement, text);
  text[n++] = '\n';
  writeMessage(std::string_view(text, n));
}

void onProcessorException(platform::ProcessorException exception) {
  runtimeState().terminating = true;
  switch (exception) {
    case platform::ProcessorException::AccessViolation:
      writeMessage(kAccessViolation);
      break;
    case platform::ProcessorException::IllegalInstruction:
      writeMessage(kIllegalInstruction);
      break;
    case platform::ProcessorException::StackOverflow:
      writeMessage(kStackOverflow);
      break;
  }
  // A stack overflow is reported without a location line; the other two exceptions name the
  // statement held in the run state.
  if (exception != platform::ProcessorException::StackOverflow)
    writeLocation(runtimeState().statement);
  writeErrorSummary();
  closeChannels();
  // The status is 240 for every exception, whatever the run had reported before.
  platform::exitNow(240);
}

}  // namespace

void startUp() {
  RuntimeState& state = runtimeState();
  const platform::StandardStreamsPresent present = platform::takeStandardStreams();
  state.stdinPresent = present.input;
  state.stdoutPresent = present.output;
  state.stderrPresent = present.error;
  resetFloatingPoint();
}

void runGuarded(void (*mainSequence)()) {
  // The handler must be installed before the first step, or a fault there would not reach it.
  platform::installExceptionGuard(onProcessorException);
  mainSequence();
  endRun();
}

}  // namespace bocal
