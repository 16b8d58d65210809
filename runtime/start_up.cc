#include "runtime/start_up.h"

#include <cstdint>
#include <string_view>

#include "platform/fp_environment.h"
#include "platform/platform.h"
#include "report/message_catalogue.h"
#include "report/message_channel.h"
#include "report/monitor.h"
#include "report/report_lines.h"
#include "runtime/channels.h"
#include "runtime/end_sequence.h"
#include "runtime/run_state.h"
#include "runtime/table_file.h"

namespace bocal {

namespace {

// Runs where the exception struck (inside a signal handler on POSIX
// systems): the location line is laid out in a local buffer.
void writeLocation(std::int32_t statement) {
  char text[kLocationLineRoom];
  std::size_t n = layOutLocationLine(statement, text);
  text[n++] = '\n';
  writeMessage(std::string_view(text, n));
}

void onProcessorException(platform::ProcessorException exception) {
  markRunEnding();
  // The screen lines written before the fault come before its report.
  writeHeldScreenLines();
  switch (exception) {
    case platform::ProcessorException::AccessViolation:
      writeMessage(fixedText(FixedText::AccessViolation));
      break;
    case platform::ProcessorException::IllegalInstruction:
      writeMessage(fixedText(FixedText::IllegalInstruction));
      break;
    case platform::ProcessorException::StackOverflow:
      writeMessage(fixedText(FixedText::StackOverflow));
      break;
  }
  if (exception != platform::ProcessorException::StackOverflow) writeLocation(runState().statement);
  writeErrorSummary();
  closeChannels();
  platform::exitNow(platform::kProcessorExceptionStatus);
}

}  // namespace

void startUp() {
  resetRunState();
  RunState& state = runState();
  const platform::StandardStreamsPresent present = platform::takeStandardStreams();
  state.stdinPresent = present.input;
  state.stdoutPresent = present.output;
  connectMessageChannel(present.error);
  resetScreenAndKeyboard();
  resetTableFile();
  startMonitor({.prepareForReport = prepareForReport, .endRun = endRun});
  resetFloatingPoint();
}

void runGuarded(void (*mainSequence)()) {
  platform::installExceptionGuard(onProcessorException);
  mainSequence();
  endRun();
}

}  // namespace bocal
