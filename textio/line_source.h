// The lines of one input channel, as the free-form reader sees them.
//
// The bytes of the channel are read in pieces into a fixed buffer. Every
// carriage return is removed wherever it stands; a line ends at a line feed
// (not part of the line); a last line without a line feed is still a line; a
// byte 1A ends the data (the characters before it on its line still form a
// line). Once end of input has been met it is met again by every request.
//
// A line may be longer than memory, so the reader never needs one whole.
// It sees the current line through a window: the characters from line
// position `windowStart()` that have been fetched so far. `extend()` fetches
// more at the window's end, `release()` gives back the characters the reader
// is done with, and `skipBlanks()` passes over blanks and tabs in bulk
// without fetching them at all. Positions count the characters of the line
// (carriage returns excluded) in 64 bits. As long as nothing is released, the
// window is a prefix of the line that grows up to the whole line.
//
// For a report the whole line is needed again, exactly as read. The source
// knows where the current line lies in the channel's bytes and asks its
// subclass to read those bytes again (`readAgain`); a subclass whose bytes
// cannot be read twice keeps them as they pass (`lineStarts`, `linePasses`).
// `reportLine()` then hands the line out in pieces, carriage returns removed;
// the report brings none of it into memory as a whole. A line without carriage
// returns is offered to the report where it is kept (`offerAgain`), so that a
// file copies it without the program reading it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "report/error_report.h"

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
  // the way, in bulk. The line returned is the first one holding anything
  // else; its window starts at its first character that is not a blank or a
  // tab (its leading blanks count in the positions and stay in the line).
  bool nextNonBlankLine();

  // The characters of the current line in the buffer now: line positions
  // [windowStart(), windowStart() + window().size()). Valid until the next
  // call that fetches or releases.
  std::string_view window() const noexcept {
    return {window_.data() + windowOffset_, window_.size() - windowOffset_};
  }
  std::uint64_t windowStart() const noexcept { return windowStart_; }

  // True when the line has been read up to its end.
  bool lineComplete() const noexcept { return lineComplete_; }

  // Fetches more of the current line at the window's end. Returns true if the
  // window grew; false when the line was complete, or has just turned out to
  // be complete.
  bool extend();

  // The characters before line position `upTo` are no longer needed.
  void release(std::uint64_t upTo) noexcept;

  // The first line position at or after `from` whose character is neither a
  // blank nor a tab, or the line's length when there is none. Everything
  // before it is released; blanks not yet fetched are passed over in the
  // channel's bytes without being fetched. `from` must not lie before the
  // window.
  std::uint64_t skipBlanks(std::uint64_t from);

  // The current line for a report: its rest is read first (kept by the
  // source, not fetched), then the whole line can be copied out in pieces.
  // Valid until the next line.
  const ReportedLine& reportLine();

  // The part of the current line read so far, for a report that shows a
  // part of it (the token of a value out of range): the rest of the line is
  // not waited for. Valid until the next line.
  const ReportedLine& lineSoFar();

  // Skips the rest of the current line without keeping it. After this the
  // line counts as complete.
  void discardRest();

  // Bytes read from the channel in one piece unless a source says otherwise.
  static constexpr std::size_t kDefaultPieceSize = std::size_t{256} * 1024;

  // The first piece holds at most this much; each read that fills the piece
  // doubles it, up to the source's piece size. A table of three rows or a
  // few typed answers then never make the program ask the system for memory
  // of its own, while a long line is still read in whole pieces after a few
  // reads.
  static constexpr std::size_t kFirstPieceSize = std::size_t{16} * 1024;

 protected:
  explicit LineSource(std::size_t pieceSize);

  // Fills `buffer` with up to `size` bytes of the channel; 0 at its end. A
  // source that meets a refusal reports it and does not return.
  virtual std::size_t supply(char* buffer, std::size_t size) = 0;

  // The current line begins at byte `offset` of the channel (counting every
  // byte supplied, from 0). Bytes of earlier lines are no longer needed.
  virtual void lineStarts(std::uint64_t offset);

  // The next bytes of the current line, in order, as they are read
  // (carriage returns included, the line feed not).
  virtual void linePasses(std::string_view bytes);

  // Reads bytes [offset, offset + size) of the channel again, for a report of
  // the current line; returns how many of them it gives, fewer (down to 0)
  // when the rest is not known.
  virtual std::size_t readAgain(std::uint64_t offset, char* buffer, std::size_t size) = 0;

  // Offers bytes [offset, offset + size) of the channel, which hold no
  // carriage return, to `sink` where they are kept outside memory
  // (PieceSink::takeKept); returns how many the sink took, 0 when the
  // source keeps none of them so or the sink wants them through take().
  virtual std::uint64_t offerAgain(std::uint64_t offset, std::uint64_t size, PieceSink& sink);

 private:
  class CurrentLine;

  bool refill();
  void endData() noexcept;
  void startLine();
  void beginLineAt(std::size_t piecePos);
  void completeLineAt(const char* stop) noexcept;
  void pass(const char* begin, const char* end);
  void appendWithoutReturns(const char* begin, const char* end);
  void readRest();

  // Every pass over the channel's bytes is one walk, step by step. A step
  // takes the unread bytes of the piece (a new piece fetched when it is used
  // up), moves past those that `scan` passes over, and gives them as
  // [begin, stop): `stop` is the first byte the scan stops at, still unread,
  // or the piece's end. The scans are the byte classes of the line source:
  // carriage returns, blanks within a line or across lines, a line's bytes.
  using Scan = const char* (*)(const char* begin, const char* end);
  struct Run {
    const char* begin;
    const char* stop;
  };
  // One step; false when the data ends first.
  bool walk(Scan scan, Run& run);
  // One step within the current line; false once it is complete, which the
  // end of the data makes it.
  bool walkLine(Scan scan, Run& run);
  // Moves past the line's end if `stop` is one (a line feed, or the byte 1A
  // that ends the data), completing the line.
  void endLineAt(const char* stop) noexcept;
  const char* pieceEnd() const noexcept { return piece_.get() + end_; }

  std::size_t pieceSize_;  // the most a piece grows to
  std::size_t pieceRoom_;  // the piece's size now
  std::unique_ptr<char[]> piece_;
  std::size_t pos_ = 0;            // next unread byte of piece_
  std::size_t end_ = 0;            // end of the bytes in piece_
  std::uint64_t pieceOffset_ = 0;  // the channel offset of piece_[0]
  bool dataEnded_ = false;         // the channel's bytes are over (end, or byte 1A)
  bool endOfInput_ = false;        // no further line, ever

  std::string window_;
  std::size_t windowOffset_ = 0;  // window_[windowOffset_] is at line position windowStart_
  std::uint64_t windowStart_ = 0;
  bool lineComplete_ = true;
  std::uint64_t lineBegin_ = 0;               // channel offsets of the current line's bytes
  std::uint64_t lineEnd_ = 0;                 // (once complete; the line feed excluded)
  std::unique_ptr<CurrentLine> currentLine_;  // the current line as a report copies it
};

}  // namespace bocal
