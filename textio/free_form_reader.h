// The free-form reading of real values from one input channel.
//
// One read operation fills a list of targets from the channel's lines: values
// separated by blanks, tabs or commas, continued over as many lines as needed,
// with null values (a comma where a value could stand: the target keeps its
// value), repeat forms ("3*1.5", "2*" for two null values) and a slash that
// ends the operation early. Every operation starts on a new line and throws
// away the rest of the last line it looked at.
//
// Faults are not returned: the first one met goes to the ErrorSink, which ends
// the run. Messages: EndOfFile, no line left; InvalidCharacter, a character
// that cannot belong to a number (with the line and the position);
// OutOfRange, a value out of range (with its token); CharacterConstant, a
// quoted string; ComplexConstant, a parenthesis (with the line); RepeatCount,
// a misplaced asterisk or a repeat count below 1 (with the line).
#pragma once

#include <cstdint>
#include <span>

#include "report/error_report.h"
#include "textio/line_source.h"

namespace bocal {

class FreeFormReader {
 public:
  FreeFormReader(LineSource& source, std::int32_t channel, ErrorSink& sink) noexcept
      : source_(source), channel_(channel), sink_(sink) {}

  // One read operation for the consecutive `targets`. Returns when the list
  // is satisfied or a slash has ended the operation; targets not given a
  // value keep theirs.
  void readReals(std::span<float> targets);

 private:
  LineSource& source_;
  std::int32_t channel_;
  ErrorSink& sink_;
};

}  // namespace bocal
