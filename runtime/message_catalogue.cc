/*
 * Holds a table of message numbers with their level and record display, and lays out report lines
 * as text. findMessage answers from the table, while messageLine picks its wording in a switch of
 * its own, so a new message needs an entry in both. Nothing here writes output.
 */
#include "runtime/message_catalogue.h"

#include <array>

namespace bocal {

namespace {

// Only 173 asks for the position mark; 184 and 185 show the input line alone. The row count is
// part of the type, so a ninth row does not compile until the 8 is raised.
constexpr std::array<MessageEntry, 8> kCatalogue{{
    {21, Level::S, RecordDisplay::None},
    {22, Level::S, RecordDisplay::None},
    {72, Level::E, RecordDisplay::None},
    {173, Level::W, RecordDisplay::PositionMark},
    {176, Level::E, RecordDisplay::None},
    {182, Level::W, RecordDisplay::None},
    {184, Level::E, RecordDisplay::LineOnly},
    {185, Level::E, RecordDisplay::LineOnly},
}};

std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

// Searches the rows in order and returns a copy of the match; an unlisted number gives an empty
// optional.
std::optional<MessageEntry> findMessage(std::int32_t number) {
  for (const MessageEntry& entry : kCatalogue) {
    if (entry.number == number) return entry;
  }
  return std::nullopt;
}

std::string channelField(std::int32_t channel) {
  std::string digits = std::to_string(channel);
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), ' ');
  return digits;
}

std::string messageLine(const ErrorReport& report) {
  // This piece also ends the sentence: channel 5 gives "(unit= 5).". Message 22 shares its
  // brackets with the insert and so builds its own ending.
  const std::string unit = "(unit=" + channelField(report.channel) + ").";
  switch (report.message) {
    case 21:
      return "An end-of-file record was met during a read " + unit;
    case 22:
      return "An I/O error was detected (" + report.insert + ", unit=" +
             channelField(report.channel) + ").";
    case 72:
      return "An I/O statement cannot be executed for a directory " + unit;
    case 173:
      return "Invalid decimal character " + report.insert + " was detected " + unit;
    case 176:
      return "Real number (" + lowerCase(report.insert) + ")is out of range " + unit;
    case 182:
      return "A character constant was given as a free-form input item for a numeric target " +
             unit;
    case 184:
      return "An invalid complex constant was found in free-form input data " + unit;
    case 185:
      return "An invalid repeat count was found in free-form input data " + unit;
    default:
      // A number without its own wording still gives a line: 99 on channel 6 reads "Run-time error
      // 99 (unit= 6).".
      return "Run-time error " + std::to_string(report.message) + " " + unit;
  }
}

std::string positionLine(std::int64_t position) {
  return "(the relative position causing an error in a record = " + std::to_string(position) +
         " )";
}

std::string locationLine(std::int32_t statement) {
  return " Error occurs at or near line " + std::to_string(statement) + " of _MAIN__   ";
}

}  // namespace bocal
