// What a failing operation hands to the error monitor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "report/message_catalogue.h"
#include "platform/platform.h"

namespace bocal {

// Takes a long text piece by piece (a report line written as it is copied).
class PieceSink {
 public:
  // Takes the next piece; false refuses it and stops the copy.
  virtual bool take(std::string_view piece) = 0;

  // Takes the next characters where they lie: bytes [offset, offset + size)
  // of the file `stored`, exactly as they are to be shown. A sink that can
  // copy them without bringing them into memory returns how many it took
  // (they may be fewer); 0 leaves them to take(), which a sink that does not
  // copy this way always wants.
  virtual std::uint64_t takeStored(platform::Handle /*stored*/, std::uint64_t /*offset*/,
                                   std::uint64_t /*size*/) {
    return 0;
  }

 protected:
  ~PieceSink() = default;
};

// How a copy of a reported line ended.
enum class LineCopy : std::uint8_t {
  Whole,    // every character asked for was given
  Part,     // the line could not be got back whole: what is known was given
  Refused,  // the sink refused a piece
};

// The input line of a report. A line can be far longer than anything the
// program holds, so it is not handed over as one string: the report copies
// it out in pieces from where the line source keeps it.
class ReportedLine {
 public:
  // Characters in the line.
  virtual std::uint64_t length() const = 0;

  // Gives the characters at line positions [begin, end) (end clipped to the
  // line) to `sink`, in order, in pieces.
  virtual LineCopy copy(std::uint64_t begin, std::uint64_t end, PieceSink& sink) const = 0;

  // The line as one string when it is short enough to be held (what copy
  // gives for the whole line); empty for a longer line.
  virtual std::string_view held() const = 0;

 protected:
  ~ReportedLine() = default;
};

struct ErrorReport {
  Message message{};           // set by every raiser
  std::int32_t channel = 0;    // 0, 5, 6 or 7
  std::int32_t statement = 0;  // statement number of the failing step
  std::string
      insert;  // IoError: the call text; InvalidCharacter: the character; OutOfRange: the token
  bool hasLine = false;   // InvalidCharacter, ComplexConstant, RepeatCount: the input line is shown
  std::string_view line;  // the input line exactly as read (valid during the call)
  const ReportedLine* record =
      nullptr;  // the same line in pieces, however long; `line`
                // then holds it only if it is short (valid during the call)
  // OutOfRange for a token too long to be held: the insert is the part
  // [insertBegin, insertEnd) of the line `record` (`insert` holds its start).
  bool insertInLine = false;
  std::uint64_t insertBegin = 0;
  std::uint64_t insertEnd = 0;
  bool hasPosition = false;   // InvalidCharacter: the failing position is known
  std::int64_t position = 0;  // characters of the line before the failing one
};

// Where a reader or writer sends the fault it detects. The program's sink
// writes the report and ends the run; tests and fuzzers install their own,
// which must not return either (they throw or stop).
class ErrorSink {
 public:
  [[noreturn]] virtual void raise(const ErrorReport& report) = 0;

 protected:
  ~ErrorSink() = default;
};

}  // namespace bocal
