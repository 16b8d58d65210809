#include "runtime/start_up.h"

#include <cstdint>
#include <string_view>

#include "channels/channels.h"
#include "channels/message_channel.h"
#include "channels/screen.h"
#include "platform/fp_environment.h"
#include "platform/platform.h"
#include "report/message_catalogue.h"
#include "report/report_lines.h"
#include "report/statement.h"
#include "runtime/end_sequence.h"
#include "runtime/monitor.h"

namespace bocal {

namespace {

// Runs where the exception struck (inside a signal handler on POSIX
// systems): the location line is laid out in a local buffer.
void writeLocation(std::int32_t statement) {
  char text[kLocationLineRoom];
  std::size_t n = layOutLocationLine(statement, text);
  text[n++] = '\n';
  messageChannel().write(std::string_view(text, n));
}

void onProcessorException(platform::ProcessorException exception) {
  markRunEnding();
  // The screen lines written before the fault come before its report.
  screen().writeWaitingLines();
  switch (exception) {
    case platform::ProcessorException::AccessViolation:
      messageChannel().write(fixedText(FixedText::AccessViolation));
      break;
    case platform::ProcessorException::IllegalInstruction:
      messageChannel().write(fixedText(FixedText::IllegalInstruction));
      break;
    case platform::ProcessorException::StackOverflow:
      messageChannel().write(fixedText(FixedText::StackOverflow));
      break;
  }
  if (exception != platform::ProcessorException::StackOverflow) writeLocation(currentStatement());
  writeErrorSummary();
  closeChannels();
  platform::exitNow(platform::kProcessorExceptionStatus);
}

}  // namespace

void startUp() {
  enterStatement(0);
  resetChannels(platform::takeStandardStreams(), reportingSink());
  resetEndSequence();
  startMonitor();
  resetFloatingPoint();
}

void runGuarded(void (*mainSequence)()) {
  platform::installExceptionGuard(onProcessorException);
  mainSequence();
  endRun();
}

}  // namespace bocal
