#include "channels/kept_line.h"

#include <algorithm>
#include <cstring>

#include "report/kept_bytes.h"
#include "textio/byte_search.h"

namespace bocal {

namespace {

// Where the blanks at the end of [p, e) begin (e when it ends otherwise).
// Searched from the end block by block, since a piece may end in a long run.
const char* trailingBlanks(const char* p, const char* e) {
  const char* lastOther = findLastNoneOf<' '>(p, e);
  return lastOther == e ? p : lastOther + 1;
}

}  // namespace

KeptLine::~KeptLine() { platform::close(file_); }

void KeptLine::restart(std::uint64_t offset) {
  lineBegin_ = offset;
  head_.clear();
  // The file holds the last line that needed it: it goes, and its room with
  // it. Room may have come back too since a line could not be kept.
  if (file_ != platform::Handle::None) {
    platform::close(file_);
    file_ = platform::Handle::None;
  }
  rest_ = 0;
  inFile_ = 0;
  runs_.clear();
  stopped_ = false;
}

void KeptLine::keep(std::string_view bytes) {
  if (stopped_) return;
  const std::size_t room = inMemory_ - std::min(inMemory_, head_.size());
  const std::size_t inHead = std::min(room, bytes.size());
  head_.append(bytes.substr(0, inHead));
  bytes.remove_prefix(inHead);
  while (!bytes.empty()) {
    // Blanks that go on a run just kept, or that are a run of their own.
    const char* first = bytes.data();
    const std::size_t leading =
        static_cast<std::size_t>(findNoneOf<' '>(first, first + bytes.size()) - first);
    const bool runGoesOn = !runs_.empty() && runs_.back().at + runs_.back().length == rest_;
    if (leading != 0 &&
        (runGoesOn || (leading >= limits_.shortestRun && runs_.size() < limits_.mostRuns))) {
      keepBlanks(leading);
      bytes.remove_prefix(leading);
      continue;
    }
    // The bytes up to a run of blanks at their end, which the next bytes may
    // carry on; a shorter run is kept in the file with the rest.
    std::size_t literal = bytes.size();
    const std::size_t trailing = static_cast<std::size_t>(
        first + bytes.size() - trailingBlanks(first + leading, first + bytes.size()));
    if (trailing >= limits_.shortestRun && trailing < bytes.size() &&
        runs_.size() < limits_.mostRuns)
      literal -= trailing;
    if (!keepInFile(bytes.substr(0, literal))) return;
    bytes.remove_prefix(literal);
  }
}

void KeptLine::keepBlanks(std::uint64_t count) {
  if (!runs_.empty() && runs_.back().at + runs_.back().length == rest_) {
    runs_.back().length += count;
  } else {
    runs_.push_back({rest_, count, rest_ - inFile_});
  }
  rest_ += count;
}

bool KeptLine::keepInFile(std::string_view bytes) {
  if (file_ == platform::Handle::None) file_ = platform::openTemporaryFile().handle;
  // A refused write may have left part of these bytes in the file; only what
  // was written before them counts.
  if (file_ == platform::Handle::None || platform::writeAll(file_, bytes) != 0) {
    stopped_ = true;
    return false;
  }
  rest_ += bytes.size();
  inFile_ += bytes.size();
  return true;
}

KeptLine::Place KeptLine::placeOf(std::uint64_t at) const {
  // The first run that begins after `at`; the one before it may hold `at`.
  const auto next = std::upper_bound(runs_.begin(), runs_.end(), at,
                                     [](std::uint64_t x, const BlankRun& r) { return x < r.at; });
  Place place;
  place.end = next == runs_.end() ? rest_ : next->at;
  std::uint64_t blanksBefore = 0;
  if (next != runs_.begin()) {
    const BlankRun& before = *(next - 1);
    if (at < before.at + before.length) {
      place.run = &before;
      place.end = before.at + before.length;
      return place;
    }
    blanksBefore = before.blanksBefore + before.length;
  }
  place.fileAt = at - blanksBefore;
  return place;
}

std::size_t KeptLine::readAgain(std::uint64_t offset, char* buffer, std::size_t size) {
  if (offset < lineBegin_) return 0;
  std::uint64_t at = offset - lineBegin_;  // within the line
  std::size_t given = 0;
  if (at < head_.size()) {
    given = static_cast<std::size_t>(std::min<std::uint64_t>(size, head_.size() - at));
    std::memcpy(buffer, head_.data() + at, given);
    at += given;
  }
  while (given < size && at >= head_.size() && at - head_.size() < rest_) {
    const std::uint64_t inRest = at - head_.size();
    const Place place = placeOf(inRest);
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(size - given, place.end - inRest));
    std::size_t got = want;
    if (place.run != nullptr) {
      std::memset(buffer + given, ' ', want);
    } else {
      const platform::Transfer read = platform::readAt(file_, buffer + given, want, place.fileAt);
      if (read.error != 0 || read.count == 0) break;
      got = read.count;
    }
    given += got;
    at += got;
  }
  return given;
}

std::uint64_t KeptLine::offerAgain(std::uint64_t offset, std::uint64_t size, PieceSink& sink) {
  if (offset < lineBegin_ + head_.size()) return 0;
  const std::uint64_t inRest = offset - lineBegin_ - head_.size();
  if (inRest >= rest_) return 0;
  const Place place = placeOf(inRest);
  if (place.run != nullptr) return 0;
  return sink.takeKept(KeptBytes{file_, place.fileAt, std::min(size, place.end - inRest)});
}

}  // namespace bocal
