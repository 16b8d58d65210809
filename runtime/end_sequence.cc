#include "runtime/end_sequence.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "channels/channels.h"
#include "channels/keyboard.h"
#include "channels/message_channel.h"
#include "channels/screen.h"
#include "platform/fp_environment.h"
#include "platform/platform.h"
#include "report/message_catalogue.h"
#include "runtime/monitor.h"

namespace bocal {

namespace {

bool configured = false;  // configureRun has run: the closing prompt is on

// The closing prompt goes to the message channel, or straight to the console
// when that is refused. Returns whether the message channel took it. Shown
// nowhere, the run ends at once with the worst status: a user at a console
// is not left waiting for an Enter nobody asked for.
bool showClosingPrompt() {
  const std::string_view prompt = fixedText(FixedText::ClosingPrompt);
  if (messageChannel().write(prompt)) return true;
  if (!platform::writeToConsole(prompt)) platform::exitNow(static_cast<int>(Level::U));
  return false;
}

class ReportingSink final : public ErrorSink {
 public:
  [[noreturn]] void raise(const ErrorReport& report) override {
    reportError(report);
    // A channel fails only while the main sequence runs, before any report,
    // so reportError has ended the run.
    std::abort();
  }
};

}  // namespace

void configureRun() {
  if (configured) return;
  configured = true;
  // The run's arithmetic rounds each operation once, to a 53-bit
  // significand, and traps nothing. Start-up's reset gives that to the SSE2
  // unit and to the ARM and IBM Z units, but leaves the x87 of every x86
  // processor, 32-bit ones included, at 64-bit precision, where an x87
  // operation would round once to 64 bits and again when stored to a
  // double. The program's own code computes nothing there: the wide value
  // is portable code, and 32-bit x86 builds do their float and double
  // operations in SSE2 registers; the x87 only hands float and double
  // results back from calls (that calling convention's rule) and turns
  // 64-bit integers into doubles: loads and stores, which the precision
  // control does not touch. This word makes any x87 operation that does run (the C
  // library's, the compiler runtime's) follow the program's model too, and
  // it is the word the wide value is checked against
  // (tests/wide_value_x87_check.cc).
  setControlWord(kRunControlWord);
}

void resetEndSequence() noexcept { configured = false; }

void stopRun() { endRun(); }

void reportError(const ErrorReport& report) {
  if (messageChannel().isConsole()) screen().endPendingLine();
  if (writeReport(report)) endRun();
}

ErrorSink& reportingSink() noexcept {
  static ReportingSink sink;
  return sink;
}

void endRun() {
  // The waiting screen lines go out while a refusal can still be reported
  // with its step. After a report nothing waits.
  if (const std::optional<ErrorReport> refused = screen().flush()) reportError(*refused);
  markRunEnding();
  closeChannels();
  if (configured && showClosingPrompt() && messageChannel().isConsole() && keyboard().isConsole()) {
    // An end of input or a refused read here is the run's report if it has
    // none yet, and the end sequence runs again from the top; after a report
    // it is not written again (the same message) or is a failure while
    // reporting, and reportError comes back here, to the exit.
    if (const std::optional<ErrorReport> failed = keyboard().waitForEnter()) reportError(*failed);
  }
  // Every channel writes through its descriptor at once: C streams hold
  // nothing of the run's, so a failure here has nothing left to report, and
  // nothing else needs to run on the way out.
  (void)std::fflush(nullptr);
  platform::exitNow(exitStatus());
}

}  // namespace bocal
