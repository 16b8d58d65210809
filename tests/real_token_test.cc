// The converter of value tokens, layer by layer: the scanner's reading of the
// characters, the arithmetic on the kept digits, and the two together on the
// tokens that a user or a table file may hold.
#include "textio/real_token.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/input_test_support.h"

namespace bocal {
namespace {

using testing::bitsOf;

constexpr auto kNone = RealTokenFault::None;
constexpr auto kInvalid = RealTokenFault::InvalidCharacter;
constexpr auto kRange = RealTokenFault::OutOfRange;

std::string fault(RealTokenFault f) {
  switch (f) {
    case RealTokenFault::None:
      return "none";
    case RealTokenFault::InvalidCharacter:
      return "invalid character";
    case RealTokenFault::OutOfRange:
      return "out of range";
  }
  return "?";
}

// --- The scanner -----------------------------------------------------------

struct ScanCase {
  std::string token;
  RealTokenFault fault;
  std::size_t index;  // of the invalid character
  TokenKind kind;
  bool negative;
  std::uint64_t digits;
  int digitCount;
  std::int64_t exponent;  // value = 0.digits x 10^exponent
};

TEST(ScanRealToken, YieldsKeptDigitsExponentAndSign) {
  constexpr auto D = TokenKind::Digits;
  const std::vector<ScanCase> cases = {
      // Integer digits count for the exponent; leading zeros and signs do not.
      {"1.5", kNone, 0, D, false, 15, 2, 1},
      {"007", kNone, 0, D, false, 7, 1, 1},
      {"+-+5", kNone, 0, D, true, 5, 1, 1},
      {"0-5", kNone, 0, D, true, 5, 1, 1},
      {"100.0", kNone, 0, D, false, 1000, 4, 3},
      {"1.05", kNone, 0, D, false, 105, 3, 1},
      {"5.", kNone, 0, D, false, 5, 1, 1},
      // Zeros between the point and the first significant digit lower E.
      {"0.0012", kNone, 0, D, false, 12, 2, -2},
      {"-.5e-1", kNone, 0, D, true, 5, 1, -1},
      {"00.000", kNone, 0, D, false, 0, 0, -3},
      // Exponent letters E D Q in either case, or a sign alone.
      {"-12.50e-1", kNone, 0, D, true, 1250, 4, 1},
      {"1.5q0", kNone, 0, D, false, 15, 2, 1},
      {"1.5D+2", kNone, 0, D, false, 15, 2, 3},
      {"15-1", kNone, 0, D, false, 15, 2, 1},
      {".15+1", kNone, 0, D, false, 15, 2, 1},
      {"1.5e", kNone, 0, D, false, 15, 2, 1},
      {"1.5e+", kNone, 0, D, false, 15, 2, 1},
      {"1e00012", kNone, 0, D, false, 1, 1, 13},
      {"1e4968", kNone, 0, D, false, 1, 1, 4969},
      // Only ten significant digits are kept; integer digits still count.
      {"1234567890123", kNone, 0, D, false, 1234567890, 10, 13},
      {"1.23456789012345", kNone, 0, D, false, 1234567890, 10, 1},
      {"0.000012345678909", kNone, 0, D, false, 1234567890, 10, -4},
      // Without a significant digit the exponent digits end the scan at once.
      {"e5x", kNone, 0, D, false, 0, 0, 0},
      {"-0e5x", kNone, 0, D, true, 0, 0, 0},
      {".+7*", kNone, 0, D, false, 0, 0, 0},
      // Words.
      {"inf", kNone, 0, TokenKind::Infinity, false, 0, 0, 0},
      {"-Inf", kNone, 0, TokenKind::Infinity, true, 0, 0, 0},
      {"+0NaN", kNone, 0, TokenKind::NotANumber, false, 0, 0, 0},
      // Invalid characters: the first from the left.
      {"INFINITY", kInvalid, 0, D, false, 0, 0, 0},
      {"-in", kInvalid, 1, D, false, 0, 0, 0},
      {"1nan", kInvalid, 1, D, false, 0, 0, 0},
      {"1.2.3", kInvalid, 3, D, false, 0, 0, 0},
      {"12.5mm", kInvalid, 4, D, false, 0, 0, 0},
      {"1e5x", kInvalid, 3, D, false, 0, 0, 0},
      {"1e+-5", kInvalid, 3, D, false, 0, 0, 0},
      {"1ee5", kInvalid, 2, D, false, 0, 0, 0},
      {"1e5.", kInvalid, 3, D, false, 0, 0, 0},
      {".e.", kInvalid, 2, D, false, 0, 0, 0},
      {"3*1", kInvalid, 1, D, false, 0, 0, 0},
      // An exponent passing 4968 ends the scan before later characters.
      {"1e4969", kRange, 0, D, false, 0, 0, 0},
      {"1e-99999x", kRange, 0, D, false, 0, 0, 0},
      {"1e99999x", kRange, 0, D, false, 0, 0, 0},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE("token \"" + c.token + "\"");
    const ScannedReal s = scanRealToken(c.token);
    ASSERT_EQ(fault(s.fault), fault(c.fault));
    if (c.fault == kInvalid) {
      EXPECT_EQ(s.index, c.index);
    }
    if (c.fault != kNone) continue;
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.negative, c.negative);
    EXPECT_EQ(s.digits, c.digits);
    EXPECT_EQ(s.digitCount, c.digitCount);
    if (c.digitCount != 0) {
      EXPECT_EQ(s.exponent, c.exponent);
    }
  }
}

// --- The arithmetic on the kept digits -------------------------------------

struct DigitsCase {
  std::string what;
  ScannedReal in;
  RealTokenFault fault;
  std::uint32_t bits;
};

ScannedReal digits(std::uint64_t n, int count, std::int64_t e, bool negative = false) {
  ScannedReal s;
  s.digits = n;
  s.digitCount = count;
  s.exponent = e;
  s.negative = negative;
  return s;
}

ScannedReal word(TokenKind kind, bool negative) {
  ScannedReal s;
  s.kind = kind;
  s.negative = negative;
  return s;
}

TEST(ConvertKeptDigits, RoundsTheScaledProductToAReal) {
  const std::vector<DigitsCase> cases = {
      {"0.1", digits(1, 1, 0), kNone, 0x3DCCCCCD},
      {"1 with trailing zeros", digits(1000, 4, 1), kNone, 0x3F800000},
      {"-0.5", digits(5, 1, 0, true), kNone, 0xBF000000},
      {"no digit, negative: +0", digits(0, 0, 7, true), kNone, 0x00000000},
      {"0.1234567890 x 10^1", digits(1234567890, 10, 1), kNone, 0x3F9E0652},
      // A tie between two reals goes to the even one.
      {"16777217", digits(16777217, 8, 8), kNone, 0x4B800000},
      {"16777219", digits(16777219, 8, 8), kNone, 0x4B800002},
      // Largest real, and just past the midpoint to 2^128.
      {"3.4028235e38", digits(34028235, 8, 39), kNone, 0x7F7FFFFF},
      {"3.4028236e38", digits(34028236, 8, 39), kRange, 0},
      {"E above 39", digits(1, 1, 40), kRange, 0},
      // Smallest subnormal, and the small threshold just under 2^-149.
      {"1.5e-45", digits(15, 2, -44), kNone, 0x00000001},
      {"1.4012985e-45, above 1.4012984591045735e-45", digits(14012985, 8, -44), kNone, 0x00000001},
      {"1.4012984e-45, below it", digits(14012984, 8, -44), kRange, 0},
      {"1.4e-45", digits(14, 2, -44), kRange, 0},
      {"1e-45", digits(1, 1, -44), kRange, 0},
      {"E below -45", digits(9999999999, 10, -46), kRange, 0},
      {"subnormal 1e-40", digits(1, 1, -39), kNone, 0x000116C2},
      // Words.
      {"inf", word(TokenKind::Infinity, false), kNone, 0x7F800000},
      {"-inf", word(TokenKind::Infinity, true), kNone, 0xFF800000},
      {"nan", word(TokenKind::NotANumber, false), kNone, 0x7FFFFFFF},
      {"-nan", word(TokenKind::NotANumber, true), kNone, 0xFFFFFFFF},
  };
  for (const DigitsCase& c : cases) {
    SCOPED_TRACE(c.what);
    const RealTokenResult r = convertKeptDigits(c.in);
    ASSERT_EQ(fault(r.fault), fault(c.fault));
    if (c.fault == kNone) {
      EXPECT_EQ(bitsOf(r.value), c.bits) << std::hex << bitsOf(r.value);
    }
  }
}

// --- Whole tokens, as they stand in a line ----------------------------------

struct TokenCase {
  std::string token;
  RealTokenFault fault;
  std::uint32_t bits;  // when there is a value
  std::size_t index;   // of an invalid character
};

TEST(ConvertRealToken, GivesTheRealOrTheFirstFault) {
  const std::vector<TokenCase> cases = {
      {"1.5D0", kNone, 0x3FC00000, 0},
      {"1.5q0", kNone, 0x3FC00000, 0},
      {"15-1", kNone, 0x3FC00000, 0},
      {".15+1", kNone, 0x3FC00000, 0},
      {"+1.5", kNone, 0x3FC00000, 0},
      {"1.5e+", kNone, 0x3FC00000, 0},
      {"1.5e", kNone, 0x3FC00000, 0},
      {"1.5+1", kNone, 0x41700000, 0},
      {".5", kNone, 0x3F000000, 0},
      {"5.", kNone, 0x40A00000, 0},
      {"-.5e-1", kNone, 0xBD4CCCCD, 0},
      {"007", kNone, 0x40E00000, 0},
      {"+", kNone, 0x00000000, 0},
      {"-", kNone, 0x00000000, 0},
      {".", kNone, 0x00000000, 0},
      {"e5", kNone, 0x00000000, 0},
      {"-0", kNone, 0x00000000, 0},
      {"0e5x", kNone, 0x00000000, 0},
      {"1e5x", kInvalid, 0, 3},
      {"--5", kNone, 0xC0A00000, 0},
      {"0-5", kNone, 0xC0A00000, 0},
      {"inf", kNone, 0x7F800000, 0},
      {"-Inf", kNone, 0xFF800000, 0},
      {"NaN", kNone, 0x7FFFFFFF, 0},
      {"-nan", kNone, 0xFFFFFFFF, 0},
      {"INFINITY", kInvalid, 0, 0},
      {"1.23456789012345", kNone, 0x3F9E0652, 0},
      {"0.1", kNone, 0x3DCCCCCD, 0},
      {"3.4028235e38", kNone, 0x7F7FFFFF, 0},
      {"3.4028236e38", kRange, 0, 0},
      {"1e39", kRange, 0, 0},
      {"1e-99999", kRange, 0, 0},
      {"1.5e-45", kNone, 0x00000001, 0},
      {"1.4e-45", kRange, 0, 0},
      {"1e-45", kRange, 0, 0},
      {"0." + std::string(47, '0') + "1", kRange, 0, 0},
      {"1e99999x", kRange, 0, 0},
      {"1.2.3", kInvalid, 0, 3},
      {"12.5mm", kInvalid, 0, 4},
      // Digits after the tenth are dropped, not rounded: this decimal lies
      // above the midpoint 2^24 + 1, but its first ten digits are the tie.
      {"16777217.00000001", kNone, 0x4B800000, 0},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE("token \"" + c.token + "\"");
    const RealTokenResult r = convertRealToken(c.token);
    ASSERT_EQ(fault(r.fault), fault(c.fault));
    if (c.fault == kNone) {
      EXPECT_EQ(bitsOf(r.value), c.bits) << std::hex << bitsOf(r.value);
    }
    if (c.fault == kInvalid) {
      EXPECT_EQ(r.index, c.index);
    }
  }
}

// --- A token in parts -------------------------------------------------------

std::string describe(const ScannedReal& s) {
  std::ostringstream out;
  out << fault(s.fault) << " index " << s.index << " kind " << static_cast<int>(s.kind)
      << " negative " << s.negative << " digits " << s.digits << " count " << s.digitCount
      << " exponent " << s.exponent;
  return out.str();
}

ScannedReal scanInParts(const std::string& token, const std::vector<std::size_t>& cuts,
                        char* invalid) {
  RealTokenScanner scanner;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    scanner.feed(std::string_view(token).substr(from, cut - from));
    from = cut;
  }
  scanner.feed(std::string_view(token).substr(from));
  *invalid = scanner.invalidCharacter();
  return scanner.finish();
}

