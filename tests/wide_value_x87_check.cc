// Cross-check of the wide value against the x87 unit, the arithmetic the
// program used on x86-64 before it computed in portable code: long double
// under the run's control word (precision control 53 bits, round to nearest,
// every exception masked). Each of +, -, ×, ÷, the conversion from a 32-bit
// real and round32 is compared bit for bit, sign of zero and of not-a-number
// included, over
//   - every pair of a list of edge values (zeros, the smallest and largest
//     subnormal and normal values of binary32, binary64 and the wide format,
//     infinities, not-a-numbers of both signs, values whose exact sum or
//     product is a tie),
//   - random operand pairs whose exponents are drawn over the whole wide
//     range, over the binary64 and binary32 ranges, close to each other, and
//     so that products and quotients land at the limits of the range, with
//     significands that are random or made of long runs of ones or zeros
//     (carries and ties),
//   - random sensitivity tables through the whole solver, all sixteen stored
//     results compared,
//   - and, on request, every 32-bit pattern through the conversion and back.
//
// The wide value's exponent range is the extended format's, and below 2^-16382
// the x87 unit under precision control 53 keeps a 53-bit significand field and
// rounds once on the grid 2^-16434, like the wide value: no result needs to be
// left out. One case is not decided by the arithmetic alone: two not-a-number
// operands whose significands are equal and whose signs differ. The wide
// value gives the one with the sign bit clear; the check first asks the
// processor what it gives in every operand order, and compares that case with
// the sign masked unless the processor makes the same choice in all of them.
//
// Usage: wide_value_x87_check PAIRS TABLES THREADS [all-floats] [SEED]
// Prints the number of operations checked and every mismatch (the first 20
// in full); exits 1 if there is any.
#include "platform/fp_environment.h"
#include "solver/correction_solver.h"
#include "solver/correction_stages.h"
#include "solver/wide_value.h"
#include "tests/support/split_mix.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bocal {
namespace {

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "long double is the x87 extended format");

// ---------------------------------------------------------------------------
// The 80-bit extended layout: sign and 15-bit biased exponent, then a 64-bit
// significand with an explicit leading bit.

struct Extended {
  std::uint16_t signExponent = 0;
  std::uint64_t significand = 0;
  bool operator==(const Extended&) const = default;
};

constexpr int kExtendedBias = 16383;
constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kFraction52 = (std::uint64_t{1} << 52) - 1;
// A pattern the x87 unit never produces (a pseudo-infinity): what a wide value
// that breaks its own invariants is shown as, so that it cannot match.
constexpr Extended kBroken = {0x7FFF, 0};

Extended imageOf(long double x) {
  Extended e;
  std::memcpy(&e.significand, &x, 8);
  std::memcpy(&e.signExponent, reinterpret_cast<const char*>(&x) + 8, 2);
  return e;
}

long double fromImage(Extended e) {
  long double x = 0;
  std::memcpy(&x, &e.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&x) + 8, &e.signExponent, 2);
  return x;
}

// The extended-format pattern of a wide value.
Extended imageOf(WideValue v) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(v.significand());
  const std::uint16_t sign = (bits >> 63) != 0 ? 0x8000 : 0;
  const std::uint64_t field = (bits >> 52) & 0x7FF;
  const std::uint64_t fraction = bits & kFraction52;
  if (field == 0x7FF)
    return {static_cast<std::uint16_t>(sign | 0x7FFF), kLeadingBit | (fraction << 11)};
  if (field == 0 && fraction == 0) return v.exponent() == 0 ? Extended{sign, 0} : kBroken;
  if (field != 1023) return kBroken;  // a finite significand outside [1, 2)
  const std::int32_t e = v.exponent();
  const std::uint64_t significand = kLeadingBit | (fraction << 11);
  if (e > WideValue::kMaxExponent || e < WideValue::kQuantumExponent) return kBroken;
  if (e >= WideValue::kMinExponent) {
    return {static_cast<std::uint16_t>(sign | (e + kExtendedBias)), significand};
  }
  // Below 2^-16382: the extended format's denormal, biased exponent 0. Bits
  // below the grid 2^-16434 would be lost here, so they break the value.
  const int shift = WideValue::kMinExponent - e;
  if ((significand & ((std::uint64_t{1} << shift) - 1)) != 0) return kBroken;
  return {sign, significand >> shift};
}

