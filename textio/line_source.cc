#include "textio/line_source.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace bocal {

namespace {

constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr char kEndOfData = '\x1A';

// A line held in full can make the line buffer large; once such a line is
// over, the buffer is given back so that the memory follows the lines held
// now, not the longest line ever seen.
constexpr std::size_t kLineCapacityKept = std::size_t{1} << 20;

constexpr bool isBlankByte(char c) {
  return c == ' ' || c == '\t' || c == kCarriageReturn || c == kLineFeed;
}

// The first byte of [p, e) that is neither a blank, a tab, a carriage return
// nor a line feed, or e. Long runs of blank lines are the common case worth
// hurrying over, so whole blocks are tested at once where the compiler can.
const char* findNonBlank(const char* p, const char* e) {
#if defined(__GNUC__)
  constexpr std::size_t kBlock = 16;
  using Block = unsigned char __attribute__((vector_size(kBlock)));
  const auto blankLanes = [](const char* at) {
    Block b;
    std::memcpy(&b, at, kBlock);
    return (b == ' ') | (b == '\t') | (b == '\r') | (b == '\n');
  };
  constexpr std::size_t kStride = 4 * kBlock;
  while (static_cast<std::size_t>(e - p) >= kStride) {
    const auto lanes = blankLanes(p) & blankLanes(p + kBlock) & blankLanes(p + 2 * kBlock) &
                       blankLanes(p + 3 * kBlock);
    std::uint64_t halves[2];
    static_assert(sizeof lanes == sizeof halves);
    std::memcpy(halves, &lanes, sizeof halves);
    if ((halves[0] & halves[1]) != ~std::uint64_t{0}) break;
    p += kStride;
  }
#endif
  while (p < e && isBlankByte(*p)) ++p;
  return p;
}

// The last line feed of [begin, end), or nullptr.
const char* lastLineFeed(const char* begin, const char* end) {
  for (const char* p = end; p != begin;) {
    --p;
    if (*p == kLineFeed) return p;
  }
  return nullptr;
}

const char* find(const char* begin, const char* end, char c) {
  return static_cast<const char*>(std::memchr(begin, c, static_cast<std::size_t>(end - begin)));
}

}  // namespace

LineSource::LineSource(std::size_t pieceSize)
    : piece_(new char[std::max<std::size_t>(pieceSize, 1)]), pieceSize_(std::max<std::size_t>(pieceSize, 1)) {}

LineSource::~LineSource() = default;

bool LineSource::refill() {
  if (dataEnded_) return false;
  const std::size_t count = supply(piece_.get(), pieceSize_);
  if (count == 0) {
    dataEnded_ = true;
    pos_ = end_ = 0;
    return false;
  }
  pos_ = 0;
  end_ = count;
  return true;
}

void LineSource::endData() noexcept {
  dataEnded_ = true;
  pos_ = end_;
}

void LineSource::appendWithoutReturns(const char* begin, const char* end) {
  while (begin != end) {
    const char* cr = find(begin, end, kCarriageReturn);
    const char* stop = cr ? cr : end;
    line_.append(begin, stop);
    begin = cr ? cr + 1 : end;
  }
}

void LineSource::startLine() {
  if (!lineComplete_) discardRest();
  if (line_.capacity() > kLineCapacityKept) {
    std::string().swap(line_);
  } else {
    line_.clear();
  }
}

bool LineSource::nextLine() {
  if (endOfInput_) return false;
  startLine();
  // A line exists if any byte other than a carriage return comes before the
  // end of the data.
  for (;;) {
    if (pos_ == end_ && !refill()) {
      endOfInput_ = true;
      return false;
    }
    const char* p = piece_.get() + pos_;
    const char* e = piece_.get() + end_;
    while (p != e && *p == kCarriageReturn) ++p;
    pos_ = static_cast<std::size_t>(p - piece_.get());
    if (p != e) break;
  }
  if (piece_[pos_] == kEndOfData) {
    endData();
    endOfInput_ = true;
    return false;
  }
  lineComplete_ = false;
  extend();
  return true;
}

bool LineSource::nextNonBlankLine() {
  if (endOfInput_) return false;
  startLine();
  // line_ holds the blank start of a line that began in an earlier piece and
  // may yet turn out to hold something.
  for (;;) {
    if (pos_ == end_ && !refill()) {
      endOfInput_ = true;  // nothing but blank lines up to the end
      line_.clear();
      return false;
    }
    const char* p = piece_.get() + pos_;
    const char* e = piece_.get() + end_;
    const char* found = findNonBlank(p, e);
    if (const char* lf = lastLineFeed(p, found)) {
      line_.clear();
      p = lf + 1;
      pos_ = static_cast<std::size_t>(p - piece_.get());
    }
    if (found != e) {
      if (*found == kEndOfData) {
        // The data ends on a blank line, which is passed over like the others.
        endData();
        endOfInput_ = true;
        line_.clear();
        return false;
      }
      lineComplete_ = false;
      extend();
      return true;
    }
    appendWithoutReturns(p, e);
    pos_ = end_;
  }
}

bool LineSource::extend() {
  if (lineComplete_) return false;
  const std::size_t before = line_.size();
  for (;;) {
    if (pos_ == end_ && !refill()) {
      lineComplete_ = true;  // a last line without a line feed
      break;
    }
    const char* p = piece_.get() + pos_;
    const char* e = piece_.get() + end_;
    const char* lf = find(p, e, kLineFeed);
    const char* stop = lf ? lf : e;
    const char* eod = find(p, stop, kEndOfData);
    if (eod) stop = eod;
    appendWithoutReturns(p, stop);
    if (eod) {
      endData();
      lineComplete_ = true;
      break;
    }
    if (lf) {
      pos_ = static_cast<std::size_t>(lf + 1 - piece_.get());
      lineComplete_ = true;
      break;
    }
    pos_ = end_;
    if (line_.size() != before) break;
  }
  return line_.size() != before;
}

std::string_view LineSource::wholeLine() {
  while (!lineComplete_) extend();
  return line_;
}

void LineSource::discardRest() {
  while (!lineComplete_) {
    if (pos_ == end_ && !refill()) break;
    const char* p = piece_.get() + pos_;
    const char* e = piece_.get() + end_;
    const char* lf = find(p, e, kLineFeed);
    const char* stop = lf ? lf : e;
    if (find(p, stop, kEndOfData)) {
      endData();
      break;
    }
    if (lf) {
      pos_ = static_cast<std::size_t>(lf + 1 - piece_.get());
      break;
    }
    pos_ = end_;
  }
  lineComplete_ = true;
}

MemoryLineSource::MemoryLineSource(std::string bytes, std::size_t pieceSize)
    : LineSource(pieceSize), bytes_(std::move(bytes)) {}

std::size_t MemoryLineSource::supply(char* buffer, std::size_t size) {
  const std::size_t count = std::min(size, bytes_.size() - next_);
  if (count != 0) std::memcpy(buffer, bytes_.data() + next_, count);
  next_ += count;
  return count;
}

}  // namespace bocal
