// The five stages of the correction solver over any wide arithmetic: the
// program's WideValue (instantiated in correction_solver.cc), and in the tests
// the arithmetics it is compared with (plain binary64, the x87 unit).
//
// Wide must be constructible from a 32-bit real (exactly), offer + - * / with
// one rounding each, and a round32(Wide) found by argument-dependent lookup or
// declared below.
#pragma once

#include "solver/correction_solver.h"

#include <concepts>
#include <limits>

namespace bocal {

// The store for a builtin floating type: the value rounded to a 32-bit real,
// to nearest with ties to even. It passes through memory so that a compiler
// that keeps floats in wider registers cannot skip the rounding.
template <std::floating_point Wide>
float round32(Wide x) {
  volatile float stored = static_cast<float>(x);
  return stored;
}

// Each operation below is one wide operation, rounded once to 53 bits, in the
// order the parentheses give; nothing is fused or regrouped (-ffp-contract=off,
// no fast-math). Turning a 32-bit real into a wide value is exact.

template <typename Wide>
void BasicCorrectionSolver<Wide>::accumulate() {
  WorkingValues<Wide>& w = working_;
  w.a11 = w.a12 = w.a13 = w.a22 = w.a23 = w.a33 = Wide{};
  // The right-hand sides continue from the stored values, which nothing has
  // written before this stage.
  Wide b1 = values_.B1;
  Wide b2 = values_.B2;
  Wide b3 = values_.B3;
  const Wide half = 0.5f;

  // Notes in order re1 to la2. A product of two 32-bit reals has at most 48
  // significant bits and halving only changes the exponent, so both are exact:
  // each update rounds once, at its addition or subtraction.
  for (int i = 0; i < kNoteCount; ++i) {
    const Wide s = values_.sdd0[i];
    const Wide t = values_.sddL[i];
    const Wide c = values_.sdl[i];
    const Wide e = values_.dev[i];
    w.a11 = w.a11 + (s * s);
    w.a12 = w.a12 + (s * t);
    w.a13 = w.a13 + (s * c);
    w.a22 = w.a22 + (t * t);
    w.a23 = w.a23 + (t * c);
    w.a33 = w.a33 + (c * c);
    b1 = b1 - ((s * e) * half);
    b2 = b2 - ((t * e) * half);
    b3 = b3 - ((c * e) * half);
  }

  values_.B1 = round32(b1);
  values_.B2 = round32(b2);
  values_.B3 = round32(b3);
}

template <typename Wide>
void BasicCorrectionSolver<Wide>::eliminate() {
  WorkingValues<Wide>& w = working_;
  const Wide& a11 = w.a11;
  const Wide& a12 = w.a12;
  const Wide& a13 = w.a13;
  const Wide& a21 = w.a12;
  const Wide& a22 = w.a22;
  const Wide& a23 = w.a23;
  const Wide& a31 = w.a13;
  const Wide& a32 = w.a23;
  const Wide& a33 = w.a33;

  // a31 times the first equation minus a11 times the third, and a31 times the
  // second minus a21 times the third: dd0 drops out of both.
  w.p1 = (a31 * a12) - (a32 * a11);
  w.q1 = (a31 * a13) - (a33 * a11);
  w.p2 = (a31 * a22) - (a32 * a21);
  w.q2 = (a31 * a23) - (a33 * a21);

  values_.deter = round32((w.p2 * w.q1) - (w.q2 * w.p1));
}

template <typename Wide>
void BasicCorrectionSolver<Wide>::solve() {
  const WorkingValues<Wide>& w = working_;
  const Wide& a11 = w.a11;
  const Wide& a21 = w.a12;
  const Wide& a31 = w.a13;
  const Wide& a32 = w.a23;
  const Wide& a33 = w.a33;
  const Wide& p1 = w.p1;
  const Wide& q1 = w.q1;
  const Wide& p2 = w.p2;
  const Wide& q2 = w.q2;
  // From here on the right-hand sides and the determinant are the stored
  // 32-bit values, not the wide ones they were rounded from.
  const Wide B1 = values_.B1;
  const Wide B2 = values_.B2;
  const Wide B3 = values_.B3;
  const Wide deter = values_.deter;

  const Wide r1 = (a31 * B1) - (a11 * B3);
  const Wide r2 = (a31 * B2) - (a21 * B3);

  // No divisor is tested: a zero deter gives an infinity, or not-a-number for
  // a zero dividend, and the result is stored all the same.
  values_.dl = round32(((p2 * r1) - (p1 * r2)) / deter);
  values_.ddL = round32(((q1 * r2) - (q2 * r1)) / deter);

  // Back into the third equation with the stored corrections, subtracting the
  // ddL term first and the dl term second.
  const Wide ddL = values_.ddL;
  const Wide dl = values_.dl;
  values_.dd0 = round32(((B3 - (a32 * ddL)) - (a33 * dl)) / a31);
}

// The sum of two 32-bit reals rounded to 53 bits and then to 24 is their
// correctly rounded 32-bit sum: a significand of at least 2 × 24 + 2 bits
// rules out double rounding for a single addition.
static_assert(std::numeric_limits<double>::digits >= 2 * std::numeric_limits<float>::digits + 2);

template <typename Wide>
void BasicCorrectionSolver<Wide>::applyCorrections() {
  values_.d0opt = round32(Wide{values_.dd0} + Wide{values_.d0});
  values_.dLopt = round32(Wide{values_.ddL} + Wide{values_.dL});
  values_.lopt = round32(Wide{values_.dl} + Wide{values_.l});
}

template <typename Wide>
void BasicCorrectionSolver<Wide>::predict() {
  const Wide dl = values_.dl;
  const Wide ddL = values_.ddL;
  const Wide dd0 = values_.dd0;
  // The three products are exact; the two inner sums and the outer sum each
  // round once, then the store rounds to 32 bits.
  for (int i = 0; i < kNoteCount; ++i) {
    const Wide s = values_.sdd0[i];
    const Wide t = values_.sddL[i];
    const Wide c = values_.sdl[i];
    const Wide e = values_.dev[i];
    values_.pred[i] = round32(((dl * c) + (ddL * t)) + ((dd0 * s) + e));
  }
}

}  // namespace bocal
