#include "channels/stream_line_source.h"

#include <utility>

#include "report/io_error_insert.h"
#include "report/kept_bytes.h"

namespace bocal {

StreamLineSource::StreamLineSource(Opener opener, std::int32_t channel, ErrorSink& sink,
                                   std::size_t pieceSize, std::size_t keptInMemory)
    : LineSource(pieceSize),
      opener_(std::move(opener)),
      channel_(channel),
      sink_(sink),
      kept_(keptInMemory) {}

std::size_t StreamLineSource::supply(char* buffer, std::size_t size) {
  // The table file is opened at its first read, not when it is connected.
  if (!opened_) {
    stream_ = opener_();
    opened_ = true;
    fileStart_ = platform::positionOfFile(stream_);
    if (fileStart_ < 0) platform::enlargePipe(stream_);
  }
  const platform::Transfer got = platform::readSome(stream_, buffer, size);
  if (got.error != 0) {
    raiseReport(sink_, ErrorReport::ioError(channel_, systemCallInsert("read", got.error)));
  }
  return got.count;
}

// A line may start before the channel is opened (the first one does); the
// keeper then learns where, and is simply not used for a positionable file.
void StreamLineSource::lineStarts(std::uint64_t offset) { kept_.restart(offset); }

void StreamLineSource::linePasses(std::string_view bytes) {
  if (fileStart_ < 0) kept_.keep(bytes);
}

std::size_t StreamLineSource::readAgain(std::uint64_t offset, char* buffer, std::size_t size) {
  if (fileStart_ < 0) return kept_.readAgain(offset, buffer, size);
  std::size_t given = 0;
  while (given < size) {
    const platform::Transfer got =
        platform::readAt(stream_, buffer + given, size - given,
                         static_cast<std::uint64_t>(fileStart_) + offset + given);
    // The file has shrunk, or refuses: the line is known up to here.
    if (got.error != 0 || got.count == 0) break;
    given += got.count;
  }
  return given;
}

std::uint64_t StreamLineSource::offerAgain(std::uint64_t offset, std::uint64_t size,
                                           PieceSink& sink) {
  if (fileStart_ < 0) return kept_.offerAgain(offset, size, sink);
  return sink.takeKept(KeptBytes{stream_, static_cast<std::uint64_t>(fileStart_) + offset, size});
}

}  // namespace bocal
