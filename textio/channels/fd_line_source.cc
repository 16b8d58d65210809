#include "textio/channels/fd_line_source.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "runtime/platform_io.h"

namespace bocal {

DescriptorLineSource::DescriptorLineSource(Opener opener, std::int32_t channel, ErrorSink& sink,
                                           std::size_t pieceSize)
    : LineSource(pieceSize), opener_(std::move(opener)), channel_(channel), sink_(sink) {}

std::size_t DescriptorLineSource::supply(char* buffer, std::size_t size) {
  // The table file is opened at its first read, not when it is connected.
  if (fd_ < 0) fd_ = opener_(statement());
  const std::ptrdiff_t count = readSome(fd_, buffer, size);
  if (count < 0) {
    const int error = errno;
    ErrorReport report;
    report.message = Message::IoError;
    report.channel = channel_;
    report.statement = statement();
    report.insert = systemCallInsert("read", error);
    sink_.raise(report);
    std::abort();  // a sink ends the run and never comes back
  }
  return static_cast<std::size_t>(count);
}

}  // namespace bocal
