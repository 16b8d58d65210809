// The run state shared by the frame, the channels and the table file: which
// standard streams the process was given, whether a channel has been
// created, and the statement being executed.
#pragma once

#include <cstdint>

namespace bocal {

// Whether standard error was given is the message channel's to know
// (report/message_channel.h).
struct RunState {
  bool stdinPresent = true;  // measured at start-up
  bool stdoutPresent = true;
  bool configured = false;     // configureRun has run: the closing prompt is shown
  bool channelsInUse = false;  // a channel has been created
  // The step of the main sequence being executed: named by the location
  // line of a report raised below the main sequence's own calls, and by a
  // processor-exception report.
  std::int32_t statement = 0;
};

RunState& runState();

// Back to the state of a process that has just started (start-up).
void resetRunState();

// Notes the statement the main sequence is executing.
inline void enterStatement(std::int32_t statement) { runState().statement = statement; }

}  // namespace bocal
