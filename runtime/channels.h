// The channel table: 0 messages (standard error), 5 keyboard (standard
// input), 6 screen (standard output), 7 the table file.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace bocal {

inline constexpr int kKeyboardChannel = 5;
inline constexpr int kScreenChannel = 6;
inline constexpr int kTableChannel = 7;

// Channel 6 as the line writer sees it before it writes a line.
struct ScreenState {
  bool console = false;      // standard output is a terminal: console line variant
  bool linePending = false;  // LinePending: the last screen line has not been ended yet
};

// Channel 6, created (and its console test made) on first use. LinePending
// lives here and is set and cleared only by writeScreenLine and endScreenLine.
ScreenState screenState();

// Writes the bytes of one screen line to standard output in full, at once;
// they already hold the line end of a pending line before it. Afterwards this
// line is the pending one. A refused write (or an absent standard output) is
// reported for channel 6 at `statement`, which ends the run.
void writeScreenLine(std::string_view bytes, std::int32_t statement);

// Writes the line end of a pending screen line (CR LF) and clears
// `LinePending`; nothing when no line is pending.
void endScreenLine();

// Channel 5: standard input, created on first use.
platform::Handle keyboardHandle();

// Closes every channel but the message channel (end sequence, step 2): ends a
// pending screen line and closes the table file. Safe to call more than once.
void closeChannels();

}  // namespace bocal

namespace bocal {

// Channel 0, the message channel: whether standard error is a console.
bool messageChannelIsConsole();

// Writes `bytes` on the message channel. Returns false when the write is
// refused or standard error was closed at start-up.
bool writeMessage(std::string_view bytes);

// Writes one record (the text and a line end) on the message channel.
bool writeMessageRecord(std::string_view text);

// Copies bytes [offset, offset + size) of the file `from` to the message
// channel inside the system, as far as it can; returns how many were copied.
// Fewer than `size` (down to 0) leaves the rest to writeMessage, which also
// meets any refusal again and reports it as its own.
std::uint64_t copyToMessage(platform::Handle from, std::uint64_t offset, std::uint64_t size);

}  // namespace bocal
