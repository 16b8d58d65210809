// The lines of a channel: carriage returns, line feeds, the byte 1A, the last
// line without a line feed, end of input for good; fetching a line in parts
// and skipping the rest of one without keeping it. Every case is run with
// several piece sizes.
#include "tests/input_test_support.h"
#include "tests/support/memory_line_source.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace bocal {
namespace {

using testing::inColumns;
using testing::printable;

constexpr std::size_t kPieceSizes[] = {1, 2, 3, 5, 64, LineSource::kDefaultPieceSize};

enum class Request { Next, NextNonBlank };

// The whole current line, as a report copies it out of the source.
std::string wholeLine(LineSource& source) {
  const ReportedLine& line = source.reportLine();
  testing::StringPieces pieces;
  line.copy(0, line.length(), pieces);
  return pieces.text;
}

struct LinesCase {
  std::string input;
  Request request;
  std::vector<std::string> lines;  // what the requests yield before end of input
};

// Every line is taken whole; after the last one, end of input is met by
// every further request.
std::vector<std::string> collect(LineSource& source, Request request) {
  std::vector<std::string> lines;
  const auto next = [&] {
    return request == Request::Next ? source.nextLine() : source.nextNonBlankLine();
  };
  while (next()) lines.emplace_back(wholeLine(source));
  for (int again = 0; again < 3; ++again) {
    if (source.nextLine() || source.nextNonBlankLine())
      lines.emplace_back("<line after end of input>");
  }
  return lines;
}

TEST(LineSource, SplitsTheBytesIntoLines) {
  const std::vector<LinesCase> cases = {
      {"a\nbc\n", Request::Next, {"a", "bc"}},
      {"a\nbc", Request::Next, {"a", "bc"}},
      {"\n\nx\n", Request::Next, {"", "", "x"}},
      {"", Request::Next, {}},
      // Carriage returns vanish wherever they stand.
      {"a\r\nbc\r\n", Request::Next, {"a", "bc"}},
      {"1.5\r2\n", Request::Next, {"1.52"}},
      {"\r\r\n\r", Request::Next, {""}},
      {"a\n\r", Request::Next, {"a"}},
      // The byte 1A ends the data; what stands before it on its line is a line.
      {"a\nb\x1A"
       "c\nd\n",
       Request::Next,
       {"a", "b"}},
      {"a\n\x1A\nb\n", Request::Next, {"a"}},
      {"\x1A", Request::Next, {}},
      // Lines of blanks and tabs are passed over; the line found keeps its
      // leading blanks.
      {"  \n\t\n \r\n x \n\n", Request::NextNonBlank, {" x "}},
      {" \t \n  y", Request::NextNonBlank, {"  y"}},
      {"\n \n\t", Request::NextNonBlank, {}},
      {" \n  \x1A  x\n", Request::NextNonBlank, {}},
      {"a\n\n \nb\n", Request::NextNonBlank, {"a", "b"}},
      {std::string(300, ' ') + "\n" + std::string(200, '\t') + "z\n",
       Request::NextNonBlank,
       {std::string(200, '\t') + "z"}},
      {std::string(1000, '\n') + std::string(1, '\0') + "\n",
       Request::NextNonBlank,
       {std::string(1, '\0')}},
      // Blank lines passed over in blocks of 64 bytes, then a row of columns
      // whose blanks stand before, after, or in part of each half of the values'
      // 16-byte blocks: the row is found whole.
      {std::string(64, '\n') + inColumns({"1.5", "2.5", "3.5", "4.5"}, 16, true) + "\n",
       Request::NextNonBlank,
       {inColumns({"1.5", "2.5", "3.5", "4.5"}, 16, true)}},
      {std::string(64, '\n') + inColumns({"1.5", "2.5", "3.5", "4.5"}, 16, false) + "\n",
       Request::NextNonBlank,
       {inColumns({"1.5", "2.5", "3.5", "4.5"}, 16, false)}},
      {std::string(64, '\n') + inColumns({"1", "2", "3", "4", "5", "6", "7", "8"}, 8, true) + "\n",
       Request::NextNonBlank,
       {inColumns({"1", "2", "3", "4", "5", "6", "7", "8"}, 8, true)}},
      // A value only in the last of the four 16-byte blocks.
      {std::string(64, '\n') + inColumns({"", "", "", "4.5"}, 16, true) + "\n",
       Request::NextNonBlank,
       {inColumns({"", "", "", "4.5"}, 16, true)}},
  };
  for (const LinesCase& c : cases) {
    for (std::size_t piece : kPieceSizes) {
      SCOPED_TRACE("input \"" + printable(c.input) + "\", piece size " + std::to_string(piece) +
                   (c.request == Request::Next ? ", nextLine" : ", nextNonBlankLine"));
      MemoryLineSource source(c.input, piece);
      EXPECT_EQ(collect(source, c.request), c.lines);
    }
  }
}

// The current line is fetched as far as it is looked at; the rest is skipped
// without being stored, and the next line starts after it.
TEST(LineSource, FetchesAndDiscardsPartsOfALine) {
  struct PartCase {
    std::string what;
    std::string input;
    std::size_t piece;
    std::size_t lookAt;      // characters of the first line looked at before discarding
    std::string afterwards;  // the line after, or "<end>"
  };
  const std::string longLine(100000, 'x');
  const std::vector<PartCase> cases = {
      {"discard after one piece", longLine + "\nok\n", 8, 0, "ok"},
      {"discard after several pieces", longLine + "\r\nok\n", 8, 20, "ok"},
      {"the rest holds carriage returns", "ab\r\r\rcd\r\nok\n", 2, 1, "ok"},
      {"the rest holds the end of the data", longLine + "\x1A" + "ok\nok\n", 64, 10, "<end>"},
      {"the rest runs to the end of the data", longLine, 64, 10, "<end>"},
  };
  for (const PartCase& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryLineSource source(c.input, c.piece);
    ASSERT_TRUE(source.nextLine());
    while (source.window().size() < c.lookAt) ASSERT_TRUE(source.extend());
    // Never more than the part looked at plus one piece is held.
    EXPECT_LE(source.window().size(), c.lookAt + c.piece);
    EXPECT_FALSE(source.lineComplete());
    source.discardRest();
    EXPECT_TRUE(source.lineComplete());
    EXPECT_LE(source.window().size(), c.lookAt + c.piece);
    EXPECT_EQ(source.nextLine() ? std::string(wholeLine(source)) : "<end>", c.afterwards);
  }
}

// A line fetched in parts reads the same as a line fetched whole.
TEST(LineSource, ExtendGrowsThePrefixUpToTheWholeLine) {
  const std::string line = "1.25 3.5e2 , 7/ x\r y";
  for (std::size_t piece : kPieceSizes) {
    SCOPED_TRACE("piece size " + std::to_string(piece));
    MemoryLineSource source(line + "\nnext\n", piece);
    ASSERT_TRUE(source.nextLine());
    std::string previous(source.window());
    while (source.extend()) {
      const std::string now(source.window());
      ASSERT_GT(now.size(), previous.size());
      ASSERT_EQ(now.substr(0, previous.size()), previous);
      previous = now;
    }
    EXPECT_TRUE(source.lineComplete());
    EXPECT_EQ(previous, "1.25 3.5e2 , 7/ x y");
    EXPECT_EQ(wholeLine(source), previous);
  }
}

}  // namespace
}  // namespace bocal

