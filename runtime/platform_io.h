// Thin layer over the descriptors of this platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bocal {

// Writes all of `bytes` to `fd`, retrying interrupted and partial writes.
// Returns 0, or the errno of the refusal.
int writeAll(int fd, std::string_view bytes);

// Reads up to `size` bytes; retries interrupted reads. Returns the count (0 at
// end of input) or -1 with errno set.
std::ptrdiff_t readSome(int fd, char* buffer, std::size_t size);

bool isTerminal(int fd);

// Writes `bytes` straight on the console (the controlling terminal), for
// texts that must be shown when the message channel cannot take them.
// Returns false when there is no console or it refuses the write.
bool writeToConsole(std::string_view bytes);

// The insert of Message::IoError for a refused system call:
// system call=NAME, errno=N, system message="text in lower case"
std::string systemCallInsert(std::string_view call, int error);

// The insert of Message::IoError for a refused stream function: c library=NAME
std::string cLibraryInsert(std::string_view function);

}  // namespace bocal
