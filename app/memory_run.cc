#include "app/memory_run.h"

#include "app/program.h"
#include "channels/channels.h"

namespace bocal {

platform::memory::Result runInMemory(const platform::memory::Setup& setup) {
  // The input channels of a run that ended hold its line sources (and
  // perhaps a temporary file): they are let go while that run's platform
  // still answers, as the system would close them with the process.
  return platform::memory::run(
      setup, [] { runProgram(); }, releaseChannels);
}

}  // namespace bocal
