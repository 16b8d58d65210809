// The program's four channels together: what start-up, the end of a run and
// the processor-exception handler do to every one of them.
//
//   unit 0  the message channel, standard error   channels/message_channel.h
//   unit 5  the keyboard, standard input          channels/keyboard.h
//   unit 6  the screen, standard output           channels/screen.h
//   unit 7  the sensitivity table file            channels/table_file.h
#pragma once

#include "platform/platform.h"
#include "report/error_report.h"

namespace bocal {

// Start-up: every channel as at the start of a process, given which standard
// streams the process has; the keyboard, the screen and the table file raise
// their faults through `sink`.
void resetChannels(const platform::StandardStreamsPresent& present, ErrorSink& sink);

// Lets go of what the input channels hold (their lines, and a file keeping a
// long one): after a run in memory, while its platform still answers.
void releaseChannels() noexcept;

// Closes every channel but the message channel: ends a pending screen line
// and closes the table file. Never reports; safe to call more than once, and
// from the processor-exception handler.
void closeChannels();

}  // namespace bocal
