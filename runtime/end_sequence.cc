#include "runtime/end_sequence.h"

#include <cstdio>
#include <string_view>

#include "platform/fp_environment.h"
#include "platform/platform.h"
#include "report/error_report.h"
#include "report/io_error_insert.h"
#include "report/message_catalogue.h"
#include "report/message_channel.h"
#include "report/monitor.h"
#include "runtime/channels.h"
#include "runtime/run_state.h"
#include "runtime/table_file.h"
#include "textio/end_of_data.h"

namespace bocal {

namespace {

// The closing prompt goes to the message channel, or straight to the console
// when that is refused. Returns whether the message channel took it. Shown
// nowhere, the run ends at once with the worst status: a user at a console
// is not left waiting for an Enter nobody asked for.
bool showClosingPrompt() {
  const std::string_view prompt = fixedText(FixedText::ClosingPrompt);
  if (writeMessage(prompt)) return true;
  if (!platform::writeToConsole(prompt)) platform::exitNow(static_cast<int>(Level::U));
  return false;
}

enum class PromptAnswer { Line, EndOfInput, Refused };

// Reads the user's Enter at the closing prompt. A Ctrl-Z in the line, or the
// end of the input, is an end of input. The line is read in as few reads as
// the console allows: a Windows console then takes the whole line, Ctrl-Z
// and Enter included, with the read that ends the input.
PromptAnswer readPromptLine(int& error) {
  const platform::Handle keyboard = platform::standardStream(platform::StandardStream::Input);
  bool endOfData = false;
  for (;;) {
    char buffer[256];
    const platform::Transfer got = platform::readSome(keyboard, buffer, sizeof buffer);
    if (got.error != 0) {
      error = got.error;
      return PromptAnswer::Refused;
    }
    if (got.count == 0) return PromptAnswer::EndOfInput;
    for (std::size_t i = 0; i < got.count; ++i) {
      if (buffer[i] == kEndOfDataByte) endOfData = true;
      if (buffer[i] == '\n') return endOfData ? PromptAnswer::EndOfInput : PromptAnswer::Line;
    }
  }
}

void waitForEnter() {
  int error = 0;
  const PromptAnswer answer = readPromptLine(error);
  if (answer == PromptAnswer::Line) return;
  const std::int32_t statement = runState().statement;
  reportError(
      answer == PromptAnswer::EndOfInput
          ? ErrorReport::of(Message::EndOfFile, kKeyboardChannel, statement)
          : ErrorReport::ioError(kKeyboardChannel, statement, systemCallInsert("read", error)));
}

bool bothConsoles(const RunState& state) {
  return messageChannelIsConsole() && state.stdinPresent &&
         platform::isConsole(platform::standardStream(platform::StandardStream::Input));
}

}  // namespace

void configureRun() {
  RunState& state = runState();
  if (state.configured) return;
  state.configured = true;
  setControlWord(kRunControlWord);
}

void prepareForReport() {
  flushScreen();
  if (messageChannelIsConsole() && screenState().console) endScreenLine();
}

void closeChannels() {
  // Also reached from the processor-exception handler: only plain writes and
  // closes here.
  endScreenLine();
  closeTableFile();
}

void stopRun() { endRun(); }

void endRun() {
  const RunState& state = runState();
  // Held screen lines go out while a refusal can still be reported with its
  // statement; a report of it comes back here with nothing held.
  flushScreen();
  markRunEnding();
  if (state.channelsInUse) closeChannels();
  if (state.configured && showClosingPrompt() && bothConsoles(state)) waitForEnter();
  // Every channel writes through its descriptor at once: C streams hold
  // nothing of the run's, so a failure here has nothing left to report, and
  // nothing else needs to run on the way out.
  (void)std::fflush(nullptr);
  platform::exitNow(exitStatus());
}

}  // namespace bocal