// ---------------------------------------------------------------------------
// The reference: the x87 unit under the run's control word. Out of line, so
// that each operation is one instruction on values that come from memory.

[[gnu::noinline]] long double x87Add(long double a, long double b) { return a + b; }
[[gnu::noinline]] long double x87Sub(long double a, long double b) { return a - b; }
[[gnu::noinline]] long double x87Mul(long double a, long double b) { return a * b; }
[[gnu::noinline]] long double x87Div(long double a, long double b) { return a / b; }
[[gnu::noinline]] long double x87Load(const volatile float* x) { return *x; }
[[gnu::noinline]] float x87Store(long double x) {
  volatile float stored = static_cast<float>(x);
  return stored;
}

// The x87 solver: long double with the store of a builtin type.
struct X87Wide {
  long double x = 0;
  X87Wide() = default;
  X87Wide(float f) : x(x87Load(&f)) {}
  X87Wide(long double v) : x(v) {}
  friend X87Wide operator+(X87Wide a, X87Wide b) { return x87Add(a.x, b.x); }
  friend X87Wide operator-(X87Wide a, X87Wide b) { return x87Sub(a.x, b.x); }
  friend X87Wide operator*(X87Wide a, X87Wide b) { return x87Mul(a.x, b.x); }
  friend X87Wide operator/(X87Wide a, X87Wide b) { return x87Div(a.x, b.x); }
  friend float round32(X87Wide a) { return x87Store(a.x); }
};

// What the processor gives for two quiet not-a-numbers that differ only in
// sign, in each register order of each operation (a compiler may emit any of
// them): true when it is always the one with the sign bit clear.
bool processorPrefersPositiveNaN() {
  const long double positive = fromImage({0x7FFF, 0xC000000000000000u});
  const long double negative = fromImage({0xFFFF, 0xC000000000000000u});
  bool always = true;
  auto record = [&](long double r) { always = always && imageOf(r).signExponent == 0x7FFF; };
  for (int order = 0; order < 2; ++order) {
    const long double a = order == 0 ? positive : negative;
    const long double b = order == 0 ? negative : positive;
    long double r;
    // st(0) = a, st(1) = b; the result is left in st(0).
#define BOCAL_X87_FORMS(insn)                                                                     \
  asm("fldt %2\n\tfldt %1\n\t" insn " %%st(1), %%st\n\tfstp %%st(1)" : "=t"(r) : "m"(a), "m"(b)); \
  record(r);                                                                                      \
  asm("fldt %2\n\tfldt %1\n\t" insn " %%st, %%st(1)\n\tfstp %%st(0)" : "=t"(r) : "m"(a), "m"(b)); \
  record(r);
    BOCAL_X87_FORMS("fadd")
    BOCAL_X87_FORMS("fsub")
    BOCAL_X87_FORMS("fsubr")
    BOCAL_X87_FORMS("fmul")
    BOCAL_X87_FORMS("fdiv")
    BOCAL_X87_FORMS("fdivr")
#undef BOCAL_X87_FORMS
  }
  return always;
}

bool positiveNaNPreferred = false;

// Two not-a-numbers with equal significands and different signs.
bool signUndecided(Extended a, Extended b) {
  const bool nanA = (a.signExponent & 0x7FFF) == 0x7FFF && a.significand != kLeadingBit;
  const bool nanB = (b.signExponent & 0x7FFF) == 0x7FFF && b.significand != kLeadingBit;
  return nanA && nanB && a.significand == b.significand && a.signExponent != b.signExponent;
}

// ---------------------------------------------------------------------------
// Counting and reporting.

enum Kind { kAdd, kSub, kMul, kDiv, kRound32, kFrom32, kTable, kKinds };
constexpr const char* kKindNames[kKinds] = {"add",     "subtract",      "multiply",     "divide",
                                            "round32", "from binary32", "solver tables"};

