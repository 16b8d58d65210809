// Connection and opening of the sensitivity table file (channel 7).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace bocal {

inline constexpr std::string_view kTableFileName = "quenvartis.dat";

// The step of the main sequence at `statement`: connects `channel` to `name`
// in the working directory and creates the file empty when it is missing.
// Failure to create it is reported (Message::IoError, system call "open").
void connectTableFile(std::int32_t channel, std::string_view name, std::int32_t statement);

// First read of the channel: opens the connected file for reading only and
// returns it. The program never writes the table, and a read-write open with
// a fallback to reading only would succeed and fail in the same cases:
// writing is never allowed where reading is refused, and where writing is
// refused the fallback opens for reading, so the user sees the same table
// read or the same report (with the same error). A directory is
// Message::Directory, a refusal Message::IoError (system call "open"), both
// at the statement being executed.
platform::Handle openTableFile();

// Closes the table file if it is open; the file stays on disk.
void closeTableFile();

// Forgets the connection (start-up).
void resetTableFile();

}  // namespace bocal
