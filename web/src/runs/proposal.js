// The program's proposal, worked in double precision: from a sensitivity
// table, the six deviations heard and the present bocal, the corrections
// that make the six predicted deviations dev + table'·correction smallest
// in the sum of squares, halved. The program sets up the 3 by 3 normal
// equations with the right-hand side times 0.5, removes dd0 with the third
// equation, solves the remaining two by Cramer's rule and substitutes
// back; the same steps are taken here, in the same order, so that a table
// the program cannot solve (a zero sum of sdd0·sdl, two equal rows) gives
// the same infinities or not-a-number here. The program keeps its values
// in 32-bit storage between the steps; this does not, so its figures agree
// with the report to about seven significant digits, not bit for bit.
//
// table: three rows of six (cents per mm of small-end diameter, large-end
// diameter, length; notes re1 .. la2); deviations: six (cents);
// dimensions: { d0, dL, l } (mm).

import { DIMENSIONS } from '../quantities.js';

// The normal equations' matrix (sums over the notes of the products of the
// rows) and the halved right-hand side.
function normalEquations(table, deviations) {
  const a = [[0, 0, 0], [0, 0, 0], [0, 0, 0]];
  const b = [0, 0, 0];
  for (let i = 0; i < 6; i++) {
    for (let p = 0; p < 3; p++) {
      for (let q = 0; q < 3; q++) a[p][q] += table[p][i] * table[q][i];
      b[p] -= table[p][i] * deviations[i] * 0.5;
    }
  }
  return { a, b };
}

export function propose(table, deviations, dimensions) {
  const { a, b } = normalEquations(table, deviations);
  const p1 = a[2][0] * a[0][1] - a[2][1] * a[0][0];
  const q1 = a[2][0] * a[0][2] - a[2][2] * a[0][0];
  const p2 = a[2][0] * a[1][1] - a[2][1] * a[1][0];
  const q2 = a[2][0] * a[1][2] - a[2][2] * a[1][0];
  const determinant = p2 * q1 - q2 * p1;
  const r1 = a[2][0] * b[0] - a[0][0] * b[2];
  const r2 = a[2][0] * b[1] - a[1][0] * b[2];
  const l = (p2 * r1 - p1 * r2) / determinant;
  const dL = (q1 * r2 - q2 * r1) / determinant;
  const d0 = (b[2] - a[2][1] * dL - a[2][2] * l) / a[2][0];
  const corrections = { d0, dL, l };
  return {
    rightHandSides: b,
    determinant,
    corrections,
    proposed: { d0: dimensions.d0 + d0, dL: dimensions.dL + dL, l: dimensions.l + l },
    predicted: deviations.map((dev, i) => l * table[2][i] + dL * table[1][i] + (d0 * table[0][i] + dev)),
  };
}

// The inverse of a symmetric 3 by 3 matrix by its cofactors (NaN entries
// when it is singular).
export function inverse3(m) {
  const c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  const det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  const c11 = m[0][0] * m[2][2] - m[0][2] * m[2][0];
  const c12 = m[0][2] * m[1][0] - m[0][0] * m[1][2];
  const c22 = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  const c10 = m[0][2] * m[2][1] - m[0][1] * m[2][2];
  const c20 = m[0][1] * m[1][2] - m[0][2] * m[1][1];
  const c21 = m[0][1] * m[2][0] - m[0][0] * m[2][1];
  return [
    [c00 / det, c10 / det, c20 / det],
    [c01 / det, c11 / det, c21 / det],
    [c02 / det, c12 / det, c22 / det],
  ];
}

// How the three corrections move with each of the 18 entries of the
// table: a 3 by 18 matrix, rows d0, dL, l, column 6·row + note (the
// table's entries read row by row). With N the six-by-three matrix of the
// table (note by dimension), A = N'N and u = inv(A)·N'·dev, the corrections
// are -u/2; a change dN of the table changes u by
//   inv(A)·(dN'·dev - (dN'·N + N'·dN)·u),
// which for the one entry of note j and dimension k is
//   inv(A)·(e_k·(dev_j - (N·u)_j) - N_j'·u_k).
export function proposalJacobian(table, deviations) {
  const { a } = normalEquations(table, deviations);
  const inv = inverse3(a);
  const g = [0, 1, 2].map((k) => table[k].reduce((s, t, i) => s + t * deviations[i], 0));
  const u = [0, 1, 2].map((p) => inv[p][0] * g[0] + inv[p][1] * g[1] + inv[p][2] * g[2]);
  const J = [new Array(18).fill(0), new Array(18).fill(0), new Array(18).fill(0)];
  for (let j = 0; j < 6; j++) {
    const fitted = table[0][j] * u[0] + table[1][j] * u[1] + table[2][j] * u[2];
    const left = deviations[j] - fitted;
    for (let k = 0; k < 3; k++) {
      // v = e_k·left - N_j'·u_k; the corrections' change is -inv(A)·v / 2.
      const v = [0, 1, 2].map((q) => (q === k ? left : 0) - table[q][j] * u[k]);
      for (let p = 0; p < 3; p++) J[p][6 * k + j] = -0.5 * (inv[p][0] * v[0] + inv[p][1] * v[1] + inv[p][2] * v[2]);
    }
  }
  return J;
}

// The covariance (mm²) of the proposed dimensions that a covariance of the
// table's 18 entries (18 by 18, in the order of proposalJacobian) gives,
// to first order: J·C·J'. The present dimensions are exact, so the
// proposed dimensions vary as the corrections do.
export function proposalCovariance(table, deviations, covariance) {
  const J = proposalJacobian(table, deviations);
  const JC = J.map((row) => covariance[0].map((_, c) => row.reduce((s, x, k) => s + x * covariance[k][c], 0)));
  return JC.map((row) => J.map((other) => row.reduce((s, x, k) => s + x * other[k], 0)));
}

// The standard deviations (mm) on the diagonal of such a covariance, by
// dimension.
export function proposalSpread(covariance) {
  return { d0: Math.sqrt(covariance[0][0]), dL: Math.sqrt(covariance[1][1]), l: Math.sqrt(covariance[2][2]) };
}
