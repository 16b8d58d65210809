// The correction solver: from the sensitivity table, the six measured
// deviations and the present bocal it computes the least-squares corrections
// of the small-end diameter, the large-end diameter and the length (with the
// right-hand side halved), the optimal dimensions and the deviations predicted
// with them.
//
// The main sequence calls the five stages once each, in this order, and prints
// the stored results between them:
//
//   accumulate        B1, B2, B3         (right-hand sides of the normal equations)
//   eliminate         deter              (determinant of the reduced 2 by 2 system)
//   solve             dl, ddL, dd0       (corrections, mm)
//   applyCorrections  d0opt, dLopt, lopt (optimal dimensions, mm)
//   predict           pred               (predicted deviations, cents)
//
// Every stored result is a 32-bit real; in between the solver computes in a
// wide value with a 53-bit significand, rounding once per operation, in a
// fixed order. The printed report shows the stored values, so the rounding
// points and the order of the operations are part of the result.
#pragma once

#include <limits>

namespace bocal {

// re1, fa#1, la1, re2, fa#2, la2: index 0 is re1.
inline constexpr int kNoteCount = 6;

// The program's quantities, held for the whole run. The main sequence fills
// the inputs (table rows, deviations, present dimensions) and prints the
// results; the solver reads the inputs and writes the results. Everything
// starts at zero, which matters: accumulate continues from the stored B1, B2,
// B3.
struct BocalValues {
  // Sensitivity table, cents per mm of change of the small-end diameter
  // (first row), the large-end diameter (second row) and the length (third
  // row).
  float sdd0[kNoteCount] = {};
  float sddL[kNoteCount] = {};
  float sdl[kNoteCount] = {};
  // Measured deviation of each note with the present bocal, cents.
  float dev[kNoteCount] = {};
  // Present small-end diameter, large-end diameter and length, mm.
  float d0 = 0.0f;
  float dL = 0.0f;
  float l = 0.0f;

  // Right-hand sides of the normal equations (rows sdd0, sddL, sdl).
  float B1 = 0.0f;
  float B2 = 0.0f;
  float B3 = 0.0f;
  // Determinant of the reduced system, unknowns in the order dl, ddL.
  float deter = 0.0f;
  // Corrections of length, large-end diameter and small-end diameter, mm.
  float dl = 0.0f;
  float ddL = 0.0f;
  float dd0 = 0.0f;
  // Optimal small-end diameter, large-end diameter and length, mm.
  float d0opt = 0.0f;
  float dLopt = 0.0f;
  float lopt = 0.0f;
  // Predicted deviation of each note with the optimal bocal, cents.
  float pred[kNoteCount] = {};
};

// The wide value. On x86 it is the x87 extended format: under the control
// word that configureRun sets (precision control 53 bits, round to nearest,
// all exceptions masked) every x87 operation rounds once to a 53-bit
// significand and keeps the 15-bit exponent, which is exactly the wide value
// of the arithmetic. Elsewhere binary64 stands in for it; that gives the same
// results as long as no intermediate leaves the binary64 range, which only
// sensitivities near the limits of 32-bit reals can cause.
#if defined(__x86_64__) || defined(__i386__)
using WideValue = long double;
static_assert(std::numeric_limits<long double>::digits >= 64 &&
                  std::numeric_limits<long double>::max_exponent >= 16384,
              "the wide value needs the exponent range of the x87 extended format");
#else
using WideValue = double;
#endif
static_assert(std::numeric_limits<float>::is_iec559, "stored results are binary32");
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53,
              "binary64 carries the 53-bit significand of the wide value");

// Sums and reduced coefficients that the solver carries from one stage to the
// next. The matrix of the normal equations is symmetric: a21, a31 and a32 are
// the same sums as a12, a13 and a23, so one number serves for both names.
template <typename Wide>
struct WorkingValues {
  Wide a11 = 0;  // sum of sdd0 × sdd0
  Wide a12 = 0;  // = a21, sum of sdd0 × sddL
  Wide a13 = 0;  // = a31, sum of sdd0 × sdl
  Wide a22 = 0;  // sum of sddL × sddL
  Wide a23 = 0;  // = a32, sum of sddL × sdl
  Wide a33 = 0;  // sum of sdl × sdl
  // The reduced equations p1 × ddL + q1 × dl = r1 and p2 × ddL + q2 × dl = r2.
  Wide p1 = 0;
  Wide q1 = 0;
  Wide p2 = 0;
  Wide q2 = 0;
};

// The solver over a given wide type. The program uses CorrectionSolver. The
// binary64 instance is the program's solver where there is no x87 unit; on x86
// it shows what plain binary64 arithmetic would print instead.
template <typename Wide>
class BasicCorrectionSolver {
 public:
  explicit BasicCorrectionSolver(BocalValues& values) : values_(values) {}

  // Sums over the six notes; stores B1, B2, B3. The stored B1, B2, B3 must
  // still be zero: the right-hand sides continue from them.
  void accumulate();
  // Eliminates dd0 with the third equation; stores deter.
  void eliminate();
  // Cramer's rule on the reduced system, then back-substitution into the
  // third equation; stores dl, ddL, dd0 in that order. No divisor is tested:
  // a zero deter or a zero sum of sdd0 × sdl gives infinities or not-a-number.
  void solve();
  // Stores d0opt, dLopt, lopt: present dimension plus correction.
  void applyCorrections();
  // Stores the six predicted deviations.
  void predict();

  // The wide values kept between the stages, for inspection.
  const WorkingValues<Wide>& workingValues() const { return working_; }

 private:
  BocalValues& values_;
  WorkingValues<Wide> working_;
};

// Both instances are compiled in the solver's own translation unit, so that no
// caller can fold constants into its arithmetic.
extern template class BasicCorrectionSolver<double>;
#if defined(__x86_64__) || defined(__i386__)
extern template class BasicCorrectionSolver<long double>;
#endif

using CorrectionSolver = BasicCorrectionSolver<WideValue>;

}  // namespace bocal
