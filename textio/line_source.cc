#include "textio/line_source.h"

#include "textio/byte_search.h"
#include "textio/end_of_data.h"

#include <algorithm>
#include <cstring>

namespace bocal {

namespace {

constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';

// The window holds what the reader still looks at and the part fetched last;
// should a line have made it large, it is given back once that line is over,
// so that memory follows what is held now.
constexpr std::size_t kWindowCapacityKept = std::size_t{1} << 20;

// A reported line is read again in pieces of this size.
constexpr std::size_t kCopyPiece = std::size_t{1} << 20;

// What a bulk skip passes over: within a line, blanks and tabs (and carriage
// returns, which are no characters of the line); across lines, line feeds
// as well.
const char* skipWithinLine(const char* p, const char* e) {
  return findNoneOf<' ', '\t', '\r'>(p, e);
}

const char* skipAcrossLines(const char* p, const char* e) {
  return findNoneOf<' ', '\t', '\r', '\n'>(p, e);
}

// What starts a line: carriage returns, which are bytes of the line but do
// not make one.
const char* skipCarriageReturns(const char* p, const char* e) {
  while (p != e && *p == kCarriageReturn) ++p;
  return p;
}

// Carriage returns in [p, e), counted block by block: a skip may pass over
// gigabytes of a line.
std::uint64_t carriageReturnsIn(const char* p, const char* e) {
  return countOf<kCarriageReturn>(p, e);
}

// Characters that the bytes [begin, end) stand for: every byte but the
// carriage returns.
std::uint64_t charactersIn(const char* begin, const char* end) {
  return static_cast<std::uint64_t>(end - begin) - carriageReturnsIn(begin, end);
}

// The last line feed of [begin, end), or nullptr. Searched from the end
// block by block, since a blank line can fill a whole piece.
const char* lastLineFeed(const char* begin, const char* end) {
  const char* found = findLastAnyOf<kLineFeed>(begin, end);
  return found == end ? nullptr : found;
}

const char* find(const char* begin, const char* end, char c) {
  return static_cast<const char*>(std::memchr(begin, c, static_cast<std::size_t>(end - begin)));
}

// The bytes of the line: up to its line feed or the byte 1A.
const char* toLineEnd(const char* p, const char* e) {
  const char* lf = find(p, e, kLineFeed);
  const char* stop = lf ? lf : e;
  const char* eod = find(p, stop, kEndOfDataByte);
  return eod ? eod : stop;
}

}  // namespace

// The current line as a report sees it: its bytes are read again from the
// source, carriage returns removed, each time it is copied.
class LineSource::CurrentLine final : public ReportedLine {
 public:
  explicit CurrentLine(LineSource& source) : source_(source) {}

  void set(std::uint64_t begin, std::uint64_t end, std::uint64_t length) {
    begin_ = begin;
    end_ = end;
    length_ = length;
  }

  std::uint64_t length() const override { return length_; }

  LineCopy copy(std::uint64_t begin, std::uint64_t end, PieceSink& sink) const override {
    end = std::min(end, length_);
    if (begin >= end) return LineCopy::Whole;
    // Without carriage returns every character is the byte at the same
    // distance from the line's start.
    if (end_ - begin_ == length_) return copyPlain(begin, end, sink);
    return copyRemovingReturns(begin, end, sink);
  }

