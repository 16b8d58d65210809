// The sensitivity table learned from the maker's runs.
//
// Each run gives, for the bocal measured, its three dimensions and the six
// deviations heard with it. For each note j the deviations are modelled as
//   dev_j = c_j + a_j*d0 + b_j*dL + e_j*l + noise,
// so that a_j, b_j and e_j are that note's cents per mm for the small-end
// diameter, the large-end diameter and the length: the three rows of the
// table the program reads. Two estimates are given.
//
// leastSquaresTable: the plain least-squares fit of those four
// coefficients per note (below, first), which believes the runs alone.
// With few runs, or with runs whose dimensions move along one line (as
// they do when the maker builds each proposal in turn), it fits the noise
// and hands back tables with wrong signs and small residuals.
//
// learnTable: the table in use taken as what was known before the runs
// (each entry normal about its value with a width of PRIOR_FRACTION of
// it), the runs then moving each entry as far as they are able to tell;
// the measuring scatter learned from the runs with the entries, each
// entry with its standard error, the directions the runs leave open named,
// the next proposal with each table and their uncertainty in mm, the
// learned table offered only when adopting it moves the next proposal by
// clearly more than that uncertainty, and runs that stand far beyond the
// others named. See learnTable for the arithmetic.

import { inverse3, propose, proposalCovariance, proposalJacobian, proposalSpread } from './proposal.js';
import { DIMENSION_NAMES as NAMES, DIMENSIONS as DIMENSION_KEYS, NOTES } from '../quantities.js';
import { wordsOf } from '../language/words.js';
import { figure, RUNS_WORDS } from './words.js';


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


