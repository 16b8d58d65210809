// Tests of the correction solver: the worked example bit for bit, the
// degenerate sensitivity tables, tables where one 53-bit rounding decides a
// stored result, and sensitivities near 1e38 where the exponent range of the
// wide value decides what is printed.
//
// Every stored result is compared as a bit pattern, so that -0 differs from
// +0 and the sign of a not-a-number counts. Inputs that are not exact in
// decimal are written as bit patterns.
#include "solver/correction_solver.h"
#include "solver/correction_stages.h"

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace bocal {
namespace {

// The tests run in the test framework's own floating-point environment (on
// x86 the x87 unit at its default 64-bit precision): the solver must not
// depend on the one the main sequence loads.
using SolverTest = testing::Test;

constexpr float F(std::uint32_t bits) { return std::bit_cast<float>(bits); }

constexpr std::uint32_t kNegativeZero = 0x80000000;
// The default not-a-number, sign bit set, as a stored 32-bit real.
constexpr std::uint32_t kDefaultNaN = 0xFFC00000;
// Written into every result before a run (except B1, B2, B3, which must start
// at zero), so that a result the solver forgets to store cannot pass.
constexpr std::uint32_t kSentinel = 0x3E3E3E3E;

using Row = std::array<float, kNoteCount>;

struct SolverInputs {
  Row sdd0, sddL, sdl, dev;
  float d0, dL, l;
};

// B1, B2, B3, deter, dl, ddL, dd0, d0opt, dLopt, lopt, pred(1) to pred(6).
constexpr int kResultCount = 16;
using StoredBits = std::array<std::uint32_t, kResultCount>;
constexpr std::array<const char*, kResultCount> kResultNames = {
    "B1",    "B2",   "B3",      "deter",   "dl",      "ddL",     "dd0",     "d0opt",
    "dLopt", "lopt", "pred(1)", "pred(2)", "pred(3)", "pred(4)", "pred(5)", "pred(6)"};

BocalValues prepare(const SolverInputs& in) {
  BocalValues v;
  for (int i = 0; i < kNoteCount; ++i) {
    v.sdd0[i] = in.sdd0[i];
    v.sddL[i] = in.sddL[i];
    v.sdl[i] = in.sdl[i];
    v.dev[i] = in.dev[i];
    v.pred[i] = F(kSentinel);
  }
  v.d0 = in.d0;
  v.dL = in.dL;
  v.l = in.l;
  v.deter = v.dl = v.ddL = v.dd0 = F(kSentinel);
  v.d0opt = v.dLopt = v.lopt = F(kSentinel);
  return v;
}

// The main sequence's order of the stages; the working values are returned as
// they stand after the last stage.
template <typename Wide>
WorkingValues<Wide> runStages(BocalValues& values) {
  BasicCorrectionSolver<Wide> solver(values);
  solver.accumulate();
  solver.eliminate();
  solver.solve();
  solver.applyCorrections();
  solver.predict();
  return solver.workingValues();
}

StoredBits storedBits(const BocalValues& v) {
  StoredBits bits{};
  const float scalars[] = {v.B1, v.B2, v.B3, v.deter, v.dl, v.ddL, v.dd0, v.d0opt, v.dLopt, v.lopt};
  int k = 0;
  for (float x : scalars) bits[k++] = std::bit_cast<std::uint32_t>(x);
  for (float x : v.pred) bits[k++] = std::bit_cast<std::uint32_t>(x);
  return bits;
}

std::string hex(std::uint32_t bits) {
  char text[9];
  (void)std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(bits));
  return text;
}

// Names every result whose bit pattern differs.
testing::AssertionResult sameBits(const StoredBits& actual, const StoredBits& expected) {
  std::string mismatches;
  for (int k = 0; k < kResultCount; ++k) {
    if (actual[k] != expected[k]) {
      mismatches += std::string("\n  ") + kResultNames[k] + ": stored " + hex(actual[k]) +
                    ", expected " + hex(expected[k]);
    }
  }
  if (mismatches.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "stored results differ:" << mismatches;
}

// The stored results of all five stages over `inputs`, computed in `Wide`.
template <typename Wide>
StoredBits solvedBits(const SolverInputs& inputs) {
  BocalValues values = prepare(inputs);
  runStages<Wide>(values);
  return storedBits(values);
}

// Plain binary64 arithmetic is the host's own: its invalid operations give the
// host's default not-a-number, which has the sign bit set on x86-64 and clear
// on 64-bit ARM. What the binary64 instance stores is compared with that.
std::uint32_t hostDefaultNaN() {
  volatile double zero = 0.0;
  return std::bit_cast<std::uint32_t>(static_cast<float>(zero / zero));
}

StoredBits onThisHost(StoredBits expected) {
  for (std::uint32_t& bits : expected) {
    if (bits == kDefaultNaN) bits = hostDefaultNaN();
  }
  return expected;
}

// A working value within the binary64 range converts to binary64 exactly.
double toBinary64(WideValue x) { return std::ldexp(x.significand(), x.exponent()); }
double toBinary64(double x) { return x; }
std::uint64_t bits64(WideValue x) { return std::bit_cast<std::uint64_t>(toBinary64(x)); }
std::uint64_t bits64(double x) { return std::bit_cast<std::uint64_t>(x); }

// The worked example: the table file rows, the typed deviations (6.3, -6.9,
// -1.4 and 8.6 as the 32-bit reals they become) and the present dimensions.
const SolverInputs kWorkedExample = {
    .sdd0 = {48.5f, 44.25f, 39.75f, 52.0f, 45.5f, 41.25f},
    .sddL = {6.25f, 8.5f, 11.75f, 5.5f, 7.75f, 10.25f},
    .sdl = {-4.75f, -4.5f, -4.25f, -5.5f, -5.0f, -4.5f},
    .dev = {-4.0f, 11.0f, F(0x40C9999A), F(0xC0DCCCCD), F(0xBFB33333), F(0x4109999A)},
    .d0 = 4.25f,
    .dL = 9.5f,
    .l = 120.0f,
};

// The worked example's table of results.
constexpr StoredBits kWorkedExampleResults = {
    0xC36DB667,  // B1     -237.712509
    0xC2B5E000,  // B2     -90.9375
    0x41CC199A,  // B3     25.5125008
    0x4D11CAC0,  // deter  152873984
    0xC0746B6A,  // dl     -3.81905603
    0xBF87AE15,  // ddL    -1.06000006
    0xBE6C3E5B,  // dd0    -0.230706617
    0x40809E0D,  // d0opt  4.01929331
    0x41070A3D,  // dLopt  8.43999958
    0x42E85CA5,  // lopt   116.180946
    0xC06B1ECE,  // pred(1) -3.67375517
    0x410F78C4,  // pred(2) 8.96698380
    0x3F67C844,  // pred(3) 0.905399561
    0xC06E3434,  // pred(4) -3.72193623
    0xBF8228D7,  // pred(5) -1.01687133
    0x40ACEE6B,  // pred(6) 5.40410376
};

// The worked example never leaves the binary64 range, so plain binary64
// arithmetic must give the same table as the wide value: both instances are
// checked against it.
template <typename Wide>
class WorkedExampleTest : public SolverTest {};
using WideTypes = testing::Types<WideValue, double>;
TYPED_TEST_SUITE(WorkedExampleTest, WideTypes);

TYPED_TEST(WorkedExampleTest, StoresTheTabulatedResultsAndWorkingValues) {
  BocalValues values = prepare(kWorkedExample);
  const WorkingValues<TypeParam> w = runStages<TypeParam>(values);

  EXPECT_TRUE(sameBits(storedBits(values), kWorkedExampleResults));

  // The exact working values of the example.
  struct {
    const char* name;
    TypeParam actual;
    double expected;
  } const working[] = {
      {"a11", w.a11, 12366.1875}, {"a12", w.a12, 2207.75},      {"a13", w.a13, -1297.5625},
      {"a22", w.a22, 444.75},     {"a23", w.a23, -233.0},       {"a33", w.a33, 136.375},
      {"p1", w.p1, 16628.078125}, {"q1", w.q1, -2770.37890625}, {"p2", w.p2, -62685.171875},
      {"q2", w.q2, 1250.15625},
  };
  for (const auto& row : working) {
    EXPECT_EQ(bits64(row.actual), bits64(row.expected))
        << row.name << " = " << toBinary64(row.actual) << ", expected " << row.expected;
  }
}

// The degenerate tables: all within the binary64 range, so both instances
// must agree. Where a result is only known to be zero, its sign (positive
// throughout, except dd0 of the first row) is the one
// tests/tools/solver_oracle.py computes.
struct DegenerateCase {
  const char* name;
  SolverInputs inputs;
  StoredBits expected;
};

const SolverInputs kThirdRowOfZeros = {kWorkedExample.sdd0,
                                       kWorkedExample.sddL,
                                       {0, 0, 0, 0, 0, 0},
                                       kWorkedExample.dev,
                                       4.25f,
                                       9.5f,
                                       120.0f};

// clang-format off
const DegenerateCase kDegenerateCases[] = {
    // B1, B2, B3 zero; deter as in the worked example; dl and ddL zero; dd0 is
    // zero divided by the negative a31, a negative zero; the optimal
    // dimensions are the present ones and every prediction is zero. (dl is +0:
    // r1 = -0 - 0 = -0, r2 = -0, and p2 × r1 - p1 × r2 = (+0) - (-0) = +0.)
    {"six zero deviations",
     {kWorkedExample.sdd0, kWorkedExample.sddL, kWorkedExample.sdl, {0, 0, 0, 0, 0, 0}, 4.25f, 9.5f, 120.0f},
     {0, 0, 0, 0x4D11CAC0, 0, 0, kNegativeZero, 0x40880000 /* 4.25 */, 0x41180000 /* 9.5 */,
      0x42F00000 /* 120 */, 0, 0, 0, 0, 0, 0}},
    // B1, B2 as in the worked example, B3 zero, deter zero, all later results
    // the default not-a-number.
    {"third row of zeros", kThirdRowOfZeros,
     {0xC36DB667, 0xC2B5E000, 0, 0, kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN,
      kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN}},
    // B2 equals B1, B3 as in the worked example (same third row and
    // deviations), deter zero, all later results the default not-a-number.
    {"second row equal to the first",
     {kWorkedExample.sdd0, kWorkedExample.sdd0, kWorkedExample.sdl, kWorkedExample.dev, 4.25f, 9.5f, 120.0f},
     {0xC36DB667, 0xC36DB667, 0x41CC199A, 0, kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN,
      kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN,
      kDefaultNaN}},
    // The normal equations have a unique solution, but a31 (the sum of
    // sdd0 × sdl) is zero, so deter is zero and everything after it is the
    // default not-a-number.
    {"rows 2 2 2 2 2 2, 1 to 6, 1 -1 1 -1 1 -1",
     {{2, 2, 2, 2, 2, 2}, {1, 2, 3, 4, 5, 6}, {1, -1, 1, -1, 1, -1}, kWorkedExample.dev, 4.25f, 9.5f, 120.0f},
     {0xC159999A /* -13.6000004 */, 0xC1D7999A /* -26.9500008 */, 0x40BCCCCD /* 5.90000010 */, 0,
      kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN,
      kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN}},
};
// clang-format on

TEST_F(SolverTest, DegenerateTablesGiveZerosInfinitiesAndNotANumber) {
  for (const DegenerateCase& c : kDegenerateCases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(sameBits(solvedBits<WideValue>(c.inputs), c.expected)) << "wide value";
    EXPECT_TRUE(sameBits(solvedBits<double>(c.inputs), onThisHost(c.expected))) << "binary64";
  }
}

TEST_F(SolverTest, ThirdRowOfZerosLeavesItsSumsZero) {
  BocalValues values = prepare(kThirdRowOfZeros);
  const WorkingValues<WideValue> w = runStages<WideValue>(values);
  EXPECT_EQ(bits64(w.a13), bits64(0.0));
  EXPECT_EQ(bits64(w.a23), bits64(0.0));
  EXPECT_EQ(bits64(w.a33), bits64(0.0));
}

// Tables built so that a 53-bit rounding decides a stored result, through a
// tie or a cancellation. The worked example cannot show these: it comes out
// the same with 64-bit intermediates or with its notes summed in reverse.
// Each row pins down where the wide arithmetic rounds and in which order;
// plain binary64 agrees, as nothing leaves its range.
//
// Expected bit patterns: tests/tools/solver_oracle.py (exact rational
// arithmetic, its own rounding), which also prints what each wrong variant
// would store; those values are quoted below.
struct RoundingCase {
  const char* name;
  SolverInputs inputs;
  StoredBits expected;
};

// clang-format off
const RoundingCase kRoundingCases[] = {
    // re1 contributes (1 + 2^-12)^2 / 2 to -b1, a value exactly halfway between
    // two 32-bit reals; fa#1, la1 and re2 each add 2^-55, a quarter of a
    // 53-bit unit, which rounding in note order drops every time. The tie then
    // goes to even: B1 = -(0.5 + 2^-12). With 64-bit intermediates, or with the
    // notes summed from la2 back to re1 (3 × 2^-55 first, then the large
    // term), b1 ends above the midpoint and B1 would be BF001001.
    {"b1 just above a midpoint of two 32-bit reals",
     {{1.000244140625f, F(0x32000000) /* 2^-27 */, F(0x32000000), F(0x32000000), 1.0f, -1.0f},
      {0, 0, 0, 0, 1, 1},
      {1, 0, 0, 0, 0, 1},
      {1.000244140625f, F(0x32000000), F(0x32000000), F(0x32000000), 0, 0},
      4.25f, 9.5f, 120.0f},
     {0xBF001000, 0, 0xBF000800, 0xBB100600, 0xBEAAB1C7, 0x3E2AB1C7, 0xBE2AB000, 0x4082AA80,
      0x411AAAC7, 0x42EF554E, 0x3F000872, 0x31D55400, 0x31D55400, 0x31D55400, 0x36E38000,
      0xB6E38000}},
    // The corrections come out exact (dl = dd0 = 3.390625, ddL = -3.96875),
    // and for re1 dl × sdl(1) = -10.171875 cancels dd0 × sdd0(1) = 10.171875.
    // dev(1) = 2^-50 is half a 53-bit unit of 10.171875, so
    // (dd0 × sdd0(1)) + dev(1) ties back to 10.171875 and pred(1) is +0. With
    // 64-bit intermediates, or summed left to right without the grouping,
    // pred(1) would be 2^-50 (26800000).
    {"dev(1) half a 53-bit unit of dd0 x sdd0(1)",
     {{3, -2, -3, -3, 4, 0},
      {0, 1, -1, -2, 4, -3},
      {-3, 2, -1, 1, 0, 1},
      {F(0x26800000) /* 2^-50 */, 4, 5, 3, -4, -42.21875f},
      4.25f, 9.5f, 120.0f},
     {0x41C00000, 0xC24F5000, 0x4190E000, 0x4806C940, 0x40590000, 0xC07E0000, 0x40590000,
      0x40F48000, 0x40B10000, 0x42F6C800, 0, 0x3D000000, 0xC0930000, 0x40850000, 0xC0CA0000,
      0xC1D76000}},
    // a31 is about -8.4e-9, so the dividend of dd0, about -5.8e-9, is what is
    // left after B3 = -16 and the products a32 × ddL and a33 × dl cancel; the
    // rounding of each subtraction shows in dd0. With 64-bit intermediates dd0
    // would be 3F321642; subtracting the dl term first, dd0 would be 3F321643
    // and pred(4) C10E9BD4.
    {"a31 tiny: dd0 is what is left of its cancelling terms",
     {{F(0x33400000) /* 3 × 2^-26 */, 0, F(0x31400000) /* 3 × 2^-30 */, -3, F(0xB3800000) /* -2^-24 */, 0},
      {3, 0, 3, -3, 2, 1},
      {0, -4, F(0x31400000), F(0x31400000), 0, F(0xB2800000) /* -2^-26 */},
      {1, -8, 8, -8, -3, -3},
      4.25f, 9.5f, 120.0f},
     {0xC1400000, 0xC1A80000, 0xC1800000, 0x37E8E000, 0xBF800000, 0xBEC8590B, 0x3F321640,
      0x409E42C8, 0x4111BD38, 0x42EE0000, 0xBE321640, 0xC0800000, 0x40DA6F4E, 0xC10E9BD3,
      0xC0721643, 0xC0590B21}},
};
// clang-format on

TEST_F(SolverTest, RoundsEveryOperationTo53BitsInTheOrderGiven) {
  for (const RoundingCase& c : kRoundingCases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(sameBits(solvedBits<WideValue>(c.inputs), c.expected)) << "wide value";
    EXPECT_TRUE(sameBits(solvedBits<double>(c.inputs), onThisHost(c.expected))) << "binary64";
  }
}

// Sensitivities of the order of 1e38 (k × 2^124 for k from 1 to 15, 2^124 ≈
// 2.13e37). The sums a11 to a33 are near 1e77, the reduced coefficients p1 to
// q2 near 1e154, and the two products of deter, p2 × q1 and q2 × p1, beyond
// 1.8e308: past the binary64 range, well inside the wide one. There binary64
// overflows both products to the same infinity and deter becomes
// infinity - infinity, the default not-a-number, which then spreads to every
// later result. The wide value keeps the two products and their difference.
//
// Expected bit patterns: computed by tests/tools/solver_oracle.py, which
// recomputes every stage in exact rational arithmetic with its own rounding to
// 53 bits (unbounded exponent for the wide value, the binary64 exponent range
// for the comparison) and to binary32, independently of this code.
struct ExponentRangeCase {
  const char* name;
  SolverInputs inputs;
  StoredBits wide;      // printed by the program
  StoredBits binary64;  // what plain binary64 arithmetic would print instead
};

// k × 2^124 for k = 15 14 13 12 11 10 and for k = 5 7 9 11 13 15.
constexpr Row kLargeSdd0 = {F(0x7F700000), F(0x7F600000), F(0x7F500000),
                            F(0x7F400000), F(0x7F300000), F(0x7F200000)};
constexpr Row kLargeSddL = {F(0x7EA00000), F(0x7EE00000), F(0x7F100000),
                            F(0x7F300000), F(0x7F500000), F(0x7F700000)};
constexpr Row kSmallDeviations = {-1.0f, 1.0f, 0.5f, -0.5f, -0.25f, 0.75f};

// clang-format off
const ExponentRangeCase kExponentRangeCases[] = {
    // Third row k = -15 5 -15 5 -15 5. p2 × q1 ≈ 2.31e309 and q2 × p1 ≈
    // 1.11e309: the wide deter ≈ 1.20e309 is stored as +infinity ("Inf"), the
    // corrections dl and ddL become a finite dividend divided by infinity,
    // -0, and dd0 = B3 / a31 ≈ 1.0e-39 is a subnormal 32-bit real; the
    // predictions are finite. In binary64 deter is "-NaN" and so is all that
    // follows.
    {"deter overflows only when stored",
     {kLargeSdd0, kLargeSddL,
      {F(0xFF700000), F(0x7EA00000), F(0xFF700000), F(0x7EA00000), F(0xFF700000), F(0x7EA00000)},
      kSmallDeviations, 4.25f, 9.5f, 120.0f},
     {0xFE080000, 0xFE900000, 0xFF0C0000, 0x7F800000, kNegativeZero, kNegativeZero, 0x000B0FCD,
      0x40880000, 0x41180000, 0x42F00000, 0xBF2D097E, 0x3FA6B74E, 0x3F47E6B4, 0xBE7684C8, 0xBC4A4620,
      0x3F774F01},
     {0xFE080000, 0xFE900000, 0xFF0C0000, kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN,
      kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN,
      kDefaultNaN, kDefaultNaN}},
    // Third row = first - second (k = 10 7 4 1 -2 -5): the rows are
    // dependent, and p2 × q1 and q2 × p1 are the same number, ≈ -6.92e308.
    // The wide deter is exactly zero ("0.0000E+00"); in binary64 it is
    // -infinity - (-infinity), "-NaN". The corrections are 0/0 either way.
    {"dependent rows: deter cancels to zero",
     {kLargeSdd0, kLargeSddL,
      {F(0x7F200000), F(0x7EE00000), F(0x7E800000), F(0x7D800000), F(0xFE000000), F(0xFEA00000)},
      kSmallDeviations, 4.25f, 9.5f, 120.0f},
     {0xFE080000, 0xFE900000, 0x7E180000, 0, kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN,
      kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN,
      kDefaultNaN},
     {0xFE080000, 0xFE900000, 0x7E180000, kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN,
      kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN, kDefaultNaN,
      kDefaultNaN, kDefaultNaN}},
};
// clang-format on

TEST_F(SolverTest, SensitivitiesNear1e38DependOnTheWideExponentRange) {
  for (const ExponentRangeCase& c : kExponentRangeCases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(sameBits(solvedBits<WideValue>(c.inputs), c.wide)) << "wide value";
    // Only where double arithmetic really is binary64 (not carried in x87
    // registers).
    if constexpr (FLT_EVAL_METHOD == 0) {
      EXPECT_TRUE(sameBits(solvedBits<double>(c.inputs), onThisHost(c.binary64))) << "binary64";
    }
  }
}

}  // namespace
}  // namespace bocal
