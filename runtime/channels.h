// The screen (channel 6, standard output) and the keyboard (channel 5,
// standard input). Each is created, and its console test made, on first use.
#pragma once

#include <string_view>

#include "platform/platform.h"
#include "runtime/channel_numbers.h"

namespace bocal {

// Channel 6 as the line writer sees it before it writes a line.
struct ScreenState {
  bool console = false;      // standard output is a terminal: console line variant
  bool linePending = false;  // LinePending: the last screen line has not been ended yet
};

// LinePending lives here and is set and cleared only by writeScreenLine and
// endScreenLine.
ScreenState screenState();

// Writes the bytes of one screen line to standard output in full, at once;
// they already hold the line end of a pending line before it. Afterwards this
// line is the pending one. A refused write (or an absent standard output) is
// reported for channel 6 at the statement being executed, which ends the run.
void writeScreenLine(std::string_view bytes);

// Writes the line end of a pending screen line (CR LF) and clears
// LinePending; nothing when no line is pending. A refusal is not reported:
// this runs only on the way out of the run.
void endScreenLine();

// Channel 5: standard input.
platform::Handle keyboardHandle();

// Forgets both channels (start-up).
void resetScreenAndKeyboard();

}  // namespace bocal