function refuseTable(reason, condition = null) {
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

// runs: the run records kept for the fit (see record.js); only their
// dimensions and deviations are used. Returns
//   { table: [[a_1..a_6], [b_1..b_6], [e_1..e_6]] (cents per mm),
//     constants: [c_1..c_6] (cents),
//     residuals: six RMS residuals (cents; zero with exactly four runs,
//       which the fit then passes through),
//     condition: the scaled design's 2-norm condition number (null when
//       not computed),
//     usable, reason: null, or why no table is given }.
export function leastSquaresTable(runs) {
  return fitLeastSquares(runs).result;
}

// The fit with what its statistics need: R of the scaled design's QR,
// the column scales and each note's sum of squared residuals.
// Kept whole: one QR least-squares fit, step by step, easier to check
// against its formulas in one piece.
function fitLeastSquares(runs) {
  const refuse = (reason, condition) => ({ result: refuseTable(reason, condition) });
  const n = runs.length;
  if (n < MIN_RUNS) {
    return refuse(`${n} run${n === 1 ? '' : 's'} kept: the fit needs at least ${MIN_RUNS} (a constant and three sensitivities for each note)`);
  }
  for (let r = 0; r < n; r++) {
    const { dimensions, deviations } = runs[r];
    const bad = DIMENSION_KEYS.find((k) => !Number.isFinite(dimensions[k]));
    if (bad) return refuse(`run ${r + 1}: the ${NAMES[bad]} is not a finite number`);
    if (!deviations.every(Number.isFinite)) return refuse(`run ${r + 1}: a deviation is not a finite number`);
  }

  const X = runs.map(({ dimensions: d }) => [1, d.d0, d.dL, d.l]);
  const Y = runs.map(({ deviations }) => deviations.slice());

  const same = DIMENSION_KEYS.filter((k) => runs.every((r) => r.dimensions[k] === runs[0].dimensions[k]));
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
  const sse = coefficients.map((k, j) => {
    let ss = 0;
    for (let i = 0; i < n; i++) {
      const r = runs[i].deviations[j] - (k[0] + k[1] * X[i][1] + k[2] * X[i][2] + k[3] * X[i][3]);
      ss += r * r;
    }
    return ss;
  });

  return {
    result: {
      table: [1, 2, 3].map((row) => coefficients.map((k) => k[row])),
      constants: coefficients.map((k) => k[0]),
      residuals: sse.map((ss) => Math.sqrt(ss / n)),
      condition,
      usable: true,
      reason: null,
    },
    R,
    scale,
    sse,
  };
}

// The least-squares fit with its statistics, per note: the residual
// variance on n - 4 degrees of freedom (four coefficients fitted from n
// runs), the covariance of the four coefficients, that variance times
// inv(X'X) (from R of the scaled QR: inv(X'X) = D inv(R) inv(R)' D with D
// the inverse column scales), and the standard error of each of the 18
// table entries. The pooled scatter is the square root of the six notes'
// squared residuals summed over 6(n - 4) degrees of freedom: the estimate
// of the measuring scatter, which the plain RMS residual (over n) makes
// too small by sqrt((n - 4)/n), half at five runs. Null statistics when
// the fit is refused or has no degree of freedom left (four runs).
export function leastSquaresStatistics(runs) {
  const fit = fitLeastSquares(runs);
  const { result } = fit;
  const dof = runs.length - 4;
  if (!result.usable || dof < 1) return { ...result, dof: Math.max(dof, 0), residualVariance: null, covariance: null, se: null, scatter: null };
  const Rinv = [0, 1, 2, 3].map(() => [0, 0, 0, 0]);
  for (let c = 0; c < 4; c++) {
    for (let i = 3; i >= 0; i--) {
      let s = i === c ? 1 : 0;
      for (let j = i + 1; j < 4; j++) s -= fit.R[i][j] * Rinv[j][c];
      Rinv[i][c] = s / fit.R[i][i];
    }
  }
  const unscaled = [0, 1, 2, 3].map((p) => [0, 1, 2, 3].map((q) => {
    let s = 0;
    for (let k = 0; k < 4; k++) s += Rinv[p][k] * Rinv[q][k];
    return s / (fit.scale[p] * fit.scale[q]);
  }));
  const residualVariance = fit.sse.map((ss) => ss / dof);
  const covariance = residualVariance.map((v) => unscaled.map((row) => row.map((x) => v * x)));
  const se = [1, 2, 3].map((k) => covariance.map((c) => Math.sqrt(c[k][k])));
  const scatter = Math.sqrt(fit.sse.reduce((s, x) => s + x, 0) / (6 * dof));
  return { ...result, dof, residualVariance, covariance, se, scatter };
}

// ---------------------------------------------------------------------------
// Which runs enter the learning: the runs whose dimensions and deviations
// are all finite numbers, not left out by the maker (fit: 'out') and, when
// an instrument is named, of that instrument. Returns the runs kept, in
// their order, and the others each with why it was left.
export function runsForFit(runs, { instrument } = {}) {
  const used = [];
  const left = [];
  for (const run of runs) {
    const dims = run.dimensions ?? {};
    let why = null;
    if (run.fit === 'out') why = 'left out by the maker';
    else if (instrument !== undefined && instrument !== null && (run.instrument ?? '') !== instrument) why = `another instrument (${run.instrument || 'none named'})`;
    else if (!DIMENSION_KEYS.every((k) => Number.isFinite(dims[k]))) why = 'a dimension is not a finite number';
    else if (!(Array.isArray(run.deviations) && run.deviations.length === 6 && run.deviations.every(Number.isFinite))) why = 'a deviation is not a finite number';
    if (why) left.push({ run, why });
    else used.push(run);
  }
  return { used, left };
}

// What the table in use is taken to know before any run: each entry is
// normal about its value with a standard deviation of PRIOR_FRACTION of
// its size. An entry near zero still gets room to move: its width is at
// least PRIOR_FRACTION times half the RMS size of its row (cents per mm of
// a small-end diameter are some ten times those of a length, so the floor
// goes with the row), and never below ABSOLUTE_FLOOR.
export const PRIOR_FRACTION = 0.3;
export const ABSOLUTE_FLOOR = 0.1;

// The measuring scatter (one standard deviation of a deviation, cents,
// the same for the six notes) is learned with the entries. Without a
// stated scatter every value in SCATTER_RANGE is as likely as any other
// on a log scale: below its bottom a tuner read to 0.1 cent and a player
// do not go, and above its top the runs would be of no use. A stated
// scatter (options.scatter: the tuner's spread, cents, or { value, dof })
// weighs as that many degrees of freedom of residuals would
// (STATED_SCATTER_DOF unless given).
export const SCATTER_RANGE = [0.1, 10];
export const STATED_SCATTER_DOF = 6;
const GRID = 73; // points of the scatter's grid, from 0.01 to 30 cents

// The learned table is offered when adopting it is unlikely to make the
// next proposal worse: when, over what the runs allow, the instrument's
// own proposal for the last run lies nearer the table in use's proposal
// than the learned one's with a chance of at most OFFER_CHANCE, and
// nearer by more than HARM_MARGIN (a tenth of a millimetre, below what a
// maker builds to) with a chance of at most HARM_CHANCE. The second is
// the one that binds: a maker adopts the table again at every run, and a
// table that makes the proposal worse mostly makes it worse by
// millimetres, not by a tenth; at one in ten thousand, a thousand
// adoptions would meet it once in ten at most. Both are counted over
// OFFER_DRAWS drawn tables (see chanceOfWorse). The proposal moves with the
// table far from linearly when the table's rows are nearly proportional,
// so the chances are counted over the drawn tables, not taken from the
// proposal's first-order spread. That spread still serves to skip the
// count: when the move is less than PRESCREEN_RATIO times the learned
// proposal's standard deviation along it, the chance is at least
// Phi(-PRESCREEN_RATIO / 2), 16%, and the table is not offered.
export const OFFER_CHANCE = 0.01;
// And only when the runs themselves tell the table in use wrong: over the
// directions the runs' dimensions span (rank rho of the centred design),
// the part of the deviations the table in use leaves unexplained, against
// the residual scatter of the plain fit, is an F ratio on 6·rho and
// 6·(n - 1 - rho) degrees of freedom when the table in use is right; the
// table in use must be refused at the chance REFUSE_CHANCE. This keeps a
// table in use that is right from being traded for one whose proposal
// differs only because the prior allows any table: it needs one run more
// than the dimensions span, so that the scatter is measured.
export const REFUSE_CHANCE = 0.001;
export const OFFER_DRAWS = 512;
export const PRESCREEN_RATIO = 2;
export const HARM_MARGIN = 0.1;
export const HARM_CHANCE = 1e-4;
// How much wider the draws are spread along the directions the proposal
// moves with (see chanceOfWorse).
export const DRAW_WIDENING = 2;

// A run is named when its six residuals together stand as far beyond the
// other runs' as OUTLIER_SD standard deviations of one normal value would
// (the same tail chance).
export const OUTLIER_SD = 3.5;
export const OUTLIER_MIN_RUNS = 5;

// The standard normal's two-sided tail 2(1 - Phi(z)), as its logarithm so
// that a run a hundred standard deviations out still gets a figure:
// erfc(z/sqrt 2) by its power series below x = z/sqrt 2 = 3, by its
// continued fraction above.
function logTwoSidedTail(z) {
  const x = Math.abs(z) / Math.SQRT2;
  if (x < 3) {
    let term = x;
    let sum = x;
    for (let k = 1; k < 200 && Math.abs(term) > 1e-17 * Math.abs(sum); k++) {
      term *= (-x * x) / k;
      sum += term / (2 * k + 1);
    }
    return Math.log(1 - (2 / Math.sqrt(Math.PI)) * sum);
  }
  let f = x;
  for (let k = 60; k >= 1; k--) f = x + (k / 2) / f;
  return -x * x - 0.5 * Math.log(Math.PI) - Math.log(f);
}

// The z of a given log two-sided tail, by bisection (the tail falls with z).
function zOfLogTail(logTail) {
  if (logTail >= 0) return 0;
  let lo = 0;
  let hi = 60;
  for (let i = 0; i < 200; i++) {
    const mid = (lo + hi) / 2;
    if (logTwoSidedTail(mid) > logTail) lo = mid;
    else hi = mid;
  }
  return (lo + hi) / 2;
}

// The log upper tail of a chi-square with 6 degrees of freedom.
const logChi6Tail = (q) => -q / 2 + Math.log(1 + q / 2 + (q * q) / 8);

// Eigenvalues (descending) and unit eigenvectors of a symmetric 3 by 3
// matrix by Jacobi rotations.
function symmetricEigen(m) {
  const a = m.map((row) => row.slice());
  const v = [[1, 0, 0], [0, 1, 0], [0, 0, 1]];
  for (let sweep = 0; sweep < 50; sweep++) {
    const off = a[0][1] ** 2 + a[0][2] ** 2 + a[1][2] ** 2;
    if (off <= 1e-30 * (a[0][0] ** 2 + a[1][1] ** 2 + a[2][2] ** 2) || off === 0) break;
    for (const [p, q] of [[0, 1], [0, 2], [1, 2]]) {
      if (a[p][q] === 0) continue;
      const theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
      const t = Math.sign(theta || 1) / (Math.abs(theta) + Math.sqrt(theta * theta + 1));
      const c = 1 / Math.sqrt(t * t + 1);
      const s = t * c;
      for (let k = 0; k < 3; k++) {
        const akp = a[k][p];
        const akq = a[k][q];
        a[k][p] = c * akp - s * akq;
        a[k][q] = s * akp + c * akq;
      }
      for (let k = 0; k < 3; k++) {
        const apk = a[p][k];
        const aqk = a[q][k];
        a[p][k] = c * apk - s * aqk;
        a[q][k] = s * apk + c * aqk;
      }
      for (let k = 0; k < 3; k++) {
        const vkp = v[k][p];
        const vkq = v[k][q];
        v[k][p] = c * vkp - s * vkq;
        v[k][q] = s * vkp + c * vkq;
      }
    }
  }
  return [0, 1, 2]
    .map((k) => ({ value: a[k][k], vector: [v[0][k], v[1][k], v[2][k]] }))
    .sort((x, y) => y.value - x.value);
}

const priorWidths = (table, fraction) => table.map((row) => {
  const rms = Math.sqrt(row.reduce((s, x) => s + x * x, 0) / row.length);
  const floor = Math.max(fraction * 0.5 * rms, ABSOLUTE_FLOOR);
  return row.map((x) => Math.max(fraction * Math.abs(x), floor));
});

const scatterPrior = (options) => {
  const stated = options.scatter;
  if (stated === undefined || stated === null) {
    return (sigma) => (sigma >= SCATTER_RANGE[0] * (1 - 1e-12) && sigma <= SCATTER_RANGE[1] * (1 + 1e-12) ? 0 : -Infinity);
  }
  const value = typeof stated === 'number' ? stated : stated.value;
  const dof = typeof stated === 'number' ? STATED_SCATTER_DOF : (stated.dof ?? STATED_SCATTER_DOF);
  if (!(value > 0 && dof > 0)) throw new Error('the stated scatter needs a value and degrees of freedom above zero');
  // A scaled inverse chi-square in the variance, as a density of log sigma.
  return (sigma) => -dof * Math.log(sigma) - (dof * value * value) / (2 * sigma * sigma);
};


// What the runs determine, in words, from the information the runs give
// about the sensitivities against what the table in use gives: with each
// dimension's column of the centred design scaled by its row's typical
// prior width and by the scatter, M = D·S·D/sigma² is the runs' information
// in units of the prior's, and along an eigenvector of M with eigenvalue
// lambda the runs narrow the prior's width by 1/sqrt(1 + lambda). A
// direction counts as determined when that factor is below one half
// (lambda above 3).
const DETERMINED_LAMBDA = 3;
function directions(S, widths, sigma, say) {
  const d = widths.map((row) => Math.sqrt(row.reduce((s, x) => s + x * x, 0) / row.length));
  const M = S.map((row, p) => row.map((x, q) => (d[p] * x * d[q]) / (sigma * sigma)));
  const eig = symmetricEigen(M);
  const parts = (vector) => vector.map((x, k) => ({ x, k })).filter(({ x }) => Math.abs(x) >= 0.35).map(({ k }) => say(`dimensionOf.${DIMENSION_KEYS[k]}`));
  const described = eig.map(({ value, vector }) => ({
    information: Math.max(value, 0),
    narrowing: 1 / Math.sqrt(1 + Math.max(value, 0)),
    vector: { d0: vector[0], dL: vector[1], l: vector[2] },
    // The change of dimensions that tells this direction apart: along the
    // vector in prior units, so by dimension that divided by the width.
    change: (() => {
      const c = vector.map((x, k) => x / d[k]);
      const big = Math.max(...c.map(Math.abs));
      return { d0: c[0] / big, dL: c[1] / big, l: c[2] / big };
    })(),
    determined: value > DETERMINED_LAMBDA,
    names: parts(vector),
  }));
  const determined = [];
  const undetermined = [];
  const weak = described.filter((x) => !x.determined);
  const strong = described.filter((x) => x.determined);
  for (const s of strong) {
    determined.push(say(s.names.length === 1 ? 'determinedOne' : 'determinedTogether', { names: s.names }));
  }
  if (weak.length === 3) {
    undetermined.push(say('littleAny'));
  } else if (weak.length === 2) {
    const [line] = strong;
    if (line.names.length === 1) {
      const others = DIMENSION_KEYS.map((k) => say(`dimensionOf.${k}`)).filter((n) => n !== line.names[0]);
      undetermined.push(say('onlyOne', { names: line.names, others }));
    } else {
      undetermined.push(say('onlyTogether', { names: line.names }));
    }
  } else if (weak.length === 1) {
    const [w] = weak;
    if (w.names.length === 1) undetermined.push(say('notDetermined', { names: w.names }));
    else if (w.names.length === 2) undetermined.push(say('notSeparated', { names: w.names }));
    else undetermined.push(say('notSeparatedThree'));
  }
  return { directions: described, determined, undetermined };
}

// A length in the words of `say`, in the language `language`.
const mmIn = (say, language) => (x) => say('mm', { value: figure(x, language, x < 0.1 ? 3 : 2) });

// The posterior for the given runs: the centred design, each note's
// account by the table in use, and on the grid of the scatter each
// point's weight, tables and inv(Q_j).
// Kept whole, as the derivation above goes: the design, then each note's
// account, then the grid.
function fitPosterior(runs, tableInUse, widths, prior) {
  const n = runs.length;
  const X = runs.map(({ dimensions: d }) => [d.d0, d.dL, d.l]);
  const mean = [0, 1, 2].map((k) => X.reduce((s, x) => s + x[k], 0) / n);
  const Xc = X.map((x) => x.map((v, k) => v - mean[k]));
  const S = [0, 1, 2].map((p) => [0, 1, 2].map((q) => Xc.reduce((s, x) => s + x[p] * x[q], 0)));
  const yMean = [0, 1, 2, 3, 4, 5].map((j) => runs.reduce((s, r) => s + r.deviations[j], 0) / n);
  // Per note: r_j (centred deviations less the table in use's account),
  // g_j = Xc'r_j and r_j'r_j.
  const notes = [0, 1, 2, 3, 4, 5].map((j) => {
    const beta0 = [tableInUse[0][j], tableInUse[1][j], tableInUse[2][j]];
    const r = runs.map((run, i) => run.deviations[j] - yMean[j] - (beta0[0] * Xc[i][0] + beta0[1] * Xc[i][1] + beta0[2] * Xc[i][2]));
    const g = [0, 1, 2].map((k) => r.reduce((s, x, i) => s + Xc[i][k] * x, 0));
    const rr = r.reduce((s, x) => s + x * x, 0);
    const D = [widths[0][j], widths[1][j], widths[2][j]];
    const DSD = S.map((row, p) => row.map((x, q) => D[p] * x * D[q]));
    const w = g.map((x, k) => D[k] * x);
    return { beta0, r, g, rr, D, DSD, w };
  });

  const grid = [];
  for (let k = 0; k < GRID; k++) {
    const sigma = 0.01 * 3000 ** (k / (GRID - 1));
    const logPrior = prior(sigma);
    if (logPrior === -Infinity) continue;
    const s2 = sigma * sigma;
    let logL = logPrior;
    const beta = new Float64Array(18);
    const perNote = [];
    for (let j = 0; j < 6; j++) {
      const { rr, D, DSD, w, beta0 } = notes[j];
      const Q = [
        [DSD[0][0] / s2 + 1, DSD[0][1] / s2, DSD[0][2] / s2],
        [DSD[1][0] / s2, DSD[1][1] / s2 + 1, DSD[1][2] / s2],
        [DSD[2][0] / s2, DSD[2][1] / s2, DSD[2][2] / s2 + 1],
      ];
      const Qinv = inverse3(Q);
      const det = Q[0][0] * (Q[1][1] * Q[2][2] - Q[1][2] * Q[2][1]) - Q[0][1] * (Q[1][0] * Q[2][2] - Q[1][2] * Q[2][0]) + Q[0][2] * (Q[1][0] * Q[2][1] - Q[1][1] * Q[2][0]);
      let quad = rr;
      for (let p = 0; p < 3; p++) {
        const z = (Qinv[p][0] * w[0] + Qinv[p][1] * w[1] + Qinv[p][2] * w[2]) / s2;
        quad -= w[p] * z;
        beta[6 * p + j] = beta0[p] + D[p] * z;
      }
      logL += -0.5 * ((n - 1) * Math.log(s2) + Math.log(det) + quad / s2);
      perNote.push(Qinv);
    }
    grid.push({ sigma, logL, beta, perNote, weight: 0 });
  }
  let top = -Infinity;
  for (const g of grid) top = Math.max(top, g.logL);
  let total = 0;
  for (const g of grid) {
    g.weight = Math.exp(g.logL - top);
    total += g.weight;
  }
  for (const g of grid) g.weight /= total;
  return { n, X, mean, Xc, S, yMean, notes, grid };
}

// learnTable(runs, tableInUse, options): the table learned from the runs
// (already chosen: see runsForFit) with the table in use as what was known
// before them.
//
// The model, for each note j: the n deviations y_j are
//   c_j + X·beta_j + noise,
// X the runs' dimensions, beta_j the note's three sensitivities, the noise
// independent and normal with the scatter sigma, the same for all notes
// and runs. c_j is free (nothing is assumed of it); beta_j is normal about
// the table in use with the widths of priorWidths. Taking the dimensions
// about their mean removes c_j; with Xc the centred dimensions, r_j the
// centred deviations less the table in use's account of them and
// D_j = diag(widths of note j), for a given sigma
//   Q_j = I + D_j·Xc'Xc·D_j / sigma²,
//   beta_j = table_j + D_j·inv(Q_j)·D_j·Xc'·r_j / sigma²  (the mean),
//   cov(beta_j) = D_j·inv(Q_j)·D_j,
// and the runs' chance given sigma is that of r_j under the normal with
// covariance sigma²·I + Xc·D_j²·Xc' (by the matrix determinant lemma and
// Woodbury's identity, from Q_j alone):
//   log L_j = -((n - 1)·log sigma² + log det Q_j + (r_j'r_j - w'·inv(Q_j)·w / sigma²) / sigma²) / 2,
//   w = D_j·Xc'·r_j.
// The scatter is not known: the six notes' chances are summed on a grid
// of sigma, weighed by the scatter's prior (scatterPrior), and the table
// is the weighed mean of the tables, its covariance the weighed mean of
// the covariances plus the spread of the means (which ties the notes
// together, all of them moving with sigma). The standard errors are the
// square roots of that covariance's diagonal.
// Its length is the result it gathers: each part is worked out by a
// function of its own below.
export function learnTable(runs, tableInUse, options = {}) {
  const fraction = options.priorFraction ?? PRIOR_FRACTION;
  const outlierSd = options.outlierSd ?? OUTLIER_SD;
  // How a run named as not fitting is called: as the page's list calls it
  // when the page says, else by its id and date.
  // language: that of the texts ('en' unless given).
  const language = options.language ?? 'en';
  const say = wordsOf(RUNS_WORDS, language);
  const nameOf = options.nameOf ?? ((run, index) => say('namedRun', { id: run.id ?? index + 1, date: run.date ? run.date.slice(0, 10) : '' }));
  const n = runs.length;
  const widths = priorWidths(tableInUse, fraction);
  const base = {
    runs: n,
    priorFraction: fraction,
    inUse: tableInUse.map((row) => row.slice()),
    priorSe: widths,
  };
  checkFinite(runs);
  if (n < 2) {
    return {
      ...base,
      usable: false,
      reason: say('tooFewToLearn', { n }),
      offered: false,
      offerReason: say('nothingLearned'),
    };
  }

  const prior = scatterPrior(options);
  const { mean, Xc, S, yMean, notes, grid } = fitPosterior(runs, tableInUse, widths, prior);
  // Points of no weight are left out of the sums.
  const weighed = grid.filter((g) => g.weight > 1e-14);
  const { table, covariance } = weighedTable(weighed, notes);
  const se = [0, 1, 2].map((k) => [0, 1, 2, 3, 4, 5].map((j) => Math.sqrt(covariance[6 * k + j][6 * k + j])));
  const constants = yMean.map((y, j) => y - (table[0][j] * mean[0] + table[1][j] * mean[1] + table[2][j] * mean[2]));
  const entries = table.map((row, k) => row.map((value, j) => ({
    value,
    se: se[k][j],
    inUse: tableInUse[k][j],
    difference: value - tableInUse[k][j],
    priorSe: widths[k][j],
  })));
  const leastSquares = leastSquaresStatistics(runs);
  const scatter = scatterOf(grid, leastSquares, options, n);
  const best = grid.reduce((a, g) => (g.weight > a.weight ? g : a));
  const { directions: dirs, determined, undetermined } = directions(S, widths, best.sigma, say);
  const proposals = nextProposals(runs[n - 1], tableInUse, table, widths, covariance);
  const { offered, offerReason } = offer(proposals, { weighed, notes, S, n, table, last: runs[n - 1], options, say, language });
  const outliers = namedOutliers(runs, { notes, grid, Xc }, { tableInUse, widths, prior, outlierSd, nameOf, say, language });

  return {
    ...base,
    usable: true,
    reason: null,
    table,
    constants,
    se,
    entries,
    covariance,
    scatter,
    leastSquares,
    directions: dirs,
    determined,
    undetermined,
    proposals,
    offered,
    offerReason,
    outliers,
  };
}

// Every run learned from has finite dimensions and six finite deviations.
function checkFinite(runs) {
  runs.forEach(({ dimensions: d, deviations, id }, i) => {
    if (!DIMENSION_KEYS.every((k) => Number.isFinite(d?.[k])) || !(deviations?.length === 6 && deviations.every(Number.isFinite))) {
      throw new Error(`run ${id ?? i + 1} has a value that is not a finite number: choose the runs with runsForFit`);
    }
  });
}

// The learned table: the mean of the grid's tables, weighed by each point's
// chance, and its covariance (entry index 6·row + note): the weighed mean
// of the covariances plus the spread of the means.
function weighedTable(weighed, notes) {
  const m = new Array(18).fill(0);
  for (const g of weighed) for (let i = 0; i < 18; i++) m[i] += g.weight * g.beta[i];
  const covariance = Array.from({ length: 18 }, () => new Array(18).fill(0));
  const v = new Float64Array(18);
  for (const g of weighed) {
    for (let i = 0; i < 18; i++) v[i] = g.beta[i] - m[i];
    for (let a = 0; a < 18; a++) {
      const row = covariance[a];
      const wa = g.weight * v[a];
      for (let b = 0; b < 18; b++) row[b] += wa * v[b];
    }
    for (let j = 0; j < 6; j++) {
      const Qinv = g.perNote[j];
      const D = notes[j].D;
      for (let p = 0; p < 3; p++) for (let q = 0; q < 3; q++) covariance[6 * p + j][6 * q + j] += g.weight * D[p] * Qinv[p][q] * D[q];
    }
  }
  const table = [0, 1, 2].map((k) => [0, 1, 2, 3, 4, 5].map((j) => m[6 * k + j]));
  return { table, covariance };
}

// The scatter: its weighed mean and the range holding the middle 68% of
// its weight, beside what the plain fit's residuals give.
function scatterOf(grid, leastSquares, options, n) {
  const sigmaMean = grid.reduce((s, g) => s + g.weight * g.sigma, 0);
  const quantile = (q) => {
    let acc = 0;
    for (const g of grid) {
      acc += g.weight;
      if (acc >= q) return g.sigma;
    }
    return grid[grid.length - 1].sigma;
  };
  return {
    value: sigmaMean,
    low: quantile(0.16),
    high: quantile(0.84),
    stated: options.scatter ?? null,
    residualDof: leastSquares.usable ? leastSquares.dof * 6 : Math.max(0, 6 * (n - 4)),
    leastSquares: leastSquares.scatter ?? null,
  };
}

// The next proposal, for the last run, with either table, each with its
// covariance, and how far apart the two are against the learned one's
// uncertainty in that direction.
function nextProposals(last, tableInUse, table, widths, covariance) {
  const priorCovariance = Array.from({ length: 18 }, () => new Array(18).fill(0));
  for (let a = 0; a < 18; a++) priorCovariance[a][a] = widths[Math.floor(a / 6)][a % 6] ** 2;
  const withInUse = propose(tableInUse, last.deviations, last.dimensions);
  const withLearned = propose(table, last.deviations, last.dimensions);
  const inUseCov = proposalCovariance(tableInUse, last.deviations, priorCovariance);
  const learnedCov = proposalCovariance(table, last.deviations, covariance);
  const change = DIMENSION_KEYS.map((k) => withLearned.proposed[k] - withInUse.proposed[k]);
  const distance = Math.hypot(...change);
  const alongVariance = distance > 0
    ? change.reduce((s, x, p) => s + x * change.reduce((t, y, q) => t + learnedCov[p][q] * y, 0), 0) / (distance * distance)
    : NaN;
  const along = Math.sqrt(alongVariance);
  const ratio = distance > 0 ? distance / along : 0;
  return {
    inUse: { ...withInUse, covariance: inUseCov, spread: proposalSpread(inUseCov) },
    learned: { ...withLearned, covariance: learnedCov, spread: proposalSpread(learnedCov) },
    change: { d0: change[0], dL: change[1], l: change[2] },
    distance,
    along,
    ratio,
  };
}

// Whether the learned table is offered, and why (or why not), in words.
// The proposals (nextProposals's answer) are given the chances worked out
// on the way: that adopting makes the proposal worse, and worse by more
// than HARM_MARGIN, and the F test of the table in use.
function offer(proposals, { weighed, notes, S, n, table, last, options, say, language }) {
  const offerChance = options.offerChance ?? OFFER_CHANCE;
  const { distance, along, ratio } = proposals;
  const finite = [distance, along].every(Number.isFinite);
  const inUseTest = testTableInUse(notes, S, n);
  let chances = null;
  const refuseChance = options.refuseChance ?? REFUSE_CHANCE;
  if (finite && ratio > PRESCREEN_RATIO && inUseTest.chance !== null && inUseTest.chance <= refuseChance) {
    chances = chanceOfWorse(weighed, notes, table, last, proposals.learned.proposed, proposals.inUse.proposed, HARM_MARGIN);
  }
  const worseChance = chances === null ? null : chances.worse;
  const harmChance = chances === null ? null : chances.harm;
  proposals.worseChance = worseChance;
  proposals.harmChance = harmChance;
  proposals.harmMargin = HARM_MARGIN;
  proposals.inUseTest = inUseTest;
  const harmLimit = options.harmChance ?? HARM_CHANCE;
  const offered = worseChance !== null && worseChance <= offerChance && harmChance <= harmLimit;
  const mm = mmIn(say, language);
  const percent = (x) => say('percent', { value: figure(100 * x, language, x < 0.1 ? 1 : 0) });
  // Chances down to one in ten thousand, to two significant digits.
  const small = (x) => (x < 1e-4 ? say('belowTiny') : say('percent', { value: figure(Number((100 * x).toPrecision(2)), language) }));
  const about = (x) => (x < 1e-4 ? say('belowTiny') : say('about', { value: small(x) }));
  const ratioText = Number.isFinite(ratio) ? figure(ratio, language, 1) : String(ratio);
  const moves = finite ? say('moves', { distance: mm(distance), ratio: ratioText, along: mm(along) }) : '';
  let offerReason;
  if (!finite) {
    offerReason = say('offerNotNumber');
  } else if (offered) {
    offerReason = say('offerMade', { moves, worse: about(worseChance), margin: mm(HARM_MARGIN), harm: about(harmChance) });
  } else if (inUseTest.chance === null) {
    offerReason = say('offerNoDof', { n });
  } else if (inUseTest.chance > refuseChance) {
    offerReason = say('offerAccounts', { chance: percent(inUseTest.chance) });
  } else if (worseChance === null) {
    offerReason = say('offerTooLittle', { distance: mm(distance), ratio: ratioText, along: mm(along) });
  } else if (worseChance > offerChance) {
    offerReason = say('offerWorse', { moves, worse: small(worseChance), limit: small(offerChance) });
  } else {
    offerReason = say('offerHarm', { moves, harm: small(harmChance), margin: mm(HARM_MARGIN), limit: small(harmLimit) });
  }
  return { offered, offerReason };
}

// The runs that do not fit, up to three: one run named at a time, the next
// looked for among the runs without it, so that a run far out does not make
// its neighbours look far out through the fit it pulls.
function namedOutliers(runs, posterior, { tableInUse, widths, prior, outlierSd, nameOf, say, language }) {
  const outliers = [];
  let remaining = runs.map((run, index) => ({ run, index }));
  while (outliers.length < 3) {
    const at = posterior.grid.reduce((x, g) => (g.weight > x.weight ? g : x));
    const found = findOutlier(remaining.map((x) => x.run), posterior.notes, at, posterior.Xc, outlierSd, nameOf, say, language);
    if (!found) break;
    found.index = remaining[found.index].index;
    outliers.push(found);
    remaining = remaining.filter((x) => x.index !== found.index);
    if (remaining.length < OUTLIER_MIN_RUNS) break;
    posterior = fitPosterior(remaining.map((x) => x.run), tableInUse, widths, prior);
  }
  return outliers;
}

// The F test of the table in use (see REFUSE_CHANCE): the centred
// deviations less the table in use's account, r_j, split into their part
// in the span of the centred dimensions (g_j'·pinv(S)·g_j, g_j = Xc'r_j)
// and the rest, which is the plain fit's residual.
function testTableInUse(notes, S, n) {
  const eig = symmetricEigen(S);
  const top = Math.max(eig[0].value, 0);
  const kept = eig.filter((e) => e.value > 1e-10 * top && top > 0);
  const rho = kept.length;
  const rest = n - 1 - rho;
  if (rho === 0 || rest < 1) return { chance: null, rank: rho, dof: [6 * rho, 6 * Math.max(rest, 0)] };
  let explained = 0;
  let total = 0;
  for (const { g, rr } of notes) {
    let part = 0;
    for (const { value, vector } of kept) {
      const c = vector[0] * g[0] + vector[1] * g[1] + vector[2] * g[2];
      part += (c * c) / value;
    }
    explained += part;
    total += rr;
  }
  const residual = Math.max(total - explained, 0);
  const d1 = 6 * rho;
  const d2 = 6 * rest;
  if (!(residual > 0)) return { chance: explained > 0 ? 0 : 1, rank: rho, dof: [d1, d2], ratio: Infinity };
  const ratio = (explained / d1) / (residual / d2);
  return { chance: fTail(ratio, d1, d2), rank: rho, dof: [d1, d2], ratio };
}

// The upper tail of the F distribution, by the regularized incomplete
// beta function: P(F > x) = I_{d2/(d2 + d1·x)}(d2/2, d1/2).
function fTail(x, d1, d2) {
  if (!(x > 0)) return 1;
  return incompleteBeta(d2 / (d2 + d1 * x), d2 / 2, d1 / 2);
}

function logGamma(x) {
  // Stirling's series after shifting the argument above 10.
  let shift = 0;
  while (x < 10) {
    shift += Math.log(x);
    x += 1;
  }
  const x2 = 1 / (x * x);
  return (x - 0.5) * Math.log(x) - x + 0.5 * Math.log(2 * Math.PI)
    + (1 / x) * (1 / 12 - x2 * (1 / 360 - x2 * (1 / 1260 - x2 / 1680))) - shift;
}

// I_x(a, b) by its continued fraction (evaluated by the modified Lentz
// method), on the side where it converges fast.
function incompleteBeta(x, a, b) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  if (x > (a + 1) / (a + b + 2)) return 1 - incompleteBeta(1 - x, b, a);
  const front = Math.exp(a * Math.log(x) + b * Math.log(1 - x) - (logGamma(a) + logGamma(b) - logGamma(a + b))) / a;
  const tiny = 1e-300;
  let c = 1;
  let d = 1 - ((a + b) * x) / (a + 1);
  if (Math.abs(d) < tiny) d = tiny;
  d = 1 / d;
  let f = d;
  for (let m = 1; m < 500; m++) {
    const even = (m * (b - m) * x) / ((a + 2 * m - 1) * (a + 2 * m));
    d = 1 + even * d;
    if (Math.abs(d) < tiny) d = tiny;
    c = 1 + even / c;
    if (Math.abs(c) < tiny) c = tiny;
    d = 1 / d;
    f *= d * c;
    const odd = -((a + m) * (a + b + m) * x) / ((a + 2 * m) * (a + 2 * m + 1));
    d = 1 + odd * d;
    if (Math.abs(d) < tiny) d = tiny;
    c = 1 + odd / c;
    if (Math.abs(c) < tiny) c = tiny;
    d = 1 / d;
    const step = d * c;
    f *= step;
    if (Math.abs(step - 1) < 1e-15) break;
  }
  return front * f;
}