// A token fed in parts, cut anywhere (inside digit runs, inside a word, right
// after the exponent letter), scans exactly as the whole token: the reader
// hands a token over as the line comes in.
TEST(RealTokenScanner, PartsScanAsTheWholeToken) {
  const std::vector<std::string> tokens = {
      "1.5",
      "007",
      "+-+5",
      "-.5e-1",
      "00.000",
      "0.0012",
      "1.5D0",
      "1.5q+1",
      "15-1",
      "1.5e",
      "123456789012345678",
      "0.000000000000123456789012",
      "12345678901234567890.5e-3",
      "INF",
      "-nan",
      "InFiNiTy",
      "IN",
      "nanx",
      "1e5x",
      "1.2.3",
      "12.5mm",
      "0e5x",
      "e5",
      "1e4969",
      "1e-99999x",
      "1e00000000004968",
      "3*1",
      std::string(40, '0') + "5",
      "1" + std::string(60, '0'),
      "-" + std::string(30, '9'),
  };
  for (const std::string& token : tokens) {
    const ScannedReal whole = scanRealToken(token);
    // Every way of cutting the token in two, and in three for short tokens.
    std::vector<std::vector<std::size_t>> cutting;
    for (std::size_t a = 0; a <= token.size(); ++a) {
      cutting.push_back({a});
      for (std::size_t b = a; b <= token.size() && token.size() <= 24; ++b)
        cutting.push_back({a, b});
    }
    // And one character at a time.
    std::vector<std::size_t> each;
    for (std::size_t a = 1; a < token.size(); ++a) each.push_back(a);
    cutting.push_back(each);
    for (const auto& cuts : cutting) {
      std::ostringstream where;
      where << "token \"" << token << "\" cut at";
      for (std::size_t cut : cuts) where << " " << cut;
      SCOPED_TRACE(where.str());
      char invalid = 0;
      const ScannedReal parts = scanInParts(token, cuts, &invalid);
      ASSERT_EQ(describe(parts), describe(whole));
      if (whole.fault == kInvalid) {
        EXPECT_EQ(invalid, token[whole.index]);
      }
    }
  }
}

}  // namespace
}  // namespace bocal