struct Counts {
  std::array<std::atomic<std::uint64_t>, kKinds> checked{};
  std::array<std::atomic<std::uint64_t>, kKinds> mismatched{};
  std::atomic<std::uint64_t> signMasked{0};
};
Counts counts;
std::mutex printLock;
constexpr std::uint64_t kPrintedMismatches = 20;
std::atomic<std::uint64_t> printed{0};

// Joins the parts of a report line (appending piece by piece).
template <typename... Parts>
std::string joined(const Parts&... parts) {
  std::string text;
  (text.append(parts), ...);
  return text;
}

std::string hex(Extended e) {
  char text[32];
  (void)std::snprintf(text, sizeof text, "%04X:%016llX", static_cast<unsigned>(e.signExponent),
                      static_cast<unsigned long long>(e.significand));
  return text;
}

std::string hex(std::uint32_t bits) {
  char text[16];
  (void)std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(bits));
  return text;
}

void report(Kind kind, const std::string& what) {
  counts.mismatched[kind]++;
  if (printed++ < kPrintedMismatches) {
    std::lock_guard<std::mutex> lock(printLock);
    std::printf("MISMATCH %s: %s\n", kKindNames[kind], what.c_str());
  }
}

// Per-thread tallies, added to the shared counts at the end.
struct Tally {
  std::array<std::uint64_t, kKinds> checked{};
  std::uint64_t signMasked = 0;
  void flush() {
    for (int k = 0; k < kKinds; ++k) counts.checked[k] += checked[k];
    counts.signMasked += signMasked;
  }
};

void checkOperation(Tally& tally, Kind kind, WideValue a, WideValue b) {
  WideValue wide;
  long double reference = 0;
  const long double x = fromImage(imageOf(a));
  const long double y = fromImage(imageOf(b));
  switch (kind) {
    case kAdd:
      wide = a + b;
      reference = x87Add(x, y);
      break;
    case kSub:
      wide = a - b;
      reference = x87Sub(x, y);
      break;
    case kMul:
      wide = a * b;
      reference = x87Mul(x, y);
      break;
    default:
      wide = a / b;
      reference = x87Div(x, y);
      break;
  }
  ++tally.checked[kind];
  Extended got = imageOf(wide);
  Extended expected = imageOf(reference);
  if (!positiveNaNPreferred && signUndecided(imageOf(a), imageOf(b))) {
    ++tally.signMasked;
    got.signExponent &= 0x7FFF;
    expected.signExponent &= 0x7FFF;
  }
  if (got != expected) {
    report(kind, joined(hex(imageOf(a)), " , ", hex(imageOf(b)), " gives ", hex(got), ", x87 ",
                        hex(expected)));
  }
}

void checkRound32(Tally& tally, WideValue a) {
  ++tally.checked[kRound32];
  const std::uint32_t got = std::bit_cast<std::uint32_t>(round32(a));
  const std::uint32_t expected = std::bit_cast<std::uint32_t>(x87Store(fromImage(imageOf(a))));
  if (got != expected)
    report(kRound32, joined(hex(imageOf(a)), " gives ", hex(got), ", x87 ", hex(expected)));
}

void checkFrom32(Tally& tally, std::uint32_t bits) {
  ++tally.checked[kFrom32];
  const volatile float f = std::bit_cast<float>(bits);
  const Extended got = imageOf(WideValue(f));
  const Extended expected = imageOf(x87Load(&f));
  if (got != expected)
    report(kFrom32, joined(hex(bits), " gives ", hex(got), ", x87 ", hex(expected)));
}

void checkAllOperations(Tally& tally, WideValue a, WideValue b) {
  for (Kind kind : {kAdd, kSub, kMul, kDiv}) checkOperation(tally, kind, a, b);
}

// ---------------------------------------------------------------------------
// Operands.

WideValue fromParts(bool negative, std::int32_t exponent, std::uint64_t fraction) {
  const double significand =
      std::bit_cast<double>((negative ? std::uint64_t{1} << 63 : 0) | (std::uint64_t{1023} << 52) |
                            (fraction & kFraction52));
  return WideValue::scaled(significand, exponent);
}