namespace bocal {
namespace {

// Blanks and tabs inside a line are passed over without being fetched: the
// position that comes back counts every character of the line (carriage
// returns excluded), and the window holds no more than a piece.
TEST(LineSource, SkipsBlanksInsideALineInBulk) {
  struct SkipCase {
    std::string what;
    std::string input;
    std::uint64_t from;      // a blank of the first line
    std::uint64_t position;  // what skipBlanks gives
    int character;           // the character there, or -1 at the line's end
    std::string nextLine;    // the line after, or "<end>"
  };
  const std::string many(100000, ' ');
  const std::vector<SkipCase> cases = {
      {"blanks and tabs", "a  \t \tb c\nz\n", 1, 6, 'b', "z"},
      {"a long run", "a" + many + "\t" + many + "b\nz\n", 1, 200002, 'b', "z"},
      {"carriage returns among the blanks", "a \r \r\r\tb\n", 1, 4, 'b', "<end>"},
      {"blanks up to the line feed", "a" + many + "\r\nz\n", 1, 100001, -1, "z"},
      {"blanks up to the byte 1A", "a" + many + "\x1A" + "z\n", 1, 100001, -1, "<end>"},
      {"blanks up to the end of the data", "a" + many, 1, 100001, -1, "<end>"},
      {"a blank before a comma", "1 ,2\n", 1, 2, ',', "<end>"},
  };
  for (const SkipCase& c : cases) {
    for (std::size_t piece : kPieceSizes) {
      SCOPED_TRACE(c.what + ", piece size " + std::to_string(piece));
      MemoryLineSource source(c.input, piece);
      ASSERT_TRUE(source.nextLine());
      while (source.windowStart() + source.window().size() <= c.from) ASSERT_TRUE(source.extend());
      const std::uint64_t at = source.skipBlanks(c.from);
      EXPECT_EQ(at, c.position);
      EXPECT_EQ(source.windowStart(), c.position);
      EXPECT_LE(source.window().size(), piece);
      int got = -1;
      if (!source.window().empty() || source.extend())
        got = static_cast<unsigned char>(source.window()[0]);
      EXPECT_EQ(got, c.character);
      EXPECT_EQ(source.nextLine() ? std::string(wholeLine(source)) : "<end>", c.nextLine);
    }
  }
}

// Released characters leave the window; the window then holds only what is
// still looked at, and positions keep counting from the line's start.
TEST(LineSource, ReleasedCharactersLeaveTheWindow) {
  const std::string line = "0123456789abcdefghij";
  for (std::size_t piece : kPieceSizes) {
    SCOPED_TRACE("piece size " + std::to_string(piece));
    MemoryLineSource source(line + "\n", piece);
    ASSERT_TRUE(source.nextLine());
    std::string seen;
    for (std::uint64_t at = 0;; ++at) {
      if (at == source.windowStart() + source.window().size() && !source.extend()) break;
      ASSERT_EQ(source.windowStart(), at);
      seen += source.window()[0];
      source.release(at + 1);
      EXPECT_LE(source.window().size(), piece);
    }
    EXPECT_EQ(seen, line);
  }
}

// A reported line is copied out whole, carriage returns removed, in pieces,
// whatever the reader has released or skipped.
TEST(LineSource, ReportLineCopiesTheWholeLine) {
  struct ReportCase {
    std::string what;
    std::string input;
    Request request;
    std::string line;             // the reported line
    std::uint64_t firstInWindow;  // where the window starts on the line
  };
  std::string pattern;
  for (int k = 1; pattern.size() < (std::size_t{3} << 20); k = k % 97 + 1) {
    pattern += std::string(static_cast<std::size_t>(k), ' ') + "\t" + std::to_string(k);
  }
  const std::vector<ReportCase> cases = {
      {"a short line", "x 1.5\r\n2\n", Request::Next, "x 1.5", 0},
      {"after blank lines, with its leading blanks", " \n\t\r\n  \r y z\n", Request::NextNonBlank,
       "   y z", 3},
      {"a line of megabytes with carriage returns", pattern + "\r\nz\n", Request::Next, pattern, 0},
      {"a long line without carriage returns", pattern + "\nz\n", Request::Next, pattern, 0},
      {"a line cut by the byte 1A",
       " b\rc\x1A"
       "d\n",
       Request::Next, " bc", 0},
  };
  for (const ReportCase& c : cases) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, LineSource::kDefaultPieceSize}) {
      if (piece == 1 && c.line.size() > 1000) continue;  // a byte at a time would only be slow
      SCOPED_TRACE(c.what + ", piece size " + std::to_string(piece));
      MemoryLineSource source(c.input, piece);
      ASSERT_TRUE(c.request == Request::Next ? source.nextLine() : source.nextNonBlankLine());
      EXPECT_EQ(source.windowStart(), c.firstInWindow);
      // The reader has looked at and released part of the line.
      source.release(c.firstInWindow + 2);
      const ReportedLine& reported = source.reportLine();
      EXPECT_EQ(reported.length(), c.line.size());
      testing::StringPieces whole;
      EXPECT_EQ(reported.copy(0, reported.length(), whole), LineCopy::Whole);
      EXPECT_EQ(whole.text, c.line);
      // Large pieces: a megabyte or the whole line at a time.
      EXPECT_LE(whole.pieces, c.line.size() / (std::size_t{1} << 20) + 1);
      // Any part of it, as for the token of a report.
      for (const auto& [begin, end] : {std::pair<std::uint64_t, std::uint64_t>{1, 4},
                                       {c.line.size() / 2, c.line.size()},
                                       {c.line.size() - 1, c.line.size() + 10}}) {
        testing::StringPieces part;
        EXPECT_EQ(reported.copy(begin, end, part), LineCopy::Whole);
        EXPECT_EQ(part.text, c.line.substr(std::min<std::size_t>(begin, c.line.size()),
                                           static_cast<std::size_t>(end - begin)))
            << "part " << begin << " to " << end;
      }
    }
  }
}

