// What a failing operation hands to the error monitor: a small value, made by
// one of its named builders and raised through raiseReport.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "report/message_catalogue.h"

namespace bocal {

// Bytes of a reported line that lie in a file outside the program. Only the
// input channels make them and only the message channel reads them
// (report/kept_bytes.h); everything in between passes them on unopened.
struct KeptBytes;

// Takes a long text piece by piece (a report line written as it is copied).
class PieceSink {
 public:
  // Takes the next piece; false refuses it and stops the copy.
  virtual bool take(std::string_view piece) = 0;

  // Takes the next characters where they lie in a file, exactly as they are
  // to be shown. A sink that can have them copied without bringing them into
  // memory returns how many it took (they may be fewer); 0 leaves them to
  // take(), which a sink that does not copy this way always wants.
  virtual std::uint64_t takeKept(const KeptBytes& /*kept*/) { return 0; }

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

 protected:
  ~ReportedLine() = default;
};

struct ErrorReport {
  Message message{};
  // 0, 5, 6 or 7.
  std::int32_t channel = 0;
  // The step the report names, where it is not the step being executed
  // (report/statement.h): a refused screen write names the step that wrote
  // the first line refused, since screen lines wait and go out at a later
  // step. Empty for every other report, which names the step being executed.
  std::optional<std::int32_t> statement{};
  // IoError: the call text; InvalidCharacter: the character; OutOfRange: the
  // token (its start, for a token too long to hold: see longToken).
  std::string insert;
  // The input line shown under the message (InvalidCharacter,
  // ComplexConstant, RepeatCount), or none. Valid during the raise.
  const ReportedLine* line = nullptr;
  // OutOfRange of a token too long to hold: the insert shown is the part
  // [begin, end) of `in`, the line read so far.
  struct TokenInLine {
    const ReportedLine* in = nullptr;
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
  } longToken;
  bool hasPosition = false;   // InvalidCharacter: the failing position is known
  std::int64_t position = 0;  // characters of the line before the failing one

  // An operation the system refused on a channel: `call` names it (message
  // 22's insert).
  static ErrorReport ioError(std::int32_t channel, std::string call) {
    return of(Message::IoError, channel, std::move(call));
  }

  // A message with nothing but its channel (EndOfFile, Directory,
  // CharacterConstant), or with a text insert.
  static ErrorReport of(Message message, std::int32_t channel, std::string insert = {}) {
    ErrorReport report;
    report.message = message;
    report.channel = channel;
    report.insert = std::move(insert);
    return report;
  }

  // An input fault shown with its line (ComplexConstant, RepeatCount).
  static ErrorReport withLine(Message message, std::int32_t channel, const ReportedLine& line) {
    ErrorReport report = of(message, channel);
    report.line = &line;
    return report;
  }

  // A character that cannot belong to a number, at `position` of `line`.
  static ErrorReport invalidCharacter(std::int32_t channel, char c, const ReportedLine& line,
                                      std::int64_t position) {
    ErrorReport report = withLine(Message::InvalidCharacter, channel, line);
    report.insert.assign(1, c);
    report.hasPosition = true;
    report.position = position;
    return report;
  }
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

// The one way a fault leaves the code that found it.
[[noreturn]] void raiseReport(ErrorSink& sink, const ErrorReport& report);

}  // namespace bocal
