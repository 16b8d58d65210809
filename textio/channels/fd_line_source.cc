#include "textio/channels/fd_line_source.h"

#include <cstdlib>
#include <utility>

#include "runtime/io_error_insert.h"

namespace bocal {

DescriptorLineSource::DescriptorLineSource(Opener opener, std::int32_t channel, ErrorSink& sink,
                                           std::size_t pieceSize)
    : LineSource(pieceSize), opener_(std::move(opener)), channel_(channel), sink_(sink) {}

std::size_t DescriptorLineSource::supply(char* buffer, std::size_t size) {
  // The table file is opened at its first read, not when it is connected.
  if (!opened_) {
    stream_ = opener_(statement());
    opened_ = true;
  }
  const platform::Transfer got = platform::readSome(stream_, buffer, size);
  if (got.error != 0) {
    ErrorReport report;
    report.message = Message::IoError;
    report.channel = channel_;
    report.statement = statement();
    report.insert = systemCallInsert("read", got.error);
    sink_.raise(report);
    std::abort();  // a sink ends the run and never comes back
  }
  return got.count;
}

}  // namespace bocal
