// The error monitor: writes the run's report on the message channel and keeps
// the exit status. It writes and returns: its entry, reportError, stands
// beside it with the end sequence (runtime/end_sequence.h), which ends the
// run after the report. The report's lines are laid out by report/, which
// writes nothing itself.
#pragma once

#include <cstdint>

#include "report/error_report.h"

namespace bocal {

// Start-up: a fresh monitor, status 0, nothing written.
void startMonitor() noexcept;

// The exit status of the run: the highest level written so far.
std::int32_t exitStatus() noexcept;

// The end sequence has begun: a report from now on has no location line.
void markRunEnding() noexcept;

// How the run stands, for a host that drives the program and must not read
// its texts to know it: whether the end sequence has begun, and what the
// run's report says.
bool runEnding() noexcept;

struct ReportFacts {
  std::int32_t number = 0;      // its catalogue number; 0 while there is none
  std::int32_t channel = 0;     // the unit it names
  std::int32_t statement = 0;   // the step its location line names
  std::int32_t character = -1;  // an invalid character's byte, else -1
};
ReportFacts reportFacts() noexcept;

// Writes `report` on the message channel, with the location line of its step
// (the one it carries, or else the step being executed) while the run is not
// ending, and raises the exit status to its message's level; returns true. A
// run has one report. A second one can only come from the end sequence after
// the first, at the closing prompt, and is not written as a report (false):
// the same message again (an end of input met twice) is not written at all,
// and another one is a failure while reporting, one line on the console and
// the worst status.
bool writeReport(const ErrorReport& report);

// The error summary written after a processor exception.
void writeErrorSummary();

}  // namespace bocal
