// The error monitor: writes a run-time report on the message channel, raises
// the exit status to the message's level and ends the run. It stands below
// the run frame, which hands it, at start-up, the two things it needs from
// above: getting the screen ready for a report, and the end sequence.
#pragma once

#include <cstdint>

#include "report/error_report.h"

namespace bocal {

struct RunFrame {
  // Makes the screen ready for a report: what it holds goes out first, and a
  // line left open on a console is ended, so that the report starts on a
  // line of its own. It may raise a report of its own instead.
  void (*prepareForReport)() = [] {};
  // The end sequence; it does not return.
  void (*endRun)() = nullptr;
};

// Start-up: a fresh monitor (status 0, nothing reported) that ends the run
// through `frame`.
void startMonitor(RunFrame frame);

// The exit status of the run: the highest level reported so far.
std::int32_t exitStatus();

// Raises the exit status to `status` if it is higher; it is never lowered.
void raiseExitStatus(std::int32_t status);

// The end sequence has begun: a report from now on has no location line.
void markRunEnding();

// Writes the report and ends the run through the end sequence. It returns
// only when the same message was already reported, or for a failure while
// reporting (an error during the end sequence after another report).
void reportError(const ErrorReport& report);

// reportError, and the end of the run even in the cases where it returns.
[[noreturn]] void raiseError(const ErrorReport& report);

// The sink that readers and writers of the program use: raiseError.
ErrorSink& reportingSink();

// The error summary written after a processor exception.
void writeErrorSummary();

}  // namespace bocal
