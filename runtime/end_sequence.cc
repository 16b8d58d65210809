#include "runtime/end_sequence.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "channels/channels.h"
#include "channels/keyboard.h"
#include "channels/screen.h"
#include "platform/platform.h"
#include "report/message_catalogue.h"
#include "report/message_channel.h"
#include "report/monitor.h"

namespace bocal {

namespace {

bool promptArmed = false;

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

// A report on a line of its own. Nothing waits on the screen by now: every
// operation that can raise sends the waiting lines first.
bool writeReportOnItsOwnLine(const ErrorReport& report) {
  screen().endLineBeforeReport();
  return writeReport(report);
}

class EndingSink final : public ErrorSink {
 public:
  [[noreturn]] void raise(const ErrorReport& report) override {
    writeReportOnItsOwnLine(report);
    endRun();
  }
};

}  // namespace

void armClosingPrompt() noexcept { promptArmed = true; }

void resetEndSequence() noexcept { promptArmed = false; }

ErrorSink& endingSink() noexcept {
  static EndingSink sink;
  return sink;
}

void endRun() {
  // The waiting screen lines go out while a refusal can still be reported
  // with its step. After a report nothing waits.
  if (const std::optional<ErrorReport> refused = screen().flush()) {
    writeReportOnItsOwnLine(*refused);
  }
  markRunEnding();
  closeChannels();
  // The user answers the prompt with Enter when standard input and standard
  // error are both consoles. An end of input or a refused read there is the
  // run's report if it has none yet, and the prompt is shown again; after a
  // report it is not written again (the same message) or is a failure while
  // reporting, and the run ends.
  while (promptArmed && showClosingPrompt() && messageChannel().isConsole() &&
         keyboard().isConsole()) {
    const std::optional<ErrorReport> failed = keyboard().waitForEnter();
    if (!failed || !writeReportOnItsOwnLine(*failed)) break;
  }
  // Every channel writes through its descriptor at once: C streams hold
  // nothing of the run's, so a failure here has nothing left to report, and
  // nothing else needs to run on the way out.
  (void)std::fflush(nullptr);
  platform::exitNow(exitStatus());
}

}  // namespace bocal