// The chances, over what the runs allow, that the instrument's proposal
// for the last run lies nearer the table in use's proposal than the
// learned table's (worse), and nearer by more than HARM_MARGIN (harm). The
// chances are counted over OFFER_DRAWS tables drawn with a fixed seed, so
// that the same runs always give the same answer. Given the scatter the
// posterior is normal, the notes independent; the draws are shared out
// over the scatter's grid by weight (systematically), so that the far
// tables a larger scatter allows are drawn as often as they are likely,
// which one normal with the mixture's covariance would not do in its far
// tail. The proposal moves, to first order, along three directions of the
// 18 entries (in each grid point's own units, those of the rows of the
// Jacobian); along them each draw is spread DRAW_WIDENING times wider and
// weighed back by the ratio of the two normal densities, so that the
// proposals far out along them are drawn often enough to count a chance
// of 1e-4 from 512 draws. The proposal bends strongly with the table
// where its rows are nearly proportional (the example table's small-end
// row is about -10 times its length row): as the table's smallest singular
// value (its three rows as six-note columns) goes to zero, the normal
// equations go singular and the proposal flies off by millimetres along
// a direction the Jacobian at the learned table does not show. So the
// draws are widened too along a fourth direction, the one in which that
// singular value falls fastest. Without it, runs that told a right table
// in use wrong by chance had a learned table offered whose proposal lay
// 10 mm from the right one: plain draws found a chance of harm of 0.04%,
// from tables whose smallest singular value was some 40% below the
// learned table's, and the count along the Jacobian's three found none.
// A worse proposal that the table reaches through the other 14 directions
// is drawn no more often than plain draws would draw it, so a chance of
// that kind below some tenths of a per cent can go uncounted. The chances
// are counted over the drawn tables, not taken from the first-order
// spread. A drawn table the program cannot solve counts as worse, and as
// harm.
// Kept whole: one sum over the grid and the notes of the chance that
// each proposal misses, as the comment above derives it.
function chanceOfWorse(grid, notes, table, last, learned, inUse, margin) {
  const J = proposalJacobian(table, last.deviations);
  const towardSingular = smallestSingularGradient(table);
  const directionsOfBending = towardSingular ? [...J, towardSingular] : J;
  const points = grid.map((g) => {
    const chol = notes.map(({ D: w }, j) => {
      const Qinv = g.perNote[j];
      return cholesky([0, 1, 2].map((p) => [0, 1, 2].map((q) => w[p] * Qinv[p][q] * w[q])));
    });
    // The four directions, orthonormal (Gram and Schmidt); fewer when
    // they are dependent.
    const basis = [];
    for (const direction of directionsOfBending) {
      const row = new Array(18).fill(0);
      for (let j = 0; j < 6; j++) for (let q = 0; q < 3; q++) for (let k = q; k < 3; k++) row[3 * j + q] += direction[6 * k + j] * chol[j][k][q];
      const size = Math.sqrt(row.reduce((s, x) => s + x * x, 0));
      for (const b of basis) {
        const c = b.reduce((s, x, i) => s + x * row[i], 0);
        for (let i = 0; i < 18; i++) row[i] -= c * b[i];
      }
      const left = Math.sqrt(row.reduce((s, x) => s + x * x, 0));
      if (left > 1e-9 * size && left > 0) basis.push(row.map((x) => x / left));
    }
    return { g, chol, basis };
  });
  const random = seeded(0x5eed);
  const z = new Float64Array(18);
  const drawn = [[0, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 0]];
  const widen = DRAW_WIDENING;
  let worse = 0;
  let harm = 0;
  let plainWorse = 0;
  // Systematic shares of the grid: draw d takes the point where the
  // cumulative weight passes (d + u)/OFFER_DRAWS.
  const u = random();
  let at = 0;
  let cumulative = points[0].g.weight;
  for (let d = 0; d < OFFER_DRAWS; d++) {
    const mark = (d + u) / OFFER_DRAWS;
    while (cumulative < mark && at < points.length - 1) cumulative += points[++at].g.weight;
    const { g, chol, basis } = points[at];
    for (let i = 0; i < 18; i += 2) {
      // Two normal values from two uniform ones (Box and Muller).
      const r = Math.sqrt(-2 * Math.log(1 - random()));
      const t = 2 * Math.PI * random();
      z[i] = r * Math.cos(t);
      z[i + 1] = r * Math.sin(t);
    }
    let along = 0;
    for (const b of basis) {
      let c = 0;
      for (let i = 0; i < 18; i++) c += b[i] * z[i];
      for (let i = 0; i < 18; i++) z[i] += (widen - 1) * c * b[i];
      along += widen * widen * c * c;
    }
    const weight = widen ** basis.length * Math.exp(-0.5 * along * (1 - 1 / (widen * widen)));
    for (let j = 0; j < 6; j++) {
      const L = chol[j];
      for (let k = 0; k < 3; k++) {
        let x = g.beta[6 * k + j];
        for (let q = 0; q <= k; q++) x += L[k][q] * z[3 * j + q];
        drawn[k][j] = x;
      }
    }
    const p = propose(drawn, last.deviations, last.dimensions).proposed;
    const toLearned = Math.hypot(p.d0 - learned.d0, p.dL - learned.dL, p.l - learned.l);
    const toInUse = Math.hypot(p.d0 - inUse.d0, p.dL - inUse.dL, p.l - inUse.l);
    if (!(toLearned < toInUse)) { worse += weight; plainWorse++; }
    if (!(toLearned < toInUse + margin)) harm += weight;
  }
  return { worse: worse / OFFER_DRAWS, harm: harm / OFFER_DRAWS, drawnWorse: plainWorse };
}

