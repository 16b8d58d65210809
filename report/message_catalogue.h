// The catalogue of run-time messages: one row per message holds everything
// about it. Operations raise a message by its name; its number, level, record
// display and text are read from its row. Plain data, no descriptors: the
// pure text layer raises messages without linking the runtime.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace bocal {

// Severity of a run-time message; the value is the exit status it raises.
enum class Level : std::int32_t { W = 4, E = 8, S = 12, U = 16 };

// The messages the program can raise, named for what they report.
enum class Message : std::uint8_t {
  EndOfFile,          // a line is needed and the channel has no more
  IoError,            // the operating system refused an operation on a channel
  Directory,          // the table file's name is that of a directory
  InvalidCharacter,   // a character that cannot belong to a number
  OutOfRange,         // a value too large or too small for a real
  CharacterConstant,  // a quoted string given for a real target
  ComplexConstant,    // a left parenthesis opens an item
  RepeatCount,        // an asterisk opens an item, or a repeat count is below 1
};

// What follows the message line when the report carries the input line.
enum class RecordDisplay : std::uint8_t {
  None,          // the message line alone
  PositionMark,  // position line, the input line, then a mark under the failing character
  LineOnly,      // the input line alone
};

// In a text, "{channel}" stands for the channel number in a field of two
// characters (" 5"), "{insert}" for the report's insert as it is, and
// "{insert in lower case}" for the insert with its capitals made small.
struct MessageRow {
  Message message;
  std::int32_t number;
  Level level;
  RecordDisplay display;
  std::string_view text;
};

inline constexpr std::array<MessageRow, 8> kMessageCatalogue{{
    {Message::EndOfFile, 21, Level::S, RecordDisplay::None,
     "An end-of-file record was met during a read (unit={channel})."},
    {Message::IoError, 22, Level::S, RecordDisplay::None,
     "An I/O error was detected ({insert}, unit={channel})."},
    {Message::Directory, 72, Level::E, RecordDisplay::None,
     "An I/O statement cannot be executed for a directory (unit={channel})."},
    {Message::InvalidCharacter, 173, Level::W, RecordDisplay::PositionMark,
     "Invalid decimal character {insert} was detected (unit={channel})."},
    {Message::OutOfRange, 176, Level::E, RecordDisplay::None,
     "Real number ({insert in lower case})is out of range (unit={channel})."},
    {Message::CharacterConstant, 182, Level::W, RecordDisplay::None,
     "A character constant was given as a free-form input item for a numeric target "
     "(unit={channel})."},
    {Message::ComplexConstant, 184, Level::E, RecordDisplay::LineOnly,
     "An invalid complex constant was found in free-form input data (unit={channel})."},
    {Message::RepeatCount, 185, Level::E, RecordDisplay::LineOnly,
     "An invalid repeat count was found in free-form input data (unit={channel})."},
}};

consteval bool everyRowAtItsName() {
  for (std::size_t i = 0; i < kMessageCatalogue.size(); ++i) {
    if (static_cast<std::size_t>(kMessageCatalogue[i].message) != i) return false;
  }
  return true;
}
static_assert(everyRowAtItsName(), "the catalogue holds its rows in the order of Message");

// The row of a message.
constexpr const MessageRow& messageRow(Message message) {
  return kMessageCatalogue[static_cast<std::size_t>(message)];
}

// The number a report shows for a message.
constexpr std::int32_t messageNumber(Message message) { return messageRow(message).number; }

// The row of a catalogue number, or nothing for a number the program never raises.
constexpr std::optional<MessageRow> findMessage(std::int32_t number) {
  for (const MessageRow& row : kMessageCatalogue) {
    if (row.number == number) return row;
  }
  return std::nullopt;
}

}  // namespace bocal