WideValue notANumber(bool negative, std::uint64_t payload) {
  return WideValue::scaled(
      std::bit_cast<double>((negative ? std::uint64_t{1} << 63 : 0) | (std::uint64_t{0x7FF} << 52) |
                            (std::uint64_t{1} << 51) | (payload & ((std::uint64_t{1} << 51) - 1))),
      0);
}

std::vector<WideValue> edgeValues() {
  using W = WideValue;
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<WideValue> magnitudes = {
      W::scaled(0.0, 0),
      W::scaled(inf, 0),
      // binary32: smallest and largest subnormal, smallest and largest normal.
      std::bit_cast<float>(0x00000001u),
      std::bit_cast<float>(0x007FFFFFu),
      std::bit_cast<float>(0x00800000u),
      std::bit_cast<float>(0x7F7FFFFFu),
      // binary64: the same four.
      W::scaled(std::numeric_limits<double>::denorm_min(), 0),
      W::scaled(std::bit_cast<double>(std::uint64_t{0x000FFFFFFFFFFFFF}), 0),
      W::scaled(std::numeric_limits<double>::min(), 0),
      W::scaled(std::numeric_limits<double>::max(), 0),
      // The wide format: smallest value, largest below 2^-16382, smallest normal
      // and the next one up, largest finite and the power of two below it.
      fromParts(false, W::kQuantumExponent, 0),
      fromParts(false, W::kMinExponent - 1, kFraction52 - 1),
      fromParts(false, W::kMinExponent, 0),
      fromParts(false, W::kMinExponent, 1),
      fromParts(false, W::kMaxExponent, kFraction52),
      fromParts(false, W::kMaxExponent, 0),
      // Around one: 1, 1 + 2^-52, 2 - 2^-52, 1.5, 3.
      W::scaled(1.0, 0),
      fromParts(false, 0, 1),
      fromParts(false, 0, kFraction52),
      W::scaled(1.5, 0),
      W::scaled(3.0, 0),
      // Ties: 2^-53 is half a unit of one, so 1 + 2^-53 and (1 + 2^-52) + 2^-53
      // round to even; 3 × 2^-54 is three quarters of a unit; (1 + 2^-52) × 1.5
      // lies halfway between two 53-bit values.
      W::scaled(0x1p-53, 0),
      W::scaled(0x3p-54, 0),
      // Stores to a 32-bit real: 1 + 2^-24 and 1 + 3 × 2^-24 (ties), the
      // midpoint of the largest binary32 value and 2^128 (a tie that
      // overflows) and just below it, 2^-150 (a tie to zero) and just above it,
      // 1.5 × 2^-150, 2^-126 - 2^-150 (a tie between the largest subnormal and
      // the smallest normal).
      fromParts(false, 0, std::uint64_t{1} << 28),
      fromParts(false, 0, std::uint64_t{3} << 28),
      fromParts(false, 127, kFraction52 & ~((std::uint64_t{1} << 28) - 1)),
      fromParts(false, 127,
                (kFraction52 & ~((std::uint64_t{1} << 29) - 1)) | ((std::uint64_t{1} << 28) - 1)),
      W::scaled(0x1p-150, 0),
      fromParts(false, -150, 1),
      W::scaled(0x1.8p-150, 0),
      W::scaled(0x1p-126 - 0x1p-150, 0),
  };
  std::vector<WideValue> values;
  for (WideValue v : magnitudes) {
    values.push_back(v);
    values.push_back(W::scaled(-v.significand(), v.exponent()));
  }
  // Not-a-numbers of both signs: the default one's significand, an all-ones
  // payload, a small payload, and a signalling 32-bit one quieted as loaded.
  for (bool negative : {false, true}) {
    values.push_back(notANumber(negative, 0));
    values.push_back(notANumber(negative, ~std::uint64_t{0}));
    values.push_back(notANumber(negative, std::uint64_t{1} << 29));
    values.push_back(std::bit_cast<float>(negative ? 0xFF800001u : 0x7F800001u));
  }
  return values;
}

using Random = bocal::testing::SplitMix;

