// Configuration of the run, the normal stop and the end sequence.
#pragma once

namespace bocal {

// First act of the main sequence: the floating-point environment (53-bit
// precision, round to nearest, every exception masked) and the closing
// prompt. Only the first call has an effect.
void configureRun();

// Before a report: the screen lines held so far go out (a refusal among them
// is reported instead), and when both standard output and standard error
// are consoles a pending screen line is ended, so that the report starts on
// a line of its own.
void prepareForReport();

// Closes every channel but the message channel: ends a pending screen line
// and closes the table file. Safe to call more than once, and from the
// processor-exception handler.
void closeChannels();

// The normal stop: writes nothing, runs the end sequence.
[[noreturn]] void stopRun();

// The end sequence: closes the channels, shows the closing prompt, waits for
// Enter on a console, exits with the exit status.
[[noreturn]] void endRun();

}  // namespace bocal
