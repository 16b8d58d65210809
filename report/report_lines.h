// The lines of a run-time report, laid out from the message catalogue: pure
// text, written by the error monitor and the processor-exception handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "report/error_report.h"

namespace bocal {

// The channel insert: the number in a field of two characters, " 5".
std::string channelField(std::int32_t channel);

// The message line with its inserts filled in, without a line end.
std::string messageLine(const ErrorReport& report);

// The message line around its text insert, for an insert written apart (one
// taken from a line too long to hold): `before` and `after` have every other
// insert filled in; without a text insert, `before` is the whole line.
struct MessageLineParts {
  std::string before;
  std::string after;
  bool hasInsert = false;
  bool insertInLowerCase = false;
};
MessageLineParts messageLineParts(const ErrorReport& report);

// "(the relative position causing an error in a record = N )"
std::string positionLine(std::int64_t position);

// " Error occurs at or near line N of _MAIN__   ", laid out in `out` without
// allocating, so that the processor-exception handler can write it too.
// Returns its length; the room left after it takes at least a line end.
inline constexpr std::size_t kLocationLineRoom = 64;
std::size_t layOutLocationLine(std::int32_t statement, char (&out)[kLocationLineRoom]) noexcept;

// The same location line as a string.
std::string locationLine(std::int32_t statement);

// `text` with the capitals A to Z made small; every other byte as it is.
std::string lowerCase(std::string_view text);

}  // namespace bocal
