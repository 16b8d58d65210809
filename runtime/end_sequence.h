// How a run ends: the normal stop, and a run-time report.
#pragma once

#include "report/error_report.h"

namespace bocal {

// The main sequence's first act: from now on the end of the run shows the
// closing prompt.
void armClosingPrompt() noexcept;

// The end sequence, for the normal stop and after a report: writes what the
// screen still has waiting (a refusal of it is the run's report), closes the
// channels, shows the closing prompt if it is armed, waits for Enter when
// standard input and standard error are both consoles, and exits with the
// exit status.
[[noreturn]] void endRun();

// Where the channels raise their faults: the screen is made ready (a pending
// console line is ended), the monitor writes the report, and the run ends.
ErrorSink& endingSink() noexcept;

// Start-up: the closing prompt not armed.
void resetEndSequence() noexcept;

}  // namespace bocal
