// The catalogue of run-time messages: one row per message holds everything
// about it. Operations raise a message by its name; its number, level, record
// display and text are read from its row. Beside it stand the other fixed
// texts a report writes. Plain data, no descriptors: the pure text layer
// raises messages without linking the runtime.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

// The fixed texts of a report that are not messages of the catalogue: no
// number, level or insert of their own. Each is written as it stands here,
// line ends included, by the one place that writes it.
enum class FixedText : std::uint8_t {
  AccessViolation,        // a processor exception: a stray memory access
  IllegalInstruction,     // a processor exception: an instruction the processor refuses
  StackOverflow,          // a processor exception: the stack ran out
  ErrorSummary,           // after a processor exception's report
  FailureWhileReporting,  // on the console, when reporting itself fails
  ClosingPrompt,          // the end of every run
};

struct FixedTextRow {
  FixedText name;
  std::string_view text;
};

// These texts, like the catalogue's, are the system's own byte for byte,
// spellings included, and a run's output must stay the same everywhere: none
// is to be corrected. "ILLIGAL" (not "ILLEGAL") in the exception code is the
// system's own spelling, as are the message number in lower case, the blanks
// that close the summary's third line, and "unit= 0" (the channel in a field
// of two characters). In the catalogue, message 176 has no blank before "is".
// clang-format off
inline constexpr std::array<FixedTextRow, 6> kFixedTexts{{
    {FixedText::AccessViolation,
     "jwe0019i-u The program was terminated abnormally with Exception Code "
     "EXCEPTION_ACCESS_VIOLATION.\n"},
    {FixedText::IllegalInstruction,
     "jwe0019i-u The program was terminated abnormally with Exception Code "
     "EXCEPTION_ILLIGAL_INSTRUCTION.\n"},
    {FixedText::StackOverflow,
     "jwe0019i-u The program was terminated abnormally with Exception Code "
     "EXCEPTION_STACK_OVERFLOW.\n"},
    {FixedText::ErrorSummary,
     "error summary (bocal run-time)\n"
     "error number  error level  error count\n"
     "  jwe0019i         u           1      \n"
     "total error count = 1\n"},
    {FixedText::FailureWhileReporting,
     "An error was detected in the standard error output file (unit= 0).\n"},
    {FixedText::ClosingPrompt,
     "Program Completed\n"
     "Press Enter to Continue.\n"},
}};
// clang-format on

consteval bool everyRowAtItsName() {
  for (std::size_t i = 0; i < kMessageCatalogue.size(); ++i) {
    if (static_cast<std::size_t>(kMessageCatalogue[i].message) != i) return false;
  }
  return true;
}
static_assert(everyRowAtItsName(), "the catalogue holds its rows in the order of Message");

consteval bool everyFixedTextAtItsName() {
  for (std::size_t i = 0; i < kFixedTexts.size(); ++i) {
    if (static_cast<std::size_t>(kFixedTexts[i].name) != i) return false;
  }
  return true;
}
static_assert(everyFixedTextAtItsName(), "the fixed texts stand in the order of FixedText");

// Each is whole lines, ended by line feeds alone, written in one piece.
consteval bool everyFixedTextInWholeLines() {
  for (const FixedTextRow& row : kFixedTexts) {
    if (!row.text.ends_with('\n') || row.text.find('\r') != std::string_view::npos) return false;
  }
  return true;
}
static_assert(everyFixedTextInWholeLines(), "a fixed text is whole lines");

// A fixed text as it is written.
constexpr std::string_view fixedText(FixedText name) {
  return kFixedTexts[static_cast<std::size_t>(name)].text;
}

// The row of a message.
constexpr const MessageRow& messageRow(Message message) {
  return kMessageCatalogue[static_cast<std::size_t>(message)];
}

// The number a report shows for a message.
constexpr std::int32_t messageNumber(Message message) { return messageRow(message).number; }

}  // namespace bocal
