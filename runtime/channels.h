// The screen (channel 6, standard output) and the keyboard (channel 5,
// standard input). Each is created, and its console test made, on first use.
//
// Screen lines wait in the program and go out in one write when it is about
// to wait for the keyboard, to write on the message channel, or to end
// (flushScreen): the order in which the user sees screen and messages stays
// that of the statements, on a console, a pipe or a file, and a prompt is on
// the screen before the program waits for its answer.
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

// Takes the bytes of one screen line, for the statement being executed; they
// already hold the line end of a pending line before it. Afterwards this
// line is the pending one.
void writeScreenLine(std::string_view bytes);

// Writes the screen lines taken so far to standard output. A refused write
// (or an absent standard output) is reported for channel 6 at the statement
// of the first line not written whole, as if the lines after it had not been
// written at all; the report ends the run.
void flushScreen();

// Writes the screen lines taken so far, without a report of a refusal: for
// the processor-exception handler, before its report.
void writeHeldScreenLines();

// Writes the lines taken so far and the line end of a pending screen line
// (CR LF), and clears LinePending. A refusal is not reported: this runs only
// on the way out of the run, and from the processor-exception handler.
void endScreenLine();

// Channel 5: standard input.
platform::Handle keyboardHandle();

// Forgets both channels (start-up).
void resetScreenAndKeyboard();

}  // namespace bocal
