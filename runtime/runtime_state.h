// The one record of run state, shared by the frame, the error monitor and the
// screen channel.
#pragma once

#include <cstdint>

namespace bocal {

struct RuntimeState {
  std::int32_t exitStatus = 0;  // only ever raised
  bool terminating = false;     // the end sequence has begun
  bool closingPrompt = false;   // set by configureRun
  bool stdinPresent = true;     // measured at start-up
  bool stdoutPresent = true;
  bool stderrPresent = true;
  bool channelsInUse = false;  // a channel has been created
  std::int32_t statement = 0;  // statement being executed, for the processor-exception report
};

RuntimeState& runtimeState();

// Raise the exit status to `status` if it is higher; it is never lowered.
void raiseExitStatus(std::int32_t status);

// Note the statement the main sequence is executing.
inline void enterStatement(std::int32_t statement) { runtimeState().statement = statement; }

}  // namespace bocal