// A 52-bit fraction: random, or with long runs of ones or zeros where a carry
// or a tie is likely.
std::uint64_t randomFraction(Random& r) {
  const std::uint64_t bits = r.next() & kFraction52;
  switch (r.in(0, 7)) {
    case 0:
      return bits >> r.in(0, 52);  // 1.000...0xxx
    case 1:
      return kFraction52 ^ (bits >> r.in(0, 52));  // 1.111...1xxx
    case 2:
      return (bits >> r.in(0, 52)) << r.in(0, 52) & kFraction52;  // a block, zeros around it
    case 3: {
      std::uint64_t sparse = 0;
      for (std::int64_t k = r.in(0, 3); k > 0; --k) sparse |= std::uint64_t{1} << r.in(0, 51);
      return sparse;
    }
    case 4:
      return kFraction52 ^ ((std::uint64_t{1} << r.in(0, 51)));  // all ones but one
    default:
      return bits;
  }
}

WideValue randomValue(Random& r, std::int64_t exponent) {
  switch (r.in(0, 63)) {
    case 0:
      return WideValue::scaled(r.coin() ? -0.0 : 0.0, 0);
    case 1:
      return WideValue::scaled(r.coin() ? -std::numeric_limits<double>::infinity()
                                        : std::numeric_limits<double>::infinity(),
                               0);
    case 2: {
      const bool negative = r.coin();
      const std::uint64_t payload = r.next();
      return notANumber(negative, payload >> r.in(0, 63));
    }
    default:
      break;
  }
  if (exponent > std::numeric_limits<std::int32_t>::max() / 2)
    exponent = std::numeric_limits<std::int32_t>::max() / 2;
  if (exponent < std::numeric_limits<std::int32_t>::min() / 2)
    exponent = std::numeric_limits<std::int32_t>::min() / 2;
  const bool negative = r.coin();
  return fromParts(negative, static_cast<std::int32_t>(exponent), randomFraction(r));
}

// Exponents of an operand pair, chosen so that every region of the range is
// reached often.
std::array<std::int64_t, 2> randomExponents(Random& r) {
  constexpr std::int64_t lowest = WideValue::kQuantumExponent - 4;
  constexpr std::int64_t highest = WideValue::kMaxExponent + 1;
  const std::int64_t near = r.in(-60, 60);
  switch (r.in(0, 7)) {
    case 0: {  // anywhere in the wide range, and a little beyond
      return {r.in(lowest, highest), r.in(lowest, highest)};
    }
    case 1:  // anywhere in the binary64 range
      return {r.in(-1080, 1024), r.in(-1080, 1024)};
    case 2:  // around the binary32 range, where round32 decides most
      return {r.in(-160, 130), r.in(-40, 40)};
    case 3: {  // close to each other: alignment, cancellation, quotients near 1
      const std::int64_t e = r.in(lowest, highest);
      return {e, e + r.in(-56, 56)};
    }
    case 4: {  // products at the bottom of the range
      const std::int64_t e = r.in(-8200, 0);
      return {e, (r.coin() ? WideValue::kMinExponent : WideValue::kQuantumExponent) - e + near};
    }
    case 5: {  // products at the top
      const std::int64_t e = r.in(0, 8200);
      return {e, WideValue::kMaxExponent - e + r.in(-3, 2)};
    }
    case 6: {  // quotients at the bottom
      const std::int64_t e = r.in(-8200, 0);
      return {e, e - (r.coin() ? WideValue::kMinExponent : WideValue::kQuantumExponent) + near};
    }
    default: {  // quotients at the top
      const std::int64_t e = r.in(0, 8200);
      return {e, e - WideValue::kMaxExponent + r.in(-2, 3)};
    }
  }
}

