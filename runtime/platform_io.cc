/*
 * Wraps POSIX descriptor calls so that a signal does not surface as a failed read or write, and
 * builds the inserts that describe refused calls. Console output opens the controlling terminal
 * afresh and shares the write loop.
 */
#include "runtime/platform_io.h"

#include "runtime/report_lines.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace bocal {

int writeAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      // Interrupted before any byte was taken: data and left are unchanged, so the same range is
      // retried.
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;  // a device that accepts nothing would loop forever
    // If a 10-byte request takes 4, the next pass starts at byte 4 with 6 left.
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return 0;
}

std::ptrdiff_t readSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t got = ::read(fd, buffer, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

bool isTerminal(int fd) { return ::isatty(fd) == 1; }

bool writeToConsole(std::string_view bytes) {
  // O_NOCTTY keeps this open from giving the process a controlling terminal.
  int console = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (console < 0) return false;
  const bool written = writeAll(console, bytes) == 0;
  ::close(console);
  return written;
}

std::string systemCallInsert(std::string_view call, int error) {
  // The platform's text for the error number, without a line end and in
  // lower case, as the report shows it.
  std::string text = lowerCase(std::strerror(error));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  std::string insert = "system call=";
  insert += call;
  insert += ", errno=";
  insert += std::to_string(error);
  insert += ", system message=\"";
  insert += text;
  insert += '"';
  return insert;
}

std::string cLibraryInsert(std::string_view function) {
  std::string insert = "c library=";
  insert += function;
  return insert;
}

}  // namespace bocal
