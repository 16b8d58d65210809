// What a failing operation hands to the error monitor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bocal {

// Severity of a run-time message; the value is the exit status it raises.
enum class Level : std::int32_t { W = 4, E = 8, S = 12, U = 16 };

struct ErrorReport {
  std::int32_t message = 0;       // catalogue number (21, 22, 72, 173, ...)
  bool channelOperation = true;   // every error of this program belongs to a channel
  std::int32_t channel = 0;       // 0, 5, 6 or 7
  std::int32_t statement = 0;     // statement number of the failing step
  std::string insert;             // 22: the call text; 173: the character; 176: the token
  bool hasLine = false;           // 173, 184, 185: the current input line is shown
  std::string_view line;          // the input line exactly as read (valid during the call)
  bool hasPosition = false;       // 173: the failing position is known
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
