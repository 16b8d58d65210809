#include "app/memory_run.h"

#include "app/program.h"
#include "textio/bindings/read_reals.h"

namespace bocal {

platform::memory::Result runInMemory(const platform::memory::Setup& setup) {
  // The readers of a run that ended hold its line sources (and perhaps a
  // temporary file): they are let go while that run's platform still
  // answers, as the system would close them with the process.
  return platform::memory::run(
      setup, [] { runProgram(); }, forgetReadPositions);
}

}  // namespace bocal
