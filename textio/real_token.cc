#include "textio/real_token.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

namespace bocal {

namespace {

// ---------------------------------------------------------------------------
// Constants of the conversion.

struct ConversionConstants {
  int keptDigits;                      // significant digits that take part in the value
  int exponentCutOff;                  // an explicit exponent of larger magnitude is out of range
  int smallestExponent;                // E below this: too small, whatever the digits
  int largestExponent;                 // E above this: too large, whatever the digits
  int exponentBias;                    // E - n + bias = 14q + r with q >= 0
  int scaleStep;                       // the 14 of 14q + r
  std::array<double, 14> powersOfTen;  // 10^r for r = 0..13
  std::array<std::uint64_t, 7> scaleBits;  // nearest binary64 to 10^(14q - 56)
  std::uint64_t tooLargeBits;              // a product above this is too large
  std::uint64_t tooSmallBits;              // a product at or below this is too small
};

constexpr ConversionConstants kConversion = {
    .keptDigits = 10,
    .exponentCutOff = 4968,
    .smallestExponent = -45,
    .largestExponent = 39,
    .exponentBias = 56,
    .scaleStep = 14,
    .powersOfTen = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13},
    .scaleBits = {0x344F62B0B257C0D2,   // 10^-56
                  0x37364CFDA3281E39,   // 10^-42
                  0x3A1FB0F6BE506019,   // 10^-28
                  0x3D06849B86A12B9B,   // 10^-14
                  0x3FF0000000000000,   // 10^0
                  0x42D6BCC41E900000,   // 10^14
                  0x45C027E72F1F1281},  // 10^28
    .tooLargeBits = 0x47EFFFFFF0000000,
    .tooSmallBits = 0x369FFFFFFE000000,
};

// The arithmetic below is binary32 and binary64 of IEEE 754, each double
// operation rounded once to binary64 (not carried wider, as 32-bit x86 code
// does on the x87 unit): with rounding to nearest and gradual underflow, the
// modes every platform starts in, the two products and the final rounding
// then give the same bits on every host. The words INF and NAN give fixed
// patterns, never a not-a-number made by the host's arithmetic.
static_assert(std::numeric_limits<float>::is_iec559);
static_assert(std::numeric_limits<double>::is_iec559);
static_assert(FLT_EVAL_METHOD == 0, "double operations must be evaluated in binary64");

// N has at most ten digits, and every ten-digit integer is below 2^53, so
// converting N to binary64 is exact: the first rounding is that of N x 10^r.
static_assert(9'999'999'999ULL < (1ULL << 53));
static_assert(static_cast<std::uint64_t>(static_cast<double>(9'999'999'999ULL)) ==
              9'999'999'999ULL);
static_assert(kConversion.keptDigits == 10);

// Every 10^r with r <= 13 is an integer below 2^53, hence exact.
static_assert(kConversion.powersOfTen[13] < 0x1p53);
static_assert(kConversion.powersOfTen[13] == 10'000'000'000'000.0);

// Within the exponent range that reaches the arithmetic (E from -45 to 39,
// n from 1 to 10), E - n + 56 runs from 1 to 94, so q = 0..6 and r = 0..13.
static_assert(kConversion.smallestExponent - kConversion.keptDigits + kConversion.exponentBias >=
              0);
static_assert((kConversion.largestExponent - 1 + kConversion.exponentBias) / kConversion.scaleStep <
              static_cast<int>(kConversion.scaleBits.size()));
static_assert(kConversion.scaleStep == static_cast<int>(kConversion.powersOfTen.size()));

// The scale factors are the binary64 values nearest to the powers of ten; the
// compiler's own rounding of the decimal literals agrees.
static_assert(kConversion.scaleBits[0] == std::bit_cast<std::uint64_t>(1e-56));
static_assert(kConversion.scaleBits[1] == std::bit_cast<std::uint64_t>(1e-42));
static_assert(kConversion.scaleBits[2] == std::bit_cast<std::uint64_t>(1e-28));
static_assert(kConversion.scaleBits[3] == std::bit_cast<std::uint64_t>(1e-14));
static_assert(kConversion.scaleBits[4] == std::bit_cast<std::uint64_t>(1e0));
static_assert(kConversion.scaleBits[5] == std::bit_cast<std::uint64_t>(1e14));
static_assert(kConversion.scaleBits[6] == std::bit_cast<std::uint64_t>(1e28));

// Too large: above the midpoint between the largest real (2^24 - 1) x 2^104
// and 2^128, where rounding to a real would no longer give a finite value.
static_assert(std::bit_cast<double>(kConversion.tooLargeBits) ==
              (static_cast<double>(std::numeric_limits<float>::max()) + 0x1p128) / 2);
static_assert(std::bit_cast<std::uint64_t>(3.4028235677973366e+38) == kConversion.tooLargeBits);

// Too small: at or below 1.4012984591045735e-45, that is 2^-149 (the smallest
// positive real) less 2^-177, just under it.
static_assert(std::bit_cast<double>(kConversion.tooSmallBits) == 0x1p-149 - 0x1p-177);
static_assert(std::bit_cast<std::uint64_t>(1.4012984591045735e-45) == kConversion.tooSmallBits);
static_assert(std::bit_cast<double>(kConversion.tooSmallBits) <
              static_cast<double>(std::numeric_limits<float>::denorm_min()));

constexpr std::uint32_t kPositiveInfinityBits = 0x7F800000;
constexpr std::uint32_t kNegativeInfinityBits = 0xFF800000;
constexpr std::uint32_t kPositiveNotANumberBits = 0x7FFFFFFF;
constexpr std::uint32_t kNegativeNotANumberBits = 0xFFFFFFFF;

// ---------------------------------------------------------------------------
// Syntax of a value token: the states and character classes of the number
// syntax, and what each character does in each state.

enum class Syntax : std::uint8_t {
  S,   // start: signs and leading zeros
  I,   // integer digits, from the first significant one
  F0,  // right after the point
  F,   // fraction digits
  X,   // after the exponent letter
  XS,  // after the exponent sign
  XD,  // exponent digits
};
constexpr std::size_t kStateCount = 7;

enum class CharClass : std::uint8_t {
  Plus,            // +
  Minus,           // -
  Zero,            // 0
  NonZero,         // 1 to 9
  Point,           // .
  ExponentLetter,  // E D Q, either case
  WordLetter,      // I N, either case: start of INF or NAN
  Other,           // anything else
};
constexpr std::size_t kClassCount = 8;

enum class Action : std::uint8_t {
  // Single characters: they change at most a flag.
  Invalid,        // the character cannot stand here
  None,           // nothing to record (a plus sign, a leading zero, the point, the letter)
  Negate,         // a minus sign before the first significant digit
  ExponentMinus,  // the explicit exponent is negative
  // Runs: the character begins something that takes the characters after it.
  IntegerDigit,   // a significant integer digit
  PointZero,      // a zero after the point: a fraction digit after integer digits, else E - 1
  FractionDigit,  // a significant fraction digit
  ExponentDigit,  // a digit of the explicit exponent
  Word,           // the rest of the token must be INF or NAN
};

struct Transition {
  Syntax next;
  Action action;
};

constexpr Transition kInvalid = {Syntax::S, Action::Invalid};

using enum Syntax;
using enum Action;

// Rows are states, columns the character classes in the order of CharClass.
// The end of the token is allowed in every state (the value is then complete),
// so it has no column.
// clang-format off
constexpr Transition kSyntax[kStateCount][kClassCount] = {
    //         +                    -                     0                   1-9                    .              E D Q       I N            other
    /* S  */ {{S, None},           {S, Negate},          {S, None},          {I, IntegerDigit},     {F0, None},    {X, None},  {S, Word},     kInvalid},
    /* I  */ {{XS, None},          {XS, ExponentMinus},  {I, IntegerDigit},  {I, IntegerDigit},     {F0, None},    {X, None},  kInvalid,      kInvalid},
    /* F0 */ {{XS, None},          {XS, ExponentMinus},  {F0, PointZero},    {F, FractionDigit},    kInvalid,      {X, None},  kInvalid,      kInvalid},
    /* F  */ {{XS, None},          {XS, ExponentMinus},  {F, FractionDigit}, {F, FractionDigit},    kInvalid,      {X, None},  kInvalid,      kInvalid},
    /* X  */ {{XS, None},          {XS, ExponentMinus},  {X, None},          {XD, ExponentDigit},   kInvalid,      kInvalid,   kInvalid,      kInvalid},
    /* XS */ {kInvalid,            kInvalid,             {XS, None},         {XD, ExponentDigit},   kInvalid,      kInvalid,   kInvalid,      kInvalid},
    /* XD */ {kInvalid,            kInvalid,             {XD, ExponentDigit},{XD, ExponentDigit},   kInvalid,      kInvalid,   kInvalid,      kInvalid},
};
// clang-format on

constexpr std::array<CharClass, 256> makeClassTable() {
  std::array<CharClass, 256> table{};
  for (auto& entry : table) entry = CharClass::Other;
  table['+'] = CharClass::Plus;
  table['-'] = CharClass::Minus;
  table['0'] = CharClass::Zero;
  for (unsigned char c = '1'; c <= '9'; ++c) table[c] = CharClass::NonZero;
  table['.'] = CharClass::Point;
  for (unsigned char c : {'E', 'e', 'D', 'd', 'Q', 'q'}) table[c] = CharClass::ExponentLetter;
  for (unsigned char c : {'I', 'i', 'N', 'n'}) table[c] = CharClass::WordLetter;
  return table;
}

constexpr std::array<CharClass, 256> kClassOf = makeClassTable();

constexpr const Transition& transition(Syntax state, unsigned char c) {
  return kSyntax[static_cast<std::size_t>(state)][static_cast<std::size_t>(kClassOf[c])];
}

// A few telling entries of the syntax table: signs, a second point or exponent
// sign, and where the words INF and NAN may start.
static_assert(transition(S, '-').action == Negate);
static_assert(transition(I, '+').next == XS);          // an exponent sign without a letter
static_assert(transition(F0, '.').action == Invalid);  // a second point
static_assert(transition(XS, '-').action == Invalid);  // a second exponent sign
static_assert(transition(X, 'q').action == Invalid);
static_assert(transition(I, 'n').action == Invalid);  // a word only at the start

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Within the states of digit runs every digit keeps the state and the action,
// so the scanner may take a run of digits at once.
constexpr bool digitsRepeat(Syntax state, Action action) {
  for (unsigned char c = '0'; c <= '9'; ++c) {
    if (transition(state, c).next != state || transition(state, c).action != action) return false;
  }
  return true;
}
static_assert(digitsRepeat(I, IntegerDigit));
static_assert(digitsRepeat(F, FractionDigit));
static_assert(digitsRepeat(XD, ExponentDigit));
static_assert(transition(S, '7').next == I && transition(F0, '7').next == F &&
              transition(X, '7').next == XD && transition(XS, '7').next == XD);
static_assert(transition(F0, '0').next == F0 && transition(F0, '0').action == PointZero);

// The value of eight decimal digits at `p`, or nothing if any of the eight
// bytes is not a digit; all eight are tested and combined at once.
std::optional<std::uint32_t> eightDigits(const char* p) {
  if constexpr (std::endian::native != std::endian::little) {
    std::uint32_t value = 0;
    for (int k = 0; k < 8; ++k) {
      if (!isDigit(p[k])) return std::nullopt;
      value = value * 10 + static_cast<std::uint32_t>(p[k] - '0');
    }
    return value;
  } else {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);  // first digit in the lowest byte
    // Every byte is 0x30..0x39: its high nibble is 3, and adding 6 keeps it 3.
    const std::uint64_t high = v & 0xF0F0F0F0F0F0F0F0;
    const std::uint64_t shifted = ((v + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4;
    if ((high | shifted) != 0x3333333333333333) return std::nullopt;
    v -= 0x3030303030303030;
    v = v * 10 + (v >> 8);  // bytes 0, 2, 4, 6 now hold two-digit values
    v = (((v & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
         (((v >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
        32;
    return static_cast<std::uint32_t>(v);
  }
}

// Whether `text` is `word`, a word of small letters, written in any case.
// Setting bit 5 makes a capital small ('I' 0x49 becomes 'i' 0x69) and turns
// no other byte into a small letter.
bool isWordInAnyCase(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((text[i] | 0x20) != word[i]) return false;
  }
  return true;
}

// A word (INF, NAN) keeps its first three characters.
constexpr std::uint64_t kWordKept = 3;

inline __attribute__((always_inline)) void takeWord(RealTokenScanner::Carry& st,
                                                    std::string_view part) noexcept {
  for (std::size_t i = 0; i < part.size() && st.wordLength + i < kWordKept; ++i) {
    st.word |= static_cast<std::uint32_t>(static_cast<unsigned char>(part[i]))
               << (8 * (st.wordLength + i));
  }
  st.wordLength += part.size();
}

// The scanner's body, over one part of the token. The state lives in `st`
// between parts and in locals within one; the body is inlined into both the
// scan of a whole token and the scanner of parts, so that a whole token keeps
// everything in registers.
inline __attribute__((always_inline)) void scanPart(RealTokenScanner::Carry& st,
                                                    std::string_view part) noexcept {
  const std::size_t size = part.size();
  const std::uint64_t fed = st.fed;
  st.fed += size;
  if (st.wordLength != 0) {
    takeWord(st, part);
    return;
  }
  if (st.settled) return;
  ScannedReal out = st.out;
  Syntax state = static_cast<Syntax>(st.syntax);
  std::int64_t integerDigits = st.integerDigits;
  std::int64_t pointZeros = st.pointZeros;
  std::int32_t exponentMagnitude = st.exponentMagnitude;
  bool exponentNegative = st.exponentNegative;
  bool settled = false;

  // A run of digits from `i` stays in one state with one action (see the
  // static_asserts on the table), so it is taken in one go.
  const auto runEnd = [&part, size](std::size_t i) {
    while (i < size && isDigit(part[i])) ++i;
    return i;
  };
  // Takes the run of digits from `i` as significant digits (the first ten
  // are kept); returns the run's end.
  const auto keepRun = [&out, &part, size](std::size_t i) {
    while (out.digitCount + 8 <= kConversion.keptDigits && size - i >= 8) {
      const auto eight = eightDigits(part.data() + i);
      if (!eight) break;
      out.digits = out.digits * 100'000'000 + *eight;
      out.digitCount += 8;
      i += 8;
    }
    for (; i < size && isDigit(part[i]); ++i) {
      if (out.digitCount < kConversion.keptDigits) {
        out.digits = out.digits * 10 + static_cast<std::uint64_t>(part[i] - '0');
        ++out.digitCount;
      }
    }
    return i;
  };

  for (std::size_t i = 0; i < size;) {
    const Transition& t = transition(state, static_cast<unsigned char>(part[i]));
    if (t.action < IntegerDigit) {
      if (t.action == Invalid) {
        out.fault = RealTokenFault::InvalidCharacter;
        out.index = static_cast<std::size_t>(fed + i);
        st.invalid = part[i];
        settled = true;
        break;
      }
      out.negative |= t.action == Negate;
      exponentNegative |= t.action == ExponentMinus;
      state = t.next;
      ++i;
      continue;
    }
    if (t.action == IntegerDigit) {
      const std::size_t end = keepRun(i);
      integerDigits += static_cast<std::int64_t>(end - i);
      i = end;
    } else if (t.action == FractionDigit || (t.action == PointZero && integerDigits != 0)) {
      // After integer digits a zero after the point is a fraction digit.
      i = keepRun(i);
      state = F;
      continue;
    } else if (t.action == PointZero) {
      for (; i < size && part[i] == '0'; ++i) ++pointZeros;
    } else if (t.action == ExponentDigit) {
      // Only the first exponent digit of a part gets here; the rest of the
      // run is taken below. An exponent of nothing is nothing: without a
      // significant digit the value is zero at once.
      if (out.digitCount == 0) {
        settled = true;
        break;
      }
      const std::size_t end = runEnd(i);
      for (; i < end; ++i) {
        exponentMagnitude = exponentMagnitude * 10 + (part[i] - '0');
        if (exponentMagnitude > kConversion.exponentCutOff) {
          out.fault = RealTokenFault::OutOfRange;
          settled = true;
          break;
        }
      }
      if (settled) break;
    } else {  // Word: the rest of the token decides, however it comes in
      st.wordStart = fed + i;
      takeWord(st, part.substr(i));
      break;
    }
    state = t.next;
  }

  st.out = out;
  st.syntax = static_cast<std::uint8_t>(state);
  st.integerDigits = integerDigits;
  st.pointZeros = pointZeros;
  st.exponentMagnitude = exponentMagnitude;
  st.exponentNegative = exponentNegative;
  st.settled = settled;
}

inline __attribute__((always_inline)) ScannedReal finishScan(
    const RealTokenScanner::Carry& st) noexcept {
  ScannedReal out = st.out;
  if (st.wordLength != 0) {
    // From the letter on, the token must be exactly INF or NAN.
    const char text[kWordKept] = {static_cast<char>(st.word), static_cast<char>(st.word >> 8),
                                  static_cast<char>(st.word >> 16)};
    const std::string_view word(text, kWordKept);
    if (st.wordLength == 3 && isWordInAnyCase(word, "inf")) {
      out.kind = TokenKind::Infinity;
    } else if (st.wordLength == 3 && isWordInAnyCase(word, "nan")) {
      out.kind = TokenKind::NotANumber;
    } else {
      out.fault = RealTokenFault::InvalidCharacter;
      out.index = static_cast<std::size_t>(st.wordStart);
    }
    return out;
  }
  if (st.settled) return out;
  out.exponent = st.integerDigits - st.pointZeros +
                 (st.exponentNegative ? -st.exponentMagnitude : st.exponentMagnitude);
  return out;
}

}  // namespace

void RealTokenScanner::feed(std::string_view part) noexcept { scanPart(carry_, part); }

ScannedReal RealTokenScanner::finish() const noexcept { return finishScan(carry_); }

char RealTokenScanner::invalidCharacter() const noexcept {
  return carry_.wordLength != 0 ? static_cast<char>(carry_.word) : carry_.invalid;
}

namespace {

// The arithmetic's body, inlined like the scanner's.
inline __attribute__((always_inline)) RealTokenResult convert(const ScannedReal& scanned) noexcept {
  RealTokenResult result;
  if (scanned.fault != RealTokenFault::None) {
    result.fault = scanned.fault;
    result.index = scanned.index;
    return result;
  }
  if (scanned.kind == TokenKind::Infinity) {
    result.value =
        std::bit_cast<float>(scanned.negative ? kNegativeInfinityBits : kPositiveInfinityBits);
    return result;
  }
  if (scanned.kind == TokenKind::NotANumber) {
    result.value =
        std::bit_cast<float>(scanned.negative ? kNegativeNotANumberBits : kPositiveNotANumberBits);
    return result;
  }
  // No significant digit: positive zero, even after a minus sign.
  if (scanned.digitCount == 0) return result;

  std::uint64_t n = scanned.digits;
  int count = scanned.digitCount;
  while (n % 10 == 0) {
    n /= 10;
    --count;
  }
  const std::int64_t e = scanned.exponent;
  if (e < kConversion.smallestExponent || e > kConversion.largestExponent) {
    result.fault = RealTokenFault::OutOfRange;
    return result;
  }
  const int shifted = static_cast<int>(e) - count + kConversion.exponentBias;
  const int q = shifted / kConversion.scaleStep;
  const int r = shifted % kConversion.scaleStep;
  const double scaled =
      static_cast<double>(n) * kConversion.powersOfTen[static_cast<std::size_t>(r)];
  const double product =
      scaled * std::bit_cast<double>(kConversion.scaleBits[static_cast<std::size_t>(q)]);
  if (product > std::bit_cast<double>(kConversion.tooLargeBits) ||
      product <= std::bit_cast<double>(kConversion.tooSmallBits)) {
    result.fault = RealTokenFault::OutOfRange;
    return result;
  }
  const float magnitude = static_cast<float>(product);
  result.value = scanned.negative ? -magnitude : magnitude;
  return result;
}

}  // namespace

ScannedReal scanRealToken(std::string_view token) noexcept {
  RealTokenScanner::Carry state;
  scanPart(state, token);
  return finishScan(state);
}

RealTokenResult convertKeptDigits(const ScannedReal& scanned) noexcept { return convert(scanned); }

RealTokenResult convertRealToken(std::string_view token) noexcept {
  RealTokenScanner::Carry state;
  scanPart(state, token);
  return convert(finishScan(state));
}

}  // namespace bocal