 private:
  // A line with no carriage return: the range is offered to the sink where
  // the source keeps it, and read into memory only where it cannot take it
  // so.
  LineCopy copyPlain(std::uint64_t begin, std::uint64_t end, PieceSink& sink) const {
    std::unique_ptr<char[]> buffer;
    const std::size_t size =
        static_cast<std::size_t>(std::min<std::uint64_t>(kCopyPiece, end - begin));
    for (std::uint64_t at = begin; at < end;) {
      if (const std::uint64_t taken = source_.offerAgain(begin_ + at, end - at, sink)) {
        at += taken;
        continue;
      }
      if (!buffer) buffer.reset(new char[size]);
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, end - at));
      const std::size_t got = source_.readAgain(begin_ + at, buffer.get(), want);
      if (got != 0 && !sink.take(std::string_view(buffer.get(), got))) return LineCopy::Refused;
      at += got;
      if (got < want) return LineCopy::Part;
    }
    return LineCopy::Whole;
  }

  // A line with carriage returns: read from its start, the returns taken
  // out, the characters of the range handed on.
  LineCopy copyRemovingReturns(std::uint64_t begin, std::uint64_t end, PieceSink& sink) const {
    const std::size_t size =
        static_cast<std::size_t>(std::min<std::uint64_t>(kCopyPiece, end_ - begin_));
    const std::unique_ptr<char[]> buffer(new char[size]);
    std::uint64_t at = 0;  // line position of the next character read
    for (std::uint64_t offset = begin_; offset < end_ && at < end;) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(size, end_ - offset));
      const std::size_t got = source_.readAgain(offset, buffer.get(), want);
      offset += got;
      char* const first = buffer.get();
      char* last = first + got;
      if (std::memchr(first, kCarriageReturn, got) != nullptr)
        last = std::remove(first, last, kCarriageReturn);
      const std::uint64_t count = static_cast<std::uint64_t>(last - first);
      if (at + count > begin) {
        const std::uint64_t from = begin > at ? begin - at : 0;
        const std::uint64_t to = std::min(count, end - at);
        if (!sink.take(std::string_view(first + from, static_cast<std::size_t>(to - from)))) {
          return LineCopy::Refused;
        }
      }
      at += count;
      if (got < want) return LineCopy::Part;
    }
    return at >= end ? LineCopy::Whole : LineCopy::Part;
  }

  LineSource& source_;
  std::uint64_t begin_ = 0;
  std::uint64_t end_ = 0;
  std::uint64_t length_ = 0;
};

LineSource::LineSource(std::size_t pieceSize)
    : pieceSize_(std::max<std::size_t>(pieceSize, 1)),
      pieceRoom_(std::min(pieceSize_, kFirstPieceSize)),
      piece_(new char[pieceRoom_]),
      currentLine_(std::make_unique<CurrentLine>(*this)) {}

LineSource::~LineSource() = default;

void LineSource::lineStarts(std::uint64_t /*offset*/) {}

void LineSource::linePasses(std::string_view /*bytes*/) {}

std::uint64_t LineSource::offerAgain(std::uint64_t /*offset*/, std::uint64_t /*size*/,
                                     PieceSink& /*sink*/) {
  return 0;
}

bool LineSource::refill() {
  if (dataEnded_) return false;
  // Nothing of the last piece is needed any more: a piece that was filled
  // makes room for a larger one.
  if (end_ == pieceRoom_ && pieceRoom_ < pieceSize_) {
    pieceRoom_ = std::min(pieceSize_, pieceRoom_ * 2);
    piece_.reset(new char[pieceRoom_]);
  }
  pieceOffset_ += end_;
  pos_ = end_ = 0;
  const std::size_t count = supply(piece_.get(), pieceRoom_);
  if (count == 0) {
    dataEnded_ = true;
    return false;
  }
  end_ = count;
  return true;
}

void LineSource::endData() noexcept {
  dataEnded_ = true;
  pos_ = end_;
}

void LineSource::beginLineAt(std::size_t piecePos) {
  lineBegin_ = pieceOffset_ + piecePos;
  lineStarts(lineBegin_);
}

// The line ends before `stop` in the piece: a line feed, the byte 1A, or the
// end of the data (the piece's end).
void LineSource::completeLineAt(const char* stop) noexcept {
  lineEnd_ = pieceOffset_ + static_cast<std::uint64_t>(stop - piece_.get());
  lineComplete_ = true;
}

void LineSource::pass(const char* begin, const char* end) {
  if (begin != end) linePasses(std::string_view(begin, static_cast<std::size_t>(end - begin)));
}

void LineSource::appendWithoutReturns(const char* begin, const char* end) {
  while (begin != end) {
    const char* cr = find(begin, end, kCarriageReturn);
    const char* stop = cr ? cr : end;
    window_.append(begin, stop);
    begin = cr ? cr + 1 : end;
  }
}

void LineSource::startLine() {
  if (!lineComplete_) discardRest();
  if (window_.capacity() > kWindowCapacityKept) {
    std::string().swap(window_);
  } else {
    window_.clear();
  }
  windowOffset_ = 0;
  windowStart_ = 0;
  currentLine_->set(0, 0, 0);
}

