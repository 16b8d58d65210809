// The sensitivity table learned from the maker's runs. Each run gives, for
// the bocal measured, its three dimensions and the six deviations heard
// with it. For each note j the deviations are fitted, over the runs kept,
// by least squares with
//   dev_j = c_j + a_j*d0 + b_j*dL + e_j*l,
// so that a_j, b_j and e_j are that note's cents per mm for the small-end
// diameter, the large-end diameter and the length: the three rows of the
// table the program reads.
//
// How it is solved: Householder QR of the design matrix X = [1, d0, dL, l]
// (one line per run) after scaling each column to unit length, in double
// precision. The normal equations would square the condition number: a
// bocal's dimensions change by tenths of a millimetre about values of 3,
// 9 and 120 mm, so the columns of X are close to the constant column and
// its condition number is in the hundreds or thousands; squared, that
// would lose six or more of the sixteen digits before the data's own noise
// comes in. QR works on X itself and keeps them. The column scaling makes
// the condition number measure how nearly the runs' dimensions fail to
// vary independently, not the units they are in (mm of length against mm
// of diameter), and it is that scaled matrix's 2-norm condition number
// that is reported and checked against CONDITION_LIMIT.

export const MIN_RUNS = 4;

// Above this condition number the table is refused. The condition number
// of the scaled design is about three times the largest ratio, over the
// three dimensions, of a dimension's mean to its standard deviation over
// the runs, and more when the dimensions' changes move together. At 1e4
// that ratio is about 3000: a length that varies by 0.04 mm about 120 mm,
// or a diameter by a micrometre about 3 mm, which is below what a maker
// measures, so the sensitivity fitted to it would be the measuring
// error's. (Double precision is not what limits: QR loses about the
// condition number's digits, four of sixteen at the limit.)
export const CONDITION_LIMIT = 1e4;

// Singular values below this fraction of the largest count as zero: the
// design is then rank deficient, whatever the rounding of its decimals
// left in it.
const RANK_TOLERANCE = 1e-12;

const NAMES = { d0: 'small-end diameter', dL: 'large-end diameter', l: 'length' };

function refuse(reason, condition = null) {
  return { table: null, constants: null, residuals: null, condition, usable: false, reason };
}

// Householder QR of the n by 4 matrix A (array of rows), in place: returns
// the reflectors (v, beta) and leaves R in the first four rows.
function householder(A) {
  const n = A.length;
  const m = A[0].length;
  const reflectors = [];
  for (let k = 0; k < m; k++) {
    let norm = 0;
    for (let i = k; i < n; i++) norm = Math.hypot(norm, A[i][k]);
    const alpha = A[k][k] > 0 ? -norm : norm;
    const v = new Array(n).fill(0);
    for (let i = k; i < n; i++) v[i] = A[i][k];
    v[k] -= alpha;
    let vv = 0;
    for (let i = k; i < n; i++) vv += v[i] * v[i];
    const beta = vv > 0 ? 2 / vv : 0;
    reflectors.push({ v, beta, k });
    for (let c = k; c < m; c++) applyReflector({ v, beta, k }, A, c);
  }
  return reflectors;
}

function applyReflector({ v, beta, k }, A, c) {
  if (beta === 0) return;
  let s = 0;
  for (let i = k; i < A.length; i++) s += v[i] * A[i][c];
  s *= beta;
  for (let i = k; i < A.length; i++) A[i][c] -= s * v[i];
}

// Singular values of a small square matrix by one-sided Jacobi rotations
// of its columns (accurate for the small ones too, which the eigenvalues
// of R'R would not be).
function singularValues(R) {
  const m = R.length;
  const U = R.map((row) => row.slice());
  for (let sweep = 0; sweep < 60; sweep++) {
    let rotated = false;
    for (let p = 0; p < m - 1; p++) {
      for (let q = p + 1; q < m; q++) {
        let alpha = 0;
        let beta = 0;
        let gamma = 0;
        for (let i = 0; i < m; i++) {
          alpha += U[i][p] * U[i][p];
          beta += U[i][q] * U[i][q];
          gamma += U[i][p] * U[i][q];
        }
        if (Math.abs(gamma) <= 1e-15 * Math.sqrt(alpha * beta)) continue;
        rotated = true;
        const zeta = (beta - alpha) / (2 * gamma);
        const t = Math.sign(zeta || 1) / (Math.abs(zeta) + Math.sqrt(1 + zeta * zeta));
        const c = 1 / Math.sqrt(1 + t * t);
        const s = c * t;
        for (let i = 0; i < m; i++) {
          const up = U[i][p];
          const uq = U[i][q];
          U[i][p] = c * up - s * uq;
          U[i][q] = s * up + c * uq;
        }
      }
    }
    if (!rotated) break;
  }
  const sv = [];
  for (let j = 0; j < m; j++) {
    let norm = 0;
    for (let i = 0; i < m; i++) norm = Math.hypot(norm, U[i][j]);
    sv.push(norm);
  }
  return sv.sort((x, y) => y - x);
}