// How the table's smallest singular value (of the six-by-three matrix of
// its notes by dimensions) moves with each of its 18 entries, in the order
// of proposalJacobian: u_j·v_k for the entry of note j and dimension k,
// u and v its singular vectors. Null when that value is already zero.
function smallestSingularGradient(table) {
  const A = [0, 1, 2].map((p) => [0, 1, 2].map((q) => table[p].reduce((s, x, j) => s + x * table[q][j], 0)));
  const { value, vector: v } = symmetricEigen(A)[2];
  if (!(value > 0)) return null;
  const sigma = Math.sqrt(value);
  const u = [0, 1, 2, 3, 4, 5].map((j) => (table[0][j] * v[0] + table[1][j] * v[1] + table[2][j] * v[2]) / sigma);
  const gradient = new Array(18);
  for (let k = 0; k < 3; k++) for (let j = 0; j < 6; j++) gradient[6 * k + j] = u[j] * v[k];
  return gradient;
}

// Lower Cholesky factor of a symmetric matrix that is positive definite
// up to rounding: a pivot that rounding left at or below zero is taken as
// zero, its column then left out.
function cholesky(a) {
  const n = a.length;
  const L = Array.from({ length: n }, () => new Array(n).fill(0));
  for (let j = 0; j < n; j++) {
    let d = a[j][j];
    for (let k = 0; k < j; k++) d -= L[j][k] * L[j][k];
    if (!(d > 1e-14 * a[j][j])) continue;
    const root = Math.sqrt(d);
    L[j][j] = root;
    for (let i = j + 1; i < n; i++) {
      let s = a[i][j];
      for (let k = 0; k < j; k++) s -= L[i][k] * L[j][k];
      L[i][j] = s / root;
    }
  }
  return L;
}