// A sensitivity table, deviations and dimensions: mostly ordinary values,
// sometimes tiny, huge, zero, infinite or not-a-number ones, equal rows or a
// row of zeros.
BocalValues randomTable(Random& r, bool bothNaNSigns) {
  const bool nanSign = r.coin();
  auto value = [&]() -> float {
    switch (r.in(0, 15)) {
      case 0:
        return 0.0f;
      case 1: {  // any pattern at all
        std::uint32_t bits = static_cast<std::uint32_t>(r.next());
        if (!bothNaNSigns && (bits & 0x7FFFFFFFu) > 0x7F800000u) {
          bits = (bits & 0x7FFFFFFFu) | (nanSign ? 0x80000000u : 0);
        }
        return std::bit_cast<float>(bits);
      }
      case 2: {  // near the top of the binary32 range
        const std::uint32_t sign = r.coin() ? 0x80000000u : 0;
        return std::bit_cast<float>(sign |
                                    static_cast<std::uint32_t>(r.in(0x7E000000, 0x7F7FFFFF)));
      }
      case 3: {  // subnormal
        const std::uint32_t sign = r.coin() ? 0x80000000u : 0;
        return std::bit_cast<float>(sign | static_cast<std::uint32_t>(r.in(1, 0x007FFFFF)));
      }
      default: {  // ordinary: magnitudes 2^-12 to 2^12, some with short fractions
        const std::uint32_t sign = r.coin() ? 0x80000000u : 0;
        const std::uint32_t exponent = static_cast<std::uint32_t>(r.in(127 - 12, 127 + 12));
        std::uint32_t fraction = static_cast<std::uint32_t>(r.next()) & 0x007FFFFFu;
        if (r.coin()) fraction &= 0x007F0000u;
        return std::bit_cast<float>(sign | (exponent << 23) | fraction);
      }
    }
  };
  BocalValues v;
  for (float* row : {v.sdd0, v.sddL, v.sdl, v.dev}) {
    for (int i = 0; i < kNoteCount; ++i) row[i] = value();
  }
  switch (r.in(0, 7)) {
    case 0:
      std::memcpy(v.sddL, v.sdd0, sizeof v.sdd0);
      break;
    case 1:
      std::memset(v.sdl, 0, sizeof v.sdl);
      break;
    default:
      break;
  }
  v.d0 = value();
  v.dL = value();
  v.l = value();
  return v;
}

template <typename Wide>
std::array<std::uint32_t, 16> solve(BocalValues v) {
  BasicCorrectionSolver<Wide> solver(v);
  solver.accumulate();
  solver.eliminate();
  solver.solve();
  solver.applyCorrections();
  solver.predict();
  std::array<std::uint32_t, 16> bits{};
  const float scalars[] = {v.B1, v.B2, v.B3, v.deter, v.dl, v.ddL, v.dd0, v.d0opt, v.dLopt, v.lopt};
  int k = 0;
  for (float x : scalars) bits[k++] = std::bit_cast<std::uint32_t>(x);
  for (float x : v.pred) bits[k++] = std::bit_cast<std::uint32_t>(x);
  return bits;
}

void checkTable(Tally& tally, Random& r) {
  const BocalValues table = randomTable(r, positiveNaNPreferred);
  ++tally.checked[kTable];
  const auto got = solve<WideValue>(table);
  const auto expected = solve<X87Wide>(table);
  if (got == expected) return;
  std::string what = "inputs";
  for (const float* row : {table.sdd0, table.sddL, table.sdl, table.dev}) {
    for (int i = 0; i < kNoteCount; ++i)
      what.append(joined(" ", hex(std::bit_cast<std::uint32_t>(row[i]))));
  }
  for (float x : {table.d0, table.dL, table.l})
    what.append(joined(" ", hex(std::bit_cast<std::uint32_t>(x))));
  what.append("; stored / x87:");
  for (std::size_t k = 0; k < got.size(); ++k)
    what.append(joined(" ", hex(got[k]), "/", hex(expected[k])));
  report(kTable, what);
}

struct Plan {
  std::uint64_t pairs = 0;
  std::uint64_t tables = 0;
  int threads = 1;
  bool allFloats = false;
  std::uint64_t seed = 0x626F63616Cu;
};

