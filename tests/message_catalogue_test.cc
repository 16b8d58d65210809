#include "report/message_catalogue.h"
#include "report/report_lines.h"

#include <gtest/gtest.h>

#include <optional>

namespace bocal {
namespace {

// The row a report shows with `number`, or nothing for a number the program
// never raises. The program itself goes from a Message to its number only.
std::optional<MessageRow> findMessage(std::int32_t number) {
  for (const MessageRow& row : kMessageCatalogue) {
    if (row.number == number) return row;
  }
  return std::nullopt;
}

struct MessageCase {
  std::int32_t message;
  std::int32_t channel;
  std::string insert;
  std::string expected;
};

TEST(MessageCatalogue, MessageLinesFillTheirInserts) {
  const MessageCase cases[] = {
      {21, 7, "", "An end-of-file record was met during a read (unit= 7)."},
      {22, 6, "c library=fwrite", "An I/O error was detected (c library=fwrite, unit= 6)."},
      {22, 7, "system call=open, errno=13, system message=\"permission denied\"",
       "An I/O error was detected (system call=open, errno=13, system message=\"permission "
       "denied\", unit= 7)."},
      {72, 7, "", "An I/O statement cannot be executed for a directory (unit= 7)."},
      {173, 5, "m", "Invalid decimal character m was detected (unit= 5)."},
      // The token is shown in lower case, with no blank before "is".
      {176, 5, "1E39", "Real number (1e39)is out of range (unit= 5)."},
      {182, 5, "",
       "A character constant was given as a free-form input item for a numeric "
       "target (unit= 5)."},
      {184, 5, "", "An invalid complex constant was found in free-form input data (unit= 5)."},
      {185, 7, "", "An invalid repeat count was found in free-form input data (unit= 7)."},
      // A channel number of two digits fills the field.
      {21, 12, "", "An end-of-file record was met during a read (unit=12)."},
  };
  for (const MessageCase& c : cases) {
    ErrorReport report;
    report.message = findMessage(c.message).value().message;
    report.channel = c.channel;
    report.insert = c.insert;
    EXPECT_EQ(messageLine(report), c.expected) << "message " << c.message;
  }
}

// The parts around the text insert, for an insert copied out of a long
// line: the channel is filled in on either side, and the insert (in lower
// case where the text says so) goes between them.
TEST(MessageCatalogue, MessageLinePartsSurroundTheInsert) {
  struct PartsCase {
    std::int32_t message;
    std::string before;
    std::string after;
    bool hasInsert;
    bool inLowerCase;
  };
  const PartsCase cases[] = {
      {176, "Real number (", ")is out of range (unit= 7).", true, true},
      {173, "Invalid decimal character ", " was detected (unit= 7).", true, false},
      {22, "An I/O error was detected (", ", unit= 7).", true, false},
      {21, "An end-of-file record was met during a read (unit= 7).", "", false, false},
  };
  for (const PartsCase& c : cases) {
    ErrorReport report;
    report.message = findMessage(c.message).value().message;
    report.channel = 7;
    report.insert = "Xy";
    const MessageLineParts parts = messageLineParts(report);
    EXPECT_EQ(parts.before, c.before) << "message " << c.message;
    EXPECT_EQ(parts.after, c.after) << "message " << c.message;
    EXPECT_EQ(parts.hasInsert, c.hasInsert) << "message " << c.message;
    EXPECT_EQ(parts.insertInLowerCase, c.inLowerCase) << "message " << c.message;
  }
}

TEST(MessageCatalogue, LevelsAndRecordDisplays) {
  struct Row {
    std::int32_t number;
    Level level;
    RecordDisplay display;
  };
  const Row rows[] = {
      {21, Level::S, RecordDisplay::None},      {22, Level::S, RecordDisplay::None},
      {72, Level::E, RecordDisplay::None},      {173, Level::W, RecordDisplay::PositionMark},
      {176, Level::E, RecordDisplay::None},     {182, Level::W, RecordDisplay::None},
      {184, Level::E, RecordDisplay::LineOnly}, {185, Level::E, RecordDisplay::LineOnly},
  };
  for (const Row& row : rows) {
    const auto entry = findMessage(row.number);
    ASSERT_TRUE(entry.has_value()) << row.number;
    EXPECT_EQ(entry->level, row.level) << row.number;
    EXPECT_EQ(entry->display, row.display) << row.number;
  }
  EXPECT_FALSE(findMessage(999).has_value());
}

TEST(MessageCatalogue, PositionAndLocationLines) {
  EXPECT_EQ(positionLine(4), "(the relative position causing an error in a record = 4 )");
  EXPECT_EQ(positionLine(5000000000LL),
            "(the relative position causing an error in a record = 5000000000 )");
  EXPECT_EQ(locationLine(46), " Error occurs at or near line 46 of _MAIN__   ");
}

}  // namespace
}  // namespace bocal
