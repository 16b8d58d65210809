// The catalogue of run-time messages and the pure layout of a report's lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/error_report.h"

namespace bocal {

// What follows the message line when the report carries the input line.
enum class RecordDisplay {
  None,          // the message line alone
  PositionMark,  // position line, the input line, then a mark under the failing character
  LineOnly,      // the input line alone
};

struct MessageEntry {
  std::int32_t number;
  Level level;
  RecordDisplay display;
};

// The entry of a catalogue number, or nothing for an unknown number.
std::optional<MessageEntry> findMessage(std::int32_t number);

// The channel insert: the number in a field of two characters, " 5".
std::string channelField(std::int32_t channel);

// The message line with its inserts filled in, without a line end.
std::string messageLine(const ErrorReport& report);

// "(the relative position causing an error in a record = N )"
std::string positionLine(std::int64_t position);

// " Error occurs at or near line N of _MAIN__   "
std::string locationLine(std::int32_t statement);

// Written on the console when an error arrives while the end sequence that
// follows another report is running.
inline constexpr std::string_view kFailureWhileReportingLine =
    "An error was detected in the standard error output file (unit= 0).";

}  // namespace bocal
