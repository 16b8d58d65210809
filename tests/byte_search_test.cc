// The byte scans of the text layer: the first or last byte in or out of a
// set, found at every offset around the 16-byte blocks and the 64- and
// 128-byte strides they test at once, from any alignment; and the carriage
// returns counted across many blocks, more than a byte-wide counter per block
// position holds.
#include "textio/byte_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace bocal {
namespace {

using Scan = const char* (*)(const char*, const char*);

struct ScanCase {
  const char* what;
  Scan scan;
  bool fromEnd;               // finds the last such byte, not the first
  std::string_view passed;    // bytes the scan passes over, laid in turn as the filler
  std::string_view stopping;  // bytes it stops at, laid in turn as the marks
};

// The sets the program scans for, and one set against bytes above 0x7F.
const ScanCase kScanCases[] = {
    {"past blanks within a line", findNoneOf<' ', '\t', '\r'>, false, " \t\r", "x\n\x1a,"},
    {"past blanks across lines", findNoneOf<' ', '\t', '\r', '\n'>, false, " \t\r\n", "x\x1a/"},
    {"past a run of spaces", findNoneOf<' '>, false, " ", "\tx\r"},
    {"to the end of a token", findAnyOf<' ', '\t', ',', '/'>, false, "1.e+-\r*", " \t,/"},
    {"to the end of a repeat count", findAnyOf<' ', '\t', ',', '/', '*'>, false, "0123456789",
     " \t,/*"},
    {"to a byte above 0x7F", findAnyOf<'\x80', '\xff'>, false, "\x7f\x81\xfe\x00", "\x80\xff"},
    {"back to the last line feed", findLastAnyOf<'\n'>, true, " \r\tx\x1a", "\n"},
    {"back past the blanks at the end", findLastNoneOf<' '>, true, " ", "\tx\n"},
};

// Lengths around the blocks and strides, and a few offsets of the start.
constexpr std::size_t kLengths[] = {0,  1,  2,  15, 16,  17,  31,  32,  33,  47,  48,  49,
                                    63, 64, 65, 79, 127, 128, 129, 191, 192, 193, 256, 257};
constexpr std::size_t kStarts[] = {0, 1, 7};

TEST(ByteSearch, FindsTheFirstOrLastByteOfASetAtEveryOffset) {
  for (const ScanCase& c : kScanCases) {
    SCOPED_TRACE(c.what);
    for (const std::size_t start : kStarts) {
      for (const std::size_t length : kLengths) {
        // Bytes outside the run that stop any scan that strays onto them.
        std::string buffer(start + length + 8, '#');
        char* const p = buffer.data() + start;
        char* const e = p + length;
        const auto fill = [&] {
          for (std::size_t i = 0; i < length; ++i) p[i] = c.passed[i % c.passed.size()];
        };
        // Where the run holds no byte to stop at, the scan gives its end.
        fill();
        EXPECT_EQ(c.scan(p, e) - p, static_cast<std::ptrdiff_t>(length))
            << "nothing to find, start " << start << ", length " << length;
        for (std::size_t at = 0; at < length; ++at) {
          for (const bool another : {false, true}) {
            fill();
            p[at] = c.stopping[at % c.stopping.size()];
            // Another one farther on in the direction of the scan: the
            // nearest is the one found.
            if (another && !c.fromEnd) p[length - 1] = c.stopping[0];
            if (another && c.fromEnd) p[0] = c.stopping[0];
            EXPECT_EQ(c.scan(p, e) - p, static_cast<std::ptrdiff_t>(at))
                << "start " << start << ", length " << length << ", at " << at
                << (another ? ", another beyond" : "");
          }
        }
      }
    }
  }
}

struct CountCase {
  const char* what;
  std::string bytes;
  std::uint64_t expected;
};

std::string everyThird(std::size_t length) {
  std::string bytes(length, ' ');
  for (std::size_t i = 0; i < length; i += 3) bytes[i] = '\r';
  return bytes;
}

TEST(ByteSearch, CountsCarriageReturnsAcrossManyBlocks) {
  // 4080 bytes give every block position 255 of them; 4096 give 256.
  const CountCase cases[] = {
      {"none", "", 0},
      {"one", "\r", 1},
      {"less than a block", std::string(15, '\r'), 15},
      {"a block", std::string(16, '\r'), 16},
      {"a block and one", std::string(17, '\r'), 17},
      {"255 a position, but one", std::string(4079, '\r'), 4079},
      {"255 a position", std::string(4080, '\r'), 4080},
      {"255 a position, and one", std::string(4081, '\r'), 4081},
      {"256 a position", std::string(4096, '\r'), 4096},
      {"256 a position, and one", std::string(4097, '\r'), 4097},
      {"a megabyte of them", std::string(1 << 20, '\r'), 1 << 20},
      {"among line feeds and blanks", std::string(5000, '\n') + " \r\r " + std::string(90, ' '), 2},
      {"every third byte of 100000", everyThird(100000), 33334},
      {"none in 100000", std::string(100000, '\x8d'), 0},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::size_t start : kStarts) {
      const std::string bytes = std::string(start, '\r') + c.bytes;
      const char* p = bytes.data() + start;
      EXPECT_EQ(countOf<'\r'>(p, p + c.bytes.size()), c.expected) << "start " << start;
    }
  }
}

}  // namespace
}  // namespace bocal
