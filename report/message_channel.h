// Channel 0, the message channel: standard error, where reports, the error
// summary and the closing prompt are written.
#pragma once

#include <cstdint>
#include <string_view>

#include "report/stored_bytes.h"

namespace bocal {

// Start-up: whether standard error was given to the process. An absent one
// takes no write: every write is refused.
void connectMessageChannel(bool present);

// Whether standard error is a console (tested on first use).
bool messageChannelIsConsole();

// Writes `bytes` on the channel. False when the write is refused or
// standard error was absent at start-up.
bool writeMessage(std::string_view bytes);

// Writes one line: the text and a line end.
bool writeMessageLine(std::string_view text);

// Has the system copy `stored` to the channel, as far as it can; returns how
// many bytes were copied. Fewer (down to 0) leaves the rest to writeMessage,
// which also meets any refusal again and reports it as its own.
std::uint64_t copyToMessage(const StoredBytes& stored);

}  // namespace bocal
