// Read operations of the free-form reader over lines held in memory: what
// each target receives, which fault is reported and with what. Every case is
// run with several piece sizes, down to one byte, so that the bytes of a token
// reach the line source in separate pieces.
#include "textio/free_form_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/input_test_support.h"
#include "tests/support/memory_line_source.h"

namespace bocal {
namespace {

using testing::bitsOf;
using testing::inColumns;
using testing::kSentinelBits;
using testing::printable;
using testing::RaisedReport;
using testing::ThrowingSink;

constexpr std::uint32_t U = kSentinelBits;  // the target kept its value
constexpr std::size_t kPieceSizes[] = {1, 2, 3, 7, 64, LineSource::kDefaultPieceSize};
constexpr std::int32_t kChannel = 7;

// The expected bit patterns of reals written in the tables below.
constexpr std::uint32_t k0 = 0x00000000, k1 = 0x3F800000, k2 = 0x40000000, k3 = 0x40400000,
                        k4 = 0x40800000, k5 = 0x40A00000, k6 = 0x40C00000, k7 = 0x40E00000,
                        k8 = 0x41000000, k9 = 0x41100000, k10 = 0x41200000, k11 = 0x41300000,
                        k12 = 0x41400000, kHalf = 0x3F000000, k1p5 = 0x3FC00000, k12p5 = 0x41480000;

// The outcome of one read operation: the targets afterwards, or the report.
struct Outcome {
  std::vector<std::uint32_t> bits;
  std::optional<RaisedReport> report;
};

// Runs read operations of the given target counts in turn on one channel,
// until one of them raises a report (which ends the run).
std::vector<Outcome> runReads(const std::string& input, const std::vector<std::size_t>& counts,
                              std::size_t pieceSize) {
  MemoryLineSource source(input, pieceSize);
  ThrowingSink sink;
  FreeFormReader reader(source, kChannel, sink);
  std::vector<Outcome> outcomes;
  for (std::size_t count : counts) {
    std::vector<float> targets(count, std::bit_cast<float>(kSentinelBits));
    Outcome outcome;
    try {
      reader.readReals(targets);
    } catch (const RaisedReport& report) {
      outcome.report = report;
    }
    for (float t : targets) outcome.bits.push_back(bitsOf(t));
    outcomes.push_back(outcome);
    if (outcome.report) break;
  }
  return outcomes;
}

std::string describe(const std::vector<Outcome>& outcomes) {
  std::ostringstream out;
  for (const Outcome& o : outcomes) {
    out << "[";
    for (std::uint32_t b : o.bits) out << " " << std::hex << b;
    out << " ]";
    if (o.report) out << " " << *o.report;
    out << "\n";
  }
  return out.str();
}

// --- Values, null values, repeats and slashes ---------------------------------

struct ValuesCase {
  std::string input;
  std::vector<std::vector<std::uint32_t>> reads;  // one list of resulting bits per read
};

void expectValues(const std::vector<ValuesCase>& cases) {
  for (const ValuesCase& c : cases) {
    std::vector<std::size_t> counts;
    for (const auto& read : c.reads) counts.push_back(read.size());
    for (std::size_t piece : kPieceSizes) {
      SCOPED_TRACE("input \"" + printable(c.input) + "\", piece size " + std::to_string(piece));
      const std::vector<Outcome> got = runReads(c.input, counts, piece);
      std::vector<Outcome> want;
      for (const auto& read : c.reads) want.push_back({read, std::nullopt});
      EXPECT_EQ(describe(got), describe(want));
    }
  }
}

TEST(FreeFormReader, SixTargetReads) {
  expectValues({
      {"1 2 3 4 5 6\n", {{k1, k2, k3, k4, k5, k6}}},
      // Values left on the last line are thrown away: the next read starts
      // on the line after.
      {"1,2,3\n4 5 6 7 8\n9 10 11 12 1 2\n",
       {{k1, k2, k3, k4, k5, k6}, {k9, k10, k11, k12, k1, k2}}},
      // A second comma is a null value; blanks around a comma are not.
      {"1,,3,,5,6\n", {{k1, U, k3, U, k5, k6}}},
      {"1, 2 ,3 ,, 5\n6\n", {{k1, k2, k3, U, k5, k6}}},
      {",2\n3 4 5 6\n", {{U, k2, k3, k4, k5, k6}}},
      // The comma ending a line separates; the one opening the next is null.
      {"1,\n,2,3,4,5\n", {{k1, U, k2, k3, k4, k5}}},
      {"1 2 3\n\n  \t \n4 5 6\n", {{k1, k2, k3, k4, k5, k6}}},
      {"1 2 / 9\n7\n", {{k1, k2, U, U, U, U}, {k7}}},
      {"6*0.5\n", {{kHalf, kHalf, kHalf, kHalf, kHalf, kHalf}}},
      {"10*0.5 8\n9\n", {{kHalf, kHalf, kHalf, kHalf, kHalf, kHalf}, {k9}}},
      {"2*1.5 2* 7\n8\n", {{k1p5, k1p5, U, U, k7, k8}}},
      {"3*,4\n5 6\n", {{U, U, U, k4, k5, k6}}},
      // More repeat forms: null values up to the line end, a slash after the
      // asterisk, a comma after a repeated value, leading signs and zeros.
      {"1 2*\n3 4 5\n", {{k1, U, U, k3, k4, k5}}},
      {"1 2*/ 3\n4\n", {{k1, U, U, U, U, U}, {k4}}},
      {"2*3,,4 +0002*1\n", {{k3, k3, U, k4, k1, k1}}},
      {"2*\t,5 6 7 8\n", {{U, U, k5, k6, k7, k8}}},
      // Plus signs and zeros may mix before the first non-zero digit.
      {"0+2*5 1 2 3 4\n", {{k5, k5, k1, k2, k3, k4}}},
      // A tab right after a token of digits and signs ends it, as a blank
      // does: a plain value, a signed one, and the value of a repeat form.
      {"1\t2\t3\t4\t5\t6\n", {{k1, k2, k3, k4, k5, k6}}},
      {"-4\t11\t+6\t-2\t5\t12\n", {{0xC0800000, k11, k6, 0xC0000000, k5, k12}}},
      {"2*3\t4\t2*-3\t5\n", {{k3, k3, k4, 0xC0400000, 0xC0400000, k5}}},
      // A read that goes on to a line of 64 characters or more, directly or
      // after blank lines, reads every value of it, whether the blanks in the
      // columns come before the values, after them, or only partly fill each
      // half of a 16-character column.
      {"1 2\n" + inColumns({"3", "4", "5", "6"}, 16, true) + "\n", {{k1, k2, k3, k4, k5, k6}}},
      {"1 2\n" + inColumns({"3", "4", "5", "6"}, 16, false) + "\n", {{k1, k2, k3, k4, k5, k6}}},
      {"1 2\n" + inColumns({"3", "4", "5", "6", "7", "8", "9", "10"}, 8, true) + "\n",
       {{k1, k2, k3, k4, k5, k6}}},
      {"1 2\n" + std::string(63, ' ') + "\n" + inColumns({"3", "4", "5", "6"}, 16, true) + "\n",
       {{k1, k2, k3, k4, k5, k6}}},
      {"1 2 3 4 5\n" + inColumns({"", "", "", "6"}, 16, true) + "\n", {{k1, k2, k3, k4, k5, k6}}},
  });
}

TEST(FreeFormReader, OneTargetReads) {
  expectValues({
      {"12,5\n7\n", {{k12}, {k7}}},
      {"12.5 mm\n7\n", {{k12p5}, {k7}}},
      {"\n7\n", {{k7}}},
      {"/\n7\n", {{U}, {k7}}},
      {",\n7\n", {{U}, {k7}}},
      {"-.5e-1\n", {{0xBD4CCCCD}}},
      {"-Inf\n", {{0xFF800000}}},
      {"0e5x\n", {{k0}}},
      // Carriage returns are removed wherever they stand.
      {"1.5\r2\n", {{0x3FC28F5C}}},
      {"1 2 3\r\n4 5 6\r\n7\r\n", {{k1, k2, k3}, {k4, k5, k6}, {k7}}},
      // A last line without a line feed is a line.
      {"\n\n7", {{k7}}},
  });
}

// --- Faults ------------------------------------------------------------------

struct FaultCase {
  std::string input;
  std::vector<std::size_t> counts;  // the reads made; the last one raises
  std::int32_t message;
  std::string insert;
  std::optional<std::string> line;         // the record display's line, if any
  std::optional<std::int64_t> position;    // 173: characters before the offending one
  std::vector<std::uint32_t> lastTargets;  // the raising read's targets afterwards
};

TEST(FreeFormReader, ReportsTheFirstFault) {
  const std::vector<FaultCase> cases = {
      // 21: no line left.
      {"1 2 3\n", {6}, 21, "", std::nullopt, std::nullopt, {k1, k2, k3, U, U, U}},
      {"", {1}, 21, "", std::nullopt, std::nullopt, {U}},
      {"\x1A\n7\n", {1}, 21, "", std::nullopt, std::nullopt, {U}},
      {"1 2 3 4 5 6 1 2 3 4 5 6 1 2 3 4 5 6\n",
       {6, 6},
       21,
       "",
       std::nullopt,
       std::nullopt,
       {U, U, U, U, U, U}},
      {"1\n  \n\t\n", {2}, 21, "", std::nullopt, std::nullopt, {k1, U}},
      // 173: the character, the whole line and the position in it.
      {"12.5mm\n", {1}, 173, "m", "12.5mm", 4, {U}},
      {"INFINITY\n", {1}, 173, "I", "INFINITY", 0, {U}},
      {"1e5x\n", {1}, 173, "x", "1e5x", 3, {U}},
      {"1.2.3\n", {1}, 173, ".", "1.2.3", 3, {U}},
      {"x*5\n", {1}, 173, "x", "x*5", 0, {U}},
      {"1 2 3 4 5 6\n 1,\t2x 3 4\n", {6, 6}, 173, "x", " 1,\t2x 3 4", 5, {k1, U, U, U, U, U}},
      {"1\r2x\r\n", {1}, 173, "x", "12x", 2, {U}},
      {"2-*5\n", {1}, 173, "-", "2-*5", 1, {U}},
      {"2*3*4\n", {3}, 173, "*", "2*3*4", 3, {U, U, U}},
      // 176: the token's text; the rest of the line is not looked at.
      {"1e99999x\n", {1}, 176, "1e99999x", std::nullopt, std::nullopt, {U}},
      {"3.4028236E38 x\n", {1}, 176, "3.4028236E38", std::nullopt, std::nullopt, {U}},
      {"3*1e40\n", {6}, 176, "1e40", std::nullopt, std::nullopt, {U, U, U, U, U, U}},
      {"1 1e-99999\n", {6}, 176, "1e-99999", std::nullopt, std::nullopt, {k1, U, U, U, U, U}},
      {"2*1e99999*5\n", {2}, 176, "1e99999*5", std::nullopt, std::nullopt, {U, U}},
      // 182, 184, 185: an item that opens with the wrong character.
      {"'ab'\n", {1}, 182, "", std::nullopt, std::nullopt, {U}},
      {"1 \"2\"\n", {2}, 182, "", std::nullopt, std::nullopt, {k1, U}},
      {"2*'a'\n", {2}, 182, "", std::nullopt, std::nullopt, {U, U}},
      {"(1.0,2.0)\n", {1}, 184, "", "(1.0,2.0)", std::nullopt, {U}},
      {"2*(1.0,2.0) 5\n", {2}, 184, "", "2*(1.0,2.0) 5", std::nullopt, {U, U}},
      {"*5\n", {1}, 185, "", "*5", std::nullopt, {U}},
      {"0*5\n", {1}, 185, "", "0*5", std::nullopt, {U}},
      {"-2*5\n", {1}, 185, "", "-2*5", std::nullopt, {U}},
      // Zeros before the minus sign are skipped like leading zeros.
      {"00-2*5\n", {1}, 185, "", "00-2*5", std::nullopt, {U}},
      {"2**5\n", {2}, 185, "", "2**5", std::nullopt, {U, U}},
  };
  for (const FaultCase& c : cases) {
    for (std::size_t piece : kPieceSizes) {
      SCOPED_TRACE("input \"" + printable(c.input) + "\", piece size " + std::to_string(piece));
      const std::vector<Outcome> got = runReads(c.input, c.counts, piece);
      ASSERT_EQ(got.size(), c.counts.size()) << describe(got);
      const Outcome& last = got.back();
      ASSERT_TRUE(last.report.has_value()) << describe(got);
      const RaisedReport& r = *last.report;
      EXPECT_EQ(r.message, c.message) << r;
      EXPECT_EQ(r.channel, kChannel);
      EXPECT_EQ(r.insert, c.insert);
      EXPECT_EQ(r.hasLine, c.line.has_value());
      if (c.line) {
        EXPECT_EQ(r.line, *c.line);
      }
      EXPECT_EQ(r.hasPosition, c.position.has_value());
      if (c.position) {
        EXPECT_EQ(r.position, *c.position);
      }
      EXPECT_EQ(last.bits, c.lastTargets) << describe(got);
    }
  }
}

// A line far longer than any piece: the position and the line of a report
// still cover all of it, and a value after it is read whole.
TEST(FreeFormReader, LongLinesKeepTheirPositions) {
  const std::string blanks(100000, ' ');
  struct LongCase {
    std::string what;
    std::string input;
    std::optional<std::int64_t> position;
    std::uint32_t bits;
  };
  const std::vector<LongCase> cases = {
      {"value after blanks", blanks + "12.5\n", std::nullopt, k12p5},
      {"invalid character after blanks", blanks + "12.5mm\n", 100004, U},
      {"long token of leading zeros", std::string(100000, '0') + "5\n", std::nullopt, k5},
  };
  for (const LongCase& c : cases) {
    for (std::size_t piece :
         {std::size_t{1000}, std::size_t{4096}, LineSource::kDefaultPieceSize}) {
      SCOPED_TRACE(c.what + ", piece size " + std::to_string(piece));
      const std::vector<Outcome> got = runReads(c.input, {1}, piece);
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].bits, std::vector<std::uint32_t>{c.bits});
      ASSERT_EQ(got[0].report.has_value(), c.position.has_value()) << describe(got);
      if (c.position) {
        EXPECT_EQ(got[0].report->position, *c.position);
        EXPECT_EQ(got[0].report->line, c.input.substr(0, c.input.size() - 1));
      }
    }
  }
}

