// Arbitrary bytes as the text of an input channel, read by a sequence of read
// operations. Each read either returns (its targets given values or left as
// they were) or raises one of the reader's messages, with fields that agree
// with each other and with the line (also the line as a report copies it out
// in pieces). The same bytes fetched in small pieces and in one piece must
// give exactly the same outcome.
//
// Input layout: byte 0 chooses the piece size, byte 1 the number of reads
// (1 to 4), byte 2 the target count of each read (two bits per read); the rest
// is the channel's text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "report/error_report.h"
#include "tests/input_test_support.h"
#include "tests/support/memory_line_source.h"
#include "textio/free_form_reader.h"
#include "textio/real_token.h"

namespace {

using bocal::testing::kSentinelBits;
using bocal::testing::ThrowingSink;
using Raised = bocal::testing::RaisedReport;
using bocal::Message;
constexpr auto number = bocal::messageNumber;

constexpr std::int32_t kChannel = 5;
constexpr std::size_t kPieceSizes[] = {1, 2, 3, 7, 64, 4096};
constexpr std::size_t kTargetCounts[] = {1, 6, 2, 3};

struct Outcome {
  std::vector<std::uint32_t> bits;  // every target of every read, in order
  bool raised = false;
  Raised report;

  bool operator==(const Outcome&) const = default;
};

[[noreturn]] void fail(const char* what, const Raised& r) {
  (void)std::fprintf(
      stderr, "fuzz_reader: %s (message %d, insert \"%s\", line of %zu, position %lld)\n", what,
      r.message, r.insert.c_str(), r.line.size(), static_cast<long long>(r.position));
  std::abort();
}

void check(bool condition, const char* what, const Raised& r) {
  if (!condition) fail(what, r);
}

bool isDelimiter(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

// The fields of a report agree with its message and with each other.
void checkReport(const Raised& r) {
  check(r.channel == kChannel, "wrong channel", r);
  check(r.line.find_first_of("\n\r\x1A") == std::string::npos, "line holds a line end or 1A", r);
  // The line that the report copies out in pieces is the one it holds.
  check(!r.hasLine || (r.copyEnd == bocal::LineCopy::Whole && r.copied == r.line),
        "copied line differs", r);
  switch (r.message) {
    case number(Message::EndOfFile):
    case number(Message::CharacterConstant):
      check(!r.hasLine && !r.hasPosition && r.insert.empty(),
            "end of file or character constant with extra fields", r);
      break;
    case number(Message::OutOfRange): {
      check(!r.hasLine && !r.hasPosition, "out of range with a line", r);
      check(!r.insert.empty(), "out of range without its token", r);
      // The token may hold a later asterisk (after a repeat count) when its
      // exponent passes 4968 before the scan gets there.
      check(r.insert[0] != '*', "out-of-range token opens with an asterisk", r);
      for (char c : r.insert) check(!isDelimiter(c), "out-of-range token holds a delimiter", r);
      const auto again = bocal::convertRealToken(r.insert);
      check(again.fault == bocal::RealTokenFault::OutOfRange,
            "out-of-range token converts without that fault", r);
      break;
    }
    case number(Message::InvalidCharacter):
      check(r.hasLine && r.hasPosition, "invalid character without line or position", r);
      check(r.insert.size() == 1, "invalid-character insert is not one character", r);
      check(r.position >= 0 && static_cast<std::uint64_t>(r.position) < r.line.size(),
            "invalid-character position off the line", r);
      check(r.line[static_cast<std::size_t>(r.position)] == r.insert[0],
            "invalid-character insert is not the marked character", r);
      check(!isDelimiter(r.insert[0]), "invalid character marks a delimiter", r);
      break;
    case number(Message::ComplexConstant):
      check(r.hasLine && !r.hasPosition && r.line.find('(') != std::string::npos,
            "complex constant fields", r);
      break;
    case number(Message::RepeatCount):
      check(r.hasLine && !r.hasPosition && r.line.find('*') != std::string::npos,
            "repeat count fields", r);
      break;
    default:
      fail("a message the reader cannot raise", r);
  }
}

Outcome run(const std::string& text, std::size_t pieceSize,
            const std::vector<std::size_t>& counts) {
  bocal::MemoryLineSource source(text, pieceSize);
  ThrowingSink sink;
  bocal::FreeFormReader reader(source, kChannel, sink);
  Outcome outcome;
  for (std::size_t count : counts) {
    std::vector<float> targets(count);
    for (float& t : targets) std::memcpy(&t, &kSentinelBits, sizeof t);
    try {
      reader.readReals(targets);
    } catch (const Raised& r) {
      checkReport(r);
      outcome.raised = true;
      outcome.report = r;
    }
    for (float t : targets) {
      std::uint32_t bits;
      std::memcpy(&bits, &t, sizeof bits);
      outcome.bits.push_back(bits);
    }
    if (outcome.raised) break;  // a report ends the run
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t pieceSize = kPieceSizes[data[0] % std::size(kPieceSizes)];
  const std::size_t reads = 1 + (data[1] & 3u);
  std::vector<std::size_t> counts;
  for (std::size_t i = 0; i < reads; ++i)
    counts.push_back(kTargetCounts[(data[2] >> (2 * i)) & 3u]);
  const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);

  const Outcome inPieces = run(text, pieceSize, counts);
  const Outcome whole = run(text, text.size() + 1, counts);  // all bytes in one piece
  if (!(inPieces == whole)) fail("the outcome depends on the piece size", inPieces.report);
  return 0;
}
