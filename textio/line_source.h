// The lines of one input channel, as the free-form reader sees them.
//
// The bytes of the channel are read in pieces into a fixed buffer. Every
// carriage return is removed wherever it stands; a line ends at a line feed
// (not part of the line); a last line without a line feed is still a line; a
// byte 1A ends the data (the characters before it on its line still form a
// line). Once end of input has been met it is met again by every request.
//
// The current line is held only as far as it has been fetched: `fetched()` is
// a prefix of the line that grows by `extend()` until `lineComplete()`. So a
// value token can always be read up to its true end, however the bytes came
// in, while the rest of a line that nobody looks at (`discardRest()`) is
// skipped without being stored. Memory stays bounded by the part of the
// longest line actually held plus one buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace bocal {

class LineSource {
 public:
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;
  virtual ~LineSource();

  // Starts the next line (the rest of the current one is discarded first).
  // False at end of input, and at every call after that.
  bool nextLine();

  // Like nextLine, but lines made only of blanks and tabs are passed over on
  // the way, in bulk. The line returned is the first one holding anything else.
  bool nextNonBlankLine();

  // The part of the current line fetched so far; valid until the next call
  // that fetches (extend, wholeLine, nextLine, nextNonBlankLine).
  std::string_view fetched() const noexcept { return line_; }

  // True when fetched() holds the whole current line.
  bool lineComplete() const noexcept { return lineComplete_; }

  // Fetches more of the current line. Returns true if fetched() grew; false
  // when the line was complete, or has just turned out to be complete.
  bool extend();

  // The whole current line: fetches its rest first.
  std::string_view wholeLine();

  // Skips the rest of the current line without keeping it. After this the
  // line counts as complete; fetched() keeps only what had been fetched.
  void discardRest();

  // The statement number of the read in progress, for the source's own
  // reports (a refused read of the channel).
  void setStatement(std::int32_t statement) noexcept { statement_ = statement; }

  // Bytes read from the channel in one piece unless a source says otherwise.
  static constexpr std::size_t kDefaultPieceSize = std::size_t{256} * 1024;

 protected:
  explicit LineSource(std::size_t pieceSize);

  // Fills `buffer` with up to `size` bytes of the channel; 0 at its end. A
  // source that meets a refusal reports it and does not return.
  virtual std::size_t supply(char* buffer, std::size_t size) = 0;

  std::int32_t statement() const noexcept { return statement_; }

 private:
  bool refill();
  void endData() noexcept;
  void appendWithoutReturns(const char* begin, const char* end);
  void startLine();

  std::unique_ptr<char[]> piece_;
  std::size_t pieceSize_;
  std::size_t pos_ = 0;  // next unread byte of piece_
  std::size_t end_ = 0;  // end of the bytes in piece_
  bool dataEnded_ = false;   // the channel's bytes are over (end, or byte 1A)
  bool endOfInput_ = false;  // no further line, ever
  std::string line_;
  bool lineComplete_ = true;
  std::int32_t statement_ = 0;
};

// Lines from bytes held in memory (tests and fuzzing); the source keeps its
// own copy. The bytes are handed out in pieces of `pieceSize`, so that piece
// boundaries can be placed inside tokens on purpose.
class MemoryLineSource final : public LineSource {
 public:
  explicit MemoryLineSource(std::string bytes, std::size_t pieceSize = kDefaultPieceSize);

 private:
  std::size_t supply(char* buffer, std::size_t size) override;

  std::string bytes_;
  std::size_t next_ = 0;
};

}  // namespace bocal
