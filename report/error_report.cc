#include "report/error_report.h"

#include <cstdlib>

namespace bocal {

void raiseReport(ErrorSink& sink, const ErrorReport& report) {
  sink.raise(report);
  // A sink ends the run and never comes back; the abort says so to the
  // compiler, which does not trust [[noreturn]] through a virtual call.
  std::abort();
}

}  // namespace bocal
