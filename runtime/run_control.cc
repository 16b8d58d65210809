#include "runtime/run_control.h"

#include "runtime/channels.h"
#include "runtime/error_report.h"
#include "runtime/fp_environment.h"
#include "runtime/platform_io.h"
#include "runtime/report_error.h"
#include "runtime/runtime_state.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <unistd.h>

namespace bocal {

namespace {

constexpr std::string_view kClosingPrompt = "Program Completed\nPress Enter to Continue.\n";

bool configured = false;

// The closing prompt goes to the message channel, or straight to the console
// when that is refused. Returns whether the message channel took it.
bool showClosingPrompt() {
  if (writeMessage(kClosingPrompt)) return true;
  if (!writeToConsole(kClosingPrompt)) std::_Exit(16);
  return false;
}

enum class PromptAnswer { Line, EndOfInput, Refused };

// Reads the user's Enter at the closing prompt. A Ctrl-Z in the line, or the
// end of the input, is an end of input.
PromptAnswer readPromptLine(int& error) {
  bool endOfData = false;
  for (;;) {
    char c = 0;
    std::ptrdiff_t got = readSome(STDIN_FILENO, &c, 1);
    if (got < 0) {
      error = errno;
      return PromptAnswer::Refused;
    }
    if (got == 0) return PromptAnswer::EndOfInput;
    if (c == '\x1a') endOfData = true;
    if (c == '\n') return endOfData ? PromptAnswer::EndOfInput : PromptAnswer::Line;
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
    if (shown && state.stderrPresent && state.stdinPresent && isTerminal(STDERR_FILENO) &&
        isTerminal(STDIN_FILENO)) {
      waitForEnter();
    }
  }
  std::fflush(nullptr);
  std::exit(state.exitStatus);
}

}  // namespace bocal