// A small seeded generator of uniform values in [0, 1).
function seeded(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x9e3779b9) >>> 0;
    let t = a ^ (a >>> 16);
    t = Math.imul(t, 0x21f0aaad);
    t ^= t >>> 15;
    t = Math.imul(t, 0x735a2d97);
    t ^= t >>> 15;
    return (t >>> 0) / 4294967296;
  };
}

// Runs that stand beyond the others. With the table fitted at the likeliest
// scatter, each residual e_ij divided by sqrt(1 - h_ij) (h_ij the run's
// leverage for note j: 1/n for the constant plus w_i'·inv(Q_j)·w_i/sigma²,
// w_i = D_j·Xc_i) has the same variance sigma² for every run, whatever
// its place among the others. A run's six squared ones summed, over the
// mean of those of the runs not yet named, is a chi-square with six
// degrees of freedom when it is a run like the others; the largest is
// named when its tail chance is below that of OUTLIER_SD standard
// deviations of one normal value.
function findOutlier(runs, notes, at, Xc, outlierSd, nameOf, say, language) {
  const n = runs.length;
  if (n < OUTLIER_MIN_RUNS) return null;
  const s2 = at.sigma * at.sigma;
  const q = runs.map((_, i) => {
    let sum = 0;
    const parts = notes.map(({ r, D }, j) => {
      const Qinv = at.perNote[j];
      const zb = [0, 1, 2].map((k) => at.beta[6 * k + j] - notes[j].beta0[k]);
      const e = r[i] - (zb[0] * Xc[i][0] + zb[1] * Xc[i][1] + zb[2] * Xc[i][2]);
      const wi = [0, 1, 2].map((k) => D[k] * Xc[i][k]);
      let h = 1 / n;
      for (let a = 0; a < 3; a++) for (let b = 0; b < 3; b++) h += (wi[a] * Qinv[a][b] * wi[b]) / s2;
      const t = e / Math.sqrt(Math.max(1 - h, 1e-12));
      sum += t * t;
      return t;
    });
    return { index: i, sum, parts };
  });
  const cand = q.reduce((a, b) => (b.sum > a.sum ? b : a));
  const others = q.filter((x) => x.index !== cand.index);
  const scale = others.reduce((s, x) => s + x.sum, 0) / (6 * others.length);
  if (!(scale > 0)) return null;
  const logTail = logChi6Tail(cand.sum / scale);
  if (!(logTail < logTwoSidedTail(outlierSd))) return null;
  const run = runs[cand.index];
  const sd = zOfLogTail(logTail);
  const worst = cand.parts.reduce((b, t, j) => (Math.abs(t) > Math.abs(cand.parts[b]) ? j : b), 0);
  const id = run.id ?? null;
  return {
    id,
    index: cand.index,
    sd,
    residuals: cand.parts.map((t) => t / Math.sqrt(scale)),
    text: say('outlier', { name: nameOf(run, cand.index), sd: figure(sd, language, 1), note: NOTES[worst] }),
  };
}

// For the tests: the normal tail and its inverse.
export const distributions = { logTwoSidedTail, zOfLogTail, fTail, logGamma };
