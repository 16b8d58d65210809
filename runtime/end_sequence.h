// How a run ends: configuration of the run, the normal stop, the error
// monitor's entry and the end sequence.
#pragma once

#include "report/error_report.h"

namespace bocal {

// The main sequence's first act: loads the run's x87 control word (53-bit
// precision, round to nearest, every exception masked; nothing where there
// is no x87) and turns the closing prompt on. Only the first call has an
// effect.
void configureRun();

// The normal stop: writes nothing, runs the end sequence.
[[noreturn]] void stopRun();

// The end sequence: writes what the screen still has waiting (a refusal of
// it is reported), closes the channels, shows the closing prompt if it is on,
// waits for Enter when standard input and standard error are both consoles,
// and exits with the exit status.
[[noreturn]] void endRun();

// The error monitor's entry: every failure the program detects is handed
// here. Ends a pending screen line when the message channel is a console, has the
// monitor write the report (runtime/monitor.h) and calls the end sequence. The
// screen has nothing waiting by then: every operation that can fail sends
// the waiting lines first. It returns only where the monitor writes no
// report: the same message a second time, or a failure while reporting.
// Both can only come from the closing prompt's read, after the run's report,
// and the end sequence then goes on to the exit.
void reportError(const ErrorReport& report);

// Where the channels raise their faults: reportError, and the end of the run.
ErrorSink& reportingSink() noexcept;

// Start-up: the run not configured, the closing prompt off.
void resetEndSequence() noexcept;

}  // namespace bocal
