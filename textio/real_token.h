// Conversion of one value token of free-form input to a real value.
//
// Two stages with a small record between them:
//   scanRealToken    reads the characters and yields the kept digits, their
//                    count, the decimal exponent and the sign, or a fault;
//   convertKeptDigits does the binary arithmetic that turns them into a real.
// convertRealToken runs both. Nothing here reads a channel or reports: the
// reader turns a fault into a report.
//
// Example: "-12.50e-1" scans to digits = 1250, digitCount = 4, exponent = 1,
// negative = true (the value is -0.1250 times 10 to the power 1: the scanner
// keeps the trailing zero, the converter drops it), and converts to the real
// nearest to -1.25.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bocal {

enum class RealTokenFault : std::uint8_t {
  None,              // the token has a value
  InvalidCharacter,  // a character that cannot stand where it stands; `index` locates it
  OutOfRange,        // an exponent beyond 4968, or a value too large or too small for a real
};

// What the token stands for once its characters have been read.
enum class TokenKind : std::uint8_t {
  Digits,      // 0.d1...dn times 10 to the power `exponent`; no significant digit means zero
  Infinity,    // the word INF
  NotANumber,  // the word NAN
};

// The scanner's result. For Digits, `digits` holds the first ten significant
// digits (d1...dn as an integer, n = digitCount <= 10) and `exponent` is E of
// 0.d1...dn x 10^E. digitCount is 0 for a token without a significant digit.
struct ScannedReal {
  RealTokenFault fault = RealTokenFault::None;
  std::size_t index = 0;  // InvalidCharacter: index of the character within the token
  TokenKind kind = TokenKind::Digits;
  bool negative = false;  // at least one minus sign before the first significant digit
  std::uint64_t digits = 0;
  int digitCount = 0;
  std::int64_t exponent = 0;
};

// A converted token: a value, or the fault that stopped the conversion.
struct RealTokenResult {
  float value = 0.0f;
  RealTokenFault fault = RealTokenFault::None;
  std::size_t index = 0;  // InvalidCharacter: index of the character within the token
};

// Reads the characters of a token (the syntax of free-form numbers); the
// first fault from the left stops it.
ScannedReal scanRealToken(std::string_view token) noexcept;

// The same scan over a token that arrives in parts. A token runs up to the
// next delimiter of its line, and a line may be longer than anything the
// reader holds, so the reader hands the token over as the line comes in.
// Feeding the parts in order, then finish(), gives what scanRealToken gives
// for the whole token. Once the result is settled, later characters are
// counted but not examined: by a fault, or by an exponent digit after a
// token without a significant digit (whose value is zero whatever follows).
class RealTokenScanner {
 public:
  void feed(std::string_view part) noexcept;

  // The result for the characters fed so far, taken as the whole token.
  ScannedReal finish() const noexcept;

  // The character that finish() reports as invalid, exactly as it was fed.
  char invalidCharacter() const noexcept;

  // What the scan carries from one part to the next.
  struct Carry {
    ScannedReal out;
    std::uint8_t syntax = 0;  // the state of the number syntax; 0 is the start
    bool exponentNegative = false;
    bool settled = false;  // the result is known; the rest is not examined
    char invalid = 0;      // the invalid character, once found
    std::int32_t exponentMagnitude = 0;
    std::int64_t integerDigits = 0;  // every integer digit from the first significant one
    std::int64_t pointZeros = 0;     // zeros between the point and the first significant digit
    std::uint64_t fed = 0;           // characters fed before the current part
    // A letter I or N at the start: the rest of the token must spell INF or
    // NAN, so its first three characters and its length are all that counts.
    std::uint64_t wordStart = 0;
    std::uint64_t wordLength = 0;  // 0: no word begun
    std::uint32_t word = 0;        // its first three characters, the first in the low byte
  };

 private:
  Carry carry_;
};

// Turns kept digits into a real: trailing zeros dropped, range checks on the
// decimal exponent, two rounded binary64 products, the two thresholds, then
// rounding to binary32 and the sign. Faults other than OutOfRange pass through.
RealTokenResult convertKeptDigits(const ScannedReal& scanned) noexcept;

// The converter of one value token.
RealTokenResult convertRealToken(std::string_view token) noexcept;

}  // namespace bocal