// runs: the run records kept for the fit (see history.js); only their
// dimensions and deviations are used. Returns
//   { table: [[a_1..a_6], [b_1..b_6], [e_1..e_6]] (cents per mm),
//     constants: [c_1..c_6] (cents),
//     residuals: six RMS residuals (cents; zero with exactly four runs,
//       which the fit then passes through),
//     condition: the scaled design's 2-norm condition number (null when
//       not computed),
//     usable, reason: null, or why no table is given }.
export function estimateTable(runs) {
  const n = runs.length;
  if (n < MIN_RUNS) {
    return refuse(`${n} run${n === 1 ? '' : 's'} kept: the fit needs at least ${MIN_RUNS} (a constant and three sensitivities for each note)`);
  }
  for (let r = 0; r < n; r++) {
    const { dimensions, deviations } = runs[r];
    const bad = ['d0', 'dL', 'l'].find((k) => !Number.isFinite(dimensions[k]));
    if (bad) return refuse(`run ${r + 1}: the ${NAMES[bad]} is not a finite number`);
    if (!deviations.every(Number.isFinite)) return refuse(`run ${r + 1}: a deviation is not a finite number`);
  }

  const X = runs.map(({ dimensions: d }) => [1, d.d0, d.dL, d.l]);
  const Y = runs.map(({ deviations }) => deviations.slice());

  const same = ['d0', 'dL', 'l'].filter((k) => runs.every((r) => r.dimensions[k] === runs[0].dimensions[k]));
  if (same.length === 3) return refuse(`all ${n} runs have the same dimensions: nothing tells the notes' changes apart`);
  if (same.length > 0) {
    const list = same.map((k) => `${NAMES[k]} (${runs[0].dimensions[k]} mm)`).join(' and the ');
    return refuse(`the ${list} ${same.length === 1 ? 'is' : 'are'} the same in every run: ${same.length === 1 ? 'its sensitivity' : 'their sensitivities'} cannot be told from the constant`);
  }

  const scale = [0, 1, 2, 3].map((c) => {
    let norm = 0;
    for (let i = 0; i < n; i++) norm = Math.hypot(norm, X[i][c]);
    return norm;
  });
  const A = X.map((row) => row.map((x, c) => x / scale[c]));
  const reflectors = householder(A);
  const R = [0, 1, 2, 3].map((i) => [0, 1, 2, 3].map((j) => (j >= i ? A[i][j] : 0)));
  const sv = singularValues(R);
  const condition = sv[3] > 0 ? sv[0] / sv[3] : Infinity;

  if (!(sv[3] > RANK_TOLERANCE * sv[0])) {
    return refuse('the runs\' dimensions are collinear: their changes from run to run are not independent (one dimension moves as a fixed mix of the others), so their effects cannot be told apart', condition);
  }
  if (condition > CONDITION_LIMIT) {
    return refuse(`the dimensions vary too little, or too nearly together: condition number ${condition.toPrecision(3)}, above the limit ${CONDITION_LIMIT}`, condition);
  }

  // Q'Y, then R z = (Q'Y)[0..3] by back substitution; the coefficients are
  // z divided by the column scales.
  for (const h of reflectors) for (let c = 0; c < 6; c++) applyReflector(h, Y, c);
  const coefficients = [];
  for (let c = 0; c < 6; c++) {
    const z = new Array(4).fill(0);
    for (let i = 3; i >= 0; i--) {
      let s = Y[i][c];
      for (let j = i + 1; j < 4; j++) s -= R[i][j] * z[j];
      z[i] = s / R[i][i];
    }
    coefficients.push(z.map((v, j) => v / scale[j]));
  }

  // The residuals from the data themselves, not from the rotated
  // right-hand side, so that they show what the fitted table misses.
  const residuals = coefficients.map((k, j) => {
    let ss = 0;
    for (let i = 0; i < n; i++) {
      const r = runs[i].deviations[j] - (k[0] + k[1] * X[i][1] + k[2] * X[i][2] + k[3] * X[i][3]);
      ss += r * r;
    }
    return Math.sqrt(ss / n);
  });

  return {
    table: [1, 2, 3].map((row) => coefficients.map((k) => k[row])),
    constants: coefficients.map((k) => k[0]),
    residuals,
    condition,
    usable: true,
    reason: null,
  };
}