bool LineSource::nextLine() {
  if (endOfInput_) return false;
  startLine();
  beginLineAt(pos_);
  // A line exists if any byte other than a carriage return comes before the
  // end of the data. Those carriage returns are bytes of the line.
  Run run;
  do {
    if (!walk(skipCarriageReturns, run)) {
      endOfInput_ = true;
      return false;
    }
    pass(run.begin, run.stop);
  } while (run.stop == pieceEnd());
  if (*run.stop == kEndOfDataByte) {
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
  beginLineAt(pos_);
  // The candidate line may begin in an earlier piece with blanks that are
  // counted (and kept for a report) but not fetched.
  std::uint64_t blanks = 0;
  Run run;
  for (;;) {
    if (!walk(skipAcrossLines, run)) {
      endOfInput_ = true;  // nothing but blank lines up to the end
      return false;
    }
    if (const char* lf = lastLineFeed(run.begin, run.stop)) {
      run.begin = lf + 1;
      beginLineAt(static_cast<std::size_t>(run.begin - piece_.get()));
      blanks = 0;
    }
    pass(run.begin, run.stop);
    blanks += charactersIn(run.begin, run.stop);
    if (run.stop != pieceEnd()) {
      if (*run.stop == kEndOfDataByte) {
        // The data ends on a blank line, which is passed over like the others.
        endData();
        endOfInput_ = true;
        return false;
      }
      windowStart_ = blanks;
      lineComplete_ = false;
      extend();
      return true;
    }
  }
}

bool LineSource::extend() {
  if (lineComplete_) return false;
  // Characters released at the front are dropped before the window grows,
  // so that it holds no more than what the reader still looks at.
  if (windowOffset_ != 0 && windowOffset_ >= window_.size() / 2) {
    window_.erase(0, windowOffset_);
    windowOffset_ = 0;
  }
  const std::size_t before = window_.size();
  Run run;
  while (window_.size() == before && walkLine(toLineEnd, run)) {
    pass(run.begin, run.stop);
    appendWithoutReturns(run.begin, run.stop);
    endLineAt(run.stop);
  }
  return window_.size() != before;
}

bool LineSource::walk(Scan scan, Run& run) {
  if (pos_ == end_ && !refill()) return false;
  const char* p = piece_.get() + pos_;
  run = {p, scan(p, pieceEnd())};
  pos_ = static_cast<std::size_t>(run.stop - piece_.get());
  return true;
}

bool LineSource::walkLine(Scan scan, Run& run) {
  if (lineComplete_) return false;
  if (walk(scan, run)) return true;
  completeLineAt(pieceEnd());  // a last line without a line feed
  return false;
}

void LineSource::endLineAt(const char* stop) noexcept {
  if (stop == pieceEnd()) return;
  if (*stop == kLineFeed) {
    completeLineAt(stop);
    ++pos_;
  } else if (*stop == kEndOfDataByte) {
    completeLineAt(stop);
    endData();
  }
}

void LineSource::release(std::uint64_t upTo) noexcept {
  if (upTo <= windowStart_) return;
  const std::size_t held = window_.size() - windowOffset_;
  const std::size_t count =
      static_cast<std::size_t>(std::min<std::uint64_t>(upTo - windowStart_, held));
  windowOffset_ += count;
  windowStart_ += count;
  if (windowOffset_ == window_.size()) {
    window_.clear();
    windowOffset_ = 0;
  }
}

std::uint64_t LineSource::skipBlanks(std::uint64_t from) {
  release(from);
  const std::string_view held = window();
  const char* found = skipWithinLine(held.data(), held.data() + held.size());
  release(windowStart_ + static_cast<std::uint64_t>(found - held.data()));
  if (found != held.data() + held.size()) return windowStart_;
  // The window is used up: the blanks that follow are passed over where
  // they lie in the piece, counted but not fetched.
  Run run;
  while (walkLine(skipWithinLine, run)) {
    pass(run.begin, run.stop);
    windowStart_ += charactersIn(run.begin, run.stop);
    if (run.stop == pieceEnd()) continue;
    endLineAt(run.stop);
    break;  // at the line's end, or a character of the line the next extend fetches
  }
  return windowStart_;
}

// Reads the rest of the current line for a report: kept by the source as it
// passes, counted, but not fetched into the window.
void LineSource::readRest() {
  release(windowStart_ + window().size());
  Run run;
  while (walkLine(toLineEnd, run)) {
    pass(run.begin, run.stop);
    windowStart_ += charactersIn(run.begin, run.stop);
    endLineAt(run.stop);
  }
}

const ReportedLine& LineSource::reportLine() {
  readRest();
  currentLine_->set(lineBegin_, lineEnd_, windowStart_);
  return *currentLine_;
}

const ReportedLine& LineSource::lineSoFar() {
  const std::uint64_t end = lineComplete_ ? lineEnd_ : pieceOffset_ + pos_;
  currentLine_->set(lineBegin_, end, windowStart_ + window().size());
  return *currentLine_;
}

void LineSource::discardRest() {
  Run run;
  while (walkLine(toLineEnd, run)) endLineAt(run.stop);
}

}  // namespace bocal
