// What a failing operation hands to the error monitor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/message_catalogue.h"

namespace bocal {

struct ErrorReport {
  Message message{};              // set by every raiser
  std::int32_t channel = 0;       // 0, 5, 6 or 7
  std::int32_t statement = 0;     // statement number of the failing step
  std::string insert;             // IoError: the call text; InvalidCharacter: the character; OutOfRange: the token
  bool hasLine = false;           // InvalidCharacter, ComplexConstant, RepeatCount: the input line is shown
  std::string_view line;          // the input line exactly as read (valid during the call)
  bool hasPosition = false;       // InvalidCharacter: the failing position is known
  std::int64_t position = 0;      // characters of the line before the failing one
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