void runThread(const Plan& plan, int index) {
  // The control word is per thread: each one takes the run's.
  setControlWord(kRunControlWord);
  Tally tally;
  const std::uint64_t threads = static_cast<std::uint64_t>(plan.threads);
  const std::uint64_t me = static_cast<std::uint64_t>(index);

  if (index == 0) {
    const std::vector<WideValue> edges = edgeValues();
    for (WideValue a : edges) {
      checkRound32(tally, a);
      for (WideValue b : edges) checkAllOperations(tally, a, b);
    }
    for (std::uint32_t bits : {0x00000000u, 0x80000000u, 0x00000001u, 0x807FFFFFu, 0x00800000u,
                               0x7F7FFFFFu, 0x7F800000u, 0xFF800000u, 0x7FC00000u, 0xFFC00000u,
                               0x7FFFFFFFu, 0xFFFFFFFFu, 0x7F800001u, 0xFFA00000u, 0x3F800000u}) {
      checkFrom32(tally, bits);
    }
  }

  Random r{plan.seed + 0x1000 * (me + 1)};
  for (std::uint64_t n = me; n < plan.pairs; n += threads) {
    const auto [ea, eb] = randomExponents(r);
    const WideValue a = randomValue(r, ea);
    const WideValue b = randomValue(r, eb);
    checkAllOperations(tally, a, b);
    checkRound32(tally, a);
    checkRound32(tally, a + b);
    checkRound32(tally, a - b);
    checkRound32(tally, a * b);
    checkRound32(tally, a / b);
    checkFrom32(tally, static_cast<std::uint32_t>(r.next()));
  }
  for (std::uint64_t n = me; n < plan.tables; n += threads) checkTable(tally, r);

  if (plan.allFloats) {
    for (std::uint64_t bits = me; bits <= 0xFFFFFFFFu; bits += threads) {
      checkFrom32(tally, static_cast<std::uint32_t>(bits));
      checkRound32(tally, WideValue(std::bit_cast<float>(static_cast<std::uint32_t>(bits))));
    }
  }
  tally.flush();
}

}  // namespace
}  // namespace bocal

int main(int argc, char** argv) {
  using namespace bocal;
  if (argc < 4) {
    (void)std::fprintf(stderr, "usage: %s PAIRS TABLES THREADS [all-floats] [SEED]\n", argv[0]);
    return 2;
  }
  Plan plan;
  plan.pairs = std::strtoull(argv[1], nullptr, 10);
  plan.tables = std::strtoull(argv[2], nullptr, 10);
  plan.threads = std::max(1, std::atoi(argv[3]));
  for (int k = 4; k < argc; ++k) {
    if (std::strcmp(argv[k], "all-floats") == 0) {
      plan.allFloats = true;
    } else {
      plan.seed = std::strtoull(argv[k], nullptr, 0);
    }
  }
  setControlWord(kRunControlWord);
  positiveNaNPreferred = processorPrefersPositiveNaN();
  std::printf("x87: of two not-a-numbers differing only in sign, %s\n",
              positiveNaNPreferred
                  ? "every operand order gives the one with the sign bit clear, as the wide value "
                    "does: compared in full"
                  : "the operand order decides: compared with the sign masked");

  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(plan.threads));
  for (int t = 0; t < plan.threads; ++t) threads.emplace_back(runThread, std::cref(plan), t);
  for (std::thread& t : threads) t.join();

  std::uint64_t operations = 0;
  std::uint64_t mismatches = 0;
  for (int k = 0; k < kKinds; ++k) {
    std::printf("%-14s %14llu checked, %llu mismatches\n", kKindNames[k],
                static_cast<unsigned long long>(counts.checked[k].load()),
                static_cast<unsigned long long>(counts.mismatched[k].load()));
    if (k != kTable) operations += counts.checked[k];
    mismatches += counts.mismatched[k];
  }
  if (counts.signMasked > 0) {
    std::printf(
        "(%llu operations on two not-a-numbers differing only in sign compared with the sign "
        "masked)\n",
        static_cast<unsigned long long>(counts.signMasked.load()));
  }
  std::printf("operations checked: %llu, mismatches: %llu\n",
              static_cast<unsigned long long>(operations),
              static_cast<unsigned long long>(mismatches));
  return mismatches == 0 ? 0 : 1;
}
