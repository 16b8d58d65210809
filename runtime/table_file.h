// Connection and opening of the sensitivity table file (channel 7).
#pragma once

#include <cstdint>
#include <string_view>

namespace bocal {

inline constexpr std::string_view kTableFileName = "quenvartis.dat";

// Statement 25: connects channel 7 to `name` in the working directory and
// creates the file empty when it is missing. Failure to create it is reported
// (message 22, system call "open") at `statement`.
void connectTableFile(std::int32_t channel, std::string_view name, std::int32_t statement);

// First read of channel 7: opens the connected file (read-write, falling back
// to read-only) and returns its descriptor. A directory is message 72, a
// refusal message 22 (system call "open"), both at `statement`.
int openTableFile(std::int32_t statement);

// Closes the table file if it is open; the file stays on disk.
void closeTableFile();

}  // namespace bocal
