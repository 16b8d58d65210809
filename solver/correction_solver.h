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

#include "solver/wide_value.h"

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

static_assert(std::numeric_limits<float>::is_iec559, "stored results are binary32");

// Sums and reduced coefficients that the solver carries from one stage to the
// next. The matrix of the normal equations is symmetric: a21, a31 and a32 are
// the same sums as a12, a13 and a23, so one number serves for both names.
template <typename Wide>
struct WorkingValues {
  Wide a11{};  // sum of sdd0 × sdd0
  Wide a12{};  // = a21, sum of sdd0 × sddL
  Wide a13{};  // = a31, sum of sdd0 × sdl
  Wide a22{};  // sum of sddL × sddL
  Wide a23{};  // = a32, sum of sddL × sdl
  Wide a33{};  // sum of sdl × sdl
  // The reduced equations p1 × ddL + q1 × dl = r1 and p2 × ddL + q2 × dl = r2.
  Wide p1{};
  Wide q1{};
  Wide p2{};
  Wide q2{};
};

// The solver over a given wide arithmetic (see correction_stages.h). The
// program uses CorrectionSolver, in WideValue on every platform; the tests
// also run the stages in other arithmetics to compare.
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

// Compiled once, in the solver's own translation unit.
extern template class BasicCorrectionSolver<WideValue>;

using CorrectionSolver = BasicCorrectionSolver<WideValue>;

}  // namespace bocal