// The part of a line read so far can be copied out without waiting for the
// rest of the line, which is then read on as before.
TEST(LineSource, LineSoFarLeavesTheRestToCome) {
  const std::string line = "12\r34 " + std::string(300, ' ') + "5e99999 6";
  const std::string shown = "1234 " + std::string(300, ' ') + "5e99999 6";
  for (std::size_t piece : kPieceSizes) {
    SCOPED_TRACE("piece size " + std::to_string(piece));
    MemoryLineSource source(line + "\nnext\n", piece);
    ASSERT_TRUE(source.nextLine());
    while (source.windowStart() + source.window().size() <= 4) ASSERT_TRUE(source.extend());
    const std::uint64_t at = source.skipBlanks(4);
    ASSERT_EQ(at, 305u);
    while (source.windowStart() + source.window().size() < at + 7 && source.extend()) {
    }
    const std::uint64_t read = source.windowStart() + source.window().size();
    const ReportedLine& part = source.lineSoFar();
    EXPECT_EQ(part.length(), read);
    testing::StringPieces copied;
    EXPECT_EQ(part.copy(at, at + 7, copied), LineCopy::Whole);
    EXPECT_EQ(copied.text, "5e99999");
    testing::StringPieces all;
    EXPECT_EQ(part.copy(0, part.length(), all), LineCopy::Whole);
    EXPECT_EQ(all.text, shown.substr(0, static_cast<std::size_t>(read)));
    // The rest of the line comes on as if nothing had been copied.
    std::string rest(source.window());
    while (source.extend()) rest = std::string(source.window());
    EXPECT_EQ(rest, shown.substr(static_cast<std::size_t>(source.windowStart())));
    EXPECT_TRUE(source.nextLine());
    EXPECT_EQ(wholeLine(source), "next");
  }
}

}  // namespace
}  // namespace bocal
