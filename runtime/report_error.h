// The error monitor: writes a run-time report on standard error, raises the
// exit status and ends the run.
#pragma once

#include "report/error_report.h"

namespace bocal {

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