// Tokens and repeat counts longer than anything the reader keeps of them are
// read as they come: a value, a fault at its true position, or a value out of
// range whose report copies the whole token out of the line.
TEST(FreeFormReader, LongTokensAreReadAsTheyCome) {
  const std::string zeros(5000, '0');
  struct LongTokenCase {
    std::string what;
    std::string input;
    std::size_t count;
    std::vector<std::uint32_t> bits;  // the targets afterwards
    std::int32_t message;             // 0: no report
    std::string insert;
    std::optional<std::int64_t> position;
  };
  const std::vector<LongTokenCase> cases = {
      {"leading zeros", zeros + "7 8\n", 2, {k7, k8}, 0, "", std::nullopt},
      {"zeros after the point", "1." + zeros + "5\n", 1, {k1}, 0, "", std::nullopt},
      {"a long repeat count", zeros + "2*7\n", 2, {k7, k7}, 0, "", std::nullopt},
      {"too large", "2 1" + zeros + "E1\n", 2, {k2, U}, 176, "1" + zeros + "E1", std::nullopt},
      {"too large after a repeat count",
       "2*1" + zeros + "\n",
       2,
       {U, U},
       176,
       "1" + zeros,
       std::nullopt},
      {"an invalid character at the end", "1" + zeros + "x\n", 1, {U}, 173, "x", 5001},
      {"an invalid character in a long repeat count",
       zeros + "x" + zeros + "*2\n",
       1,
       {U},
       173,
       "x",
       5000},
      {"a word that goes on", "inf" + zeros + "\n", 1, {U}, 173, "i", 0},
  };
  for (const LongTokenCase& c : cases) {
    for (std::size_t piece : {std::size_t{7}, std::size_t{4096}, LineSource::kDefaultPieceSize}) {
      SCOPED_TRACE(c.what + ", piece size " + std::to_string(piece));
      const std::vector<Outcome> got = runReads(c.input, {c.count}, piece);
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].bits, c.bits) << describe(got);
      ASSERT_EQ(got[0].report.has_value(), c.message != 0) << describe(got);
      if (!got[0].report) continue;
      const RaisedReport& r = *got[0].report;
      EXPECT_EQ(r.message, c.message);
      EXPECT_TRUE(r.insert == c.insert) << "insert of " << r.insert.size() << " characters";
      EXPECT_EQ(r.hasPosition, c.position.has_value());
      if (c.position) {
        EXPECT_EQ(r.position, *c.position);
      }
    }
  }
}

}  // namespace
}  // namespace bocal
