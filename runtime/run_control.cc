#include "runtime/run_control.h"

#include "runtime/channels.h"
#include "report/error_report.h"
#include "platform/fp_environment.h"
#include "report/io_error_insert.h"
#include "platform/platform.h"
#include "runtime/report_error.h"
#include "runtime/runtime_state.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace bocal {

namespace {

constexpr std::string_view kClosingPrompt = "Program Completed\nPress Enter to Continue.\n";

bool configured = false;

// The closing prompt goes to the message channel, or straight to the console
// when that is refused. Returns whether the message channel took it.
bool showClosingPrompt() {
  if (writeMessage(kClosingPrompt)) return true;
  if (!platform::writeToConsole(kClosingPrompt)) platform::exitNow(16);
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
      if (buffer[i] == '\x1a') endOfData = true;
      if (buffer[i] == '\n') return endOfData ? PromptAnswer::EndOfInput : PromptAnswer::Line;
    }
  }
}

void waitForEnter() {
  int error = 0;
  const PromptAnswer answer = readPromptLine(error);
  if (answer == PromptAnswer::Line) return;
  ErrorReport report;
  report.channel = kKeyboardChannel;
  report.statement = runtimeState().statement;
  if (answer == PromptAnswer::EndOfInput) {
    report.message = Message::EndOfFile;
  } else {
    report.message = Message::IoError;
    report.insert = systemCallInsert("read", error);
  }
  reportError(report);
}

}  // namespace

void configureRun() {
  if (configured) return;
  configured = true;
  setControlWord(kRunControlWord);
  runtimeState().closingPrompt = true;
}

void endPendingLine() {
  if (screenState().console) endScreenLine();
}

void stopRun() { endRun(); }

void endRun() {
  RuntimeState& state = runtimeState();
  state.terminating = true;
  if (state.channelsInUse) closeChannels();
  if (state.closingPrompt) {
    const bool shown = showClosingPrompt();
    if (shown && state.stderrPresent && state.stdinPresent &&
        platform::isConsole(platform::standardStream(platform::StandardStream::Error)) &&
        platform::isConsole(platform::standardStream(platform::StandardStream::Input))) {
      waitForEnter();
    }
  }
  // Every channel writes through its descriptor at once: C streams hold
  // nothing of the run's, so a failure here has nothing left to report.
  (void)std::fflush(nullptr);
  std::exit(state.exitStatus);
}

}  // namespace bocal
