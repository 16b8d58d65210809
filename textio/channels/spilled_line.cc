#include "textio/channels/spilled_line.h"

#include <algorithm>
#include <cstring>

namespace bocal {

SpilledLine::~SpilledLine() { platform::close(file_); }

void SpilledLine::restart(std::uint64_t offset) {
  lineBegin_ = offset;
  head_.clear();
  // The file holds the last line that needed it: it goes, and its room with
  // it. Room may have come back too since a line could not be kept.
  if (file_ != platform::Handle::None) {
    platform::close(file_);
    file_ = platform::Handle::None;
  }
  spilled_ = 0;
  stopped_ = false;
}

void SpilledLine::keep(std::string_view bytes) {
  if (stopped_) return;
  const std::size_t room = inMemory_ - std::min(inMemory_, head_.size());
  const std::size_t inHead = std::min(room, bytes.size());
  head_.append(bytes.substr(0, inHead));
  bytes.remove_prefix(inHead);
  if (bytes.empty()) return;
  if (file_ == platform::Handle::None) file_ = platform::openTemporaryFile().handle;
  // A refused write may have left part of these bytes in the file; only what
  // was written before them counts.
  if (file_ == platform::Handle::None || platform::writeAll(file_, bytes) != 0) {
    stopped_ = true;
    return;
  }
  spilled_ += bytes.size();
}

std::size_t SpilledLine::readAgain(std::uint64_t offset, char* buffer, std::size_t size) {
  if (offset < lineBegin_) return 0;
  std::uint64_t at = offset - lineBegin_;  // within the line
  std::size_t given = 0;
  if (at < head_.size()) {
    given = static_cast<std::size_t>(std::min<std::uint64_t>(size, head_.size() - at));
    std::memcpy(buffer, head_.data() + at, given);
    at += given;
  }
  while (given < size && at >= head_.size() && at - head_.size() < spilled_) {
    const std::uint64_t inFile = at - head_.size();
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(size - given, spilled_ - inFile));
    const platform::Transfer got = platform::readAt(file_, buffer + given, want, inFile);
    if (got.error != 0 || got.count == 0) break;
    given += got.count;
    at += got.count;
  }
  return given;
}

std::uint64_t SpilledLine::offerAgain(std::uint64_t offset, std::uint64_t size, PieceSink& sink) {
  if (offset < lineBegin_ + head_.size()) return 0;
  const std::uint64_t inFile = offset - lineBegin_ - head_.size();
  if (inFile >= spilled_) return 0;
  return sink.takeStored(file_, inFile, std::min(size, spilled_ - inFile));
}

}  // namespace bocal
