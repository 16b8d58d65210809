// How close the sensitivity table learned from the runs comes to the true
// one, and how long the estimate takes. Runs are made from the example
// table (examples/quenvartis.dat): for each run a bocal drawn uniformly
// about 2.8, 8.6 and 120 mm (small-end diameter ±0.1 mm, large-end
// diameter ±0.25 mm, length ±2 mm; the diameters recorded to 0.01 mm and
// the length to 0.1 mm, as a maker would type them), and its six deviations
// c_j + table·dimensions plus seeded normal noise of sigma cents, c_j being
// a constant for each note that brings the deviations within some tens of
// cents. Each cell (a noise sigma of 0, 0.25, 0.5 or 1 cent and 4, 6, 8, 12
// or 20 runs) is tried TRIALS times (200 by default) with the tones' seeded
// generator (web/tests/tones.mjs).
//
// Printed for each cell: how often the estimate refused and why; over the
// trials that gave a table, the median and 95th percentile of its largest
// error over the 18 entries (cents per mm), the 95th percentile of the
// largest error in each row (small end, large end, length), how often every
// entry lay within four of its standard deviations (sigma times the square
// root of the dimension's diagonal entry in inv(X'X): the bound
// web/ESTIMATE.md gives), the median condition number and the time of one
// estimate in microseconds (the fastest of five passes over the cell's
// runs). Then the check that without noise every
// table given matches the example within 1e-9 cent per mm.
//   node bench/estimate.mjs [TRIALS]
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { performance } from 'node:perf_hooks';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const { estimateTable } = await import(join(root, 'web', 'src', 'estimate.js'));
const { gaussian, seededRandom } = await import(join(root, 'web', 'tests', 'tones.mjs'));
// The example table and each note's deviation with no bocal at all: with
// these the deviations of the middle bocal are within 10 cents of zero.
const { CONSTANTS, TABLE, slopeSpread } = await import(join(root, 'web', 'tests', 'bocal-runs.mjs'));

const trials = Number(process.argv[2] ?? 200);
if (!(Number.isInteger(trials) && trials >= 1)) throw new Error('TRIALS is a whole number from 1 up');

const CENTRE = [2.8, 8.6, 120];
const HALF_RANGE = [0.1, 0.25, 2];
const RECORDED = [100, 100, 10]; // steps per mm the dimensions are typed to
const SIGMAS = [0, 0.25, 0.5, 1];
const RUN_COUNTS = [4, 6, 8, 12, 20];
const ZERO_NOISE_LIMIT = 1e-9;
const PASSES = 5;

const sortNumbers = (xs) => [...xs].sort((a, b) => a - b);
const quantile = (sorted, q) => {
  if (!sorted.length) return NaN;
  const at = (sorted.length - 1) * q;
  const lo = Math.floor(at);
  const hi = Math.min(lo + 1, sorted.length - 1);
  return sorted[lo] + (at - lo) * (sorted[hi] - sorted[lo]);
};

function drawRuns(n, sigma, random) {
  return Array.from({ length: n }, () => {
    const [d0, dL, l] = CENTRE.map((c, k) => Math.round((c + HALF_RANGE[k] * (2 * random() - 1)) * RECORDED[k]) / RECORDED[k]);
    const deviations = CONSTANTS.map((c, j) => c + TABLE[0][j] * d0 + TABLE[1][j] * dL + TABLE[2][j] * l
      + (sigma > 0 ? sigma * gaussian(random) : 0));
    return { dimensions: { d0, dL, l }, deviations };
  });
}

// The standard deviation of each fitted sensitivity per cent of noise
// (independent of the estimate's own QR).
const spreadFactors = (runs) => slopeSpread(runs.map(({ dimensions: d }) => [d.d0, d.dL, d.l]));

// A refusal's reason without its figures, to count alike ones together.
const reasonKind = (reason) => reason.replace(/[0-9][0-9.e+]*/g, '#').replace(/\(.*?\)/g, '').slice(0, 60);

// The estimate is run once over a few cells untimed, so that the timed runs
// find it compiled.
for (let i = 0; i < 2000; i++) estimateTable(drawRuns(RUN_COUNTS[i % RUN_COUNTS.length], 0.5, seededRandom(i + 1)));

const cells = [];
let seed = 20261214;
for (const sigma of SIGMAS) {
  for (const n of RUN_COUNTS) {
    const random = seededRandom(seed++);
    const sets = Array.from({ length: trials }, () => drawRuns(n, sigma, random));
    const results = sets.map((runs) => estimateTable(runs));
    // The time: the fastest of PASSES passes over the cell's sets, each of
    // at least a few milliseconds, so that a pause of the collector or of
    // the machine does not count.
    let microseconds = Infinity;
    const repeat = Math.ceil(2000 / trials);
    for (let pass = 0; pass < PASSES; pass++) {
      const start = performance.now();
      for (let r = 0; r < repeat; r++) for (const runs of sets) estimateTable(runs);
      microseconds = Math.min(microseconds, (1000 * (performance.now() - start)) / (repeat * trials));
    }
    const refused = new Map();
    const largest = [];
    const rows = [[], [], []];
    const conditions = [];
    let inside = 0;
    results.forEach((result, t) => {
      if (!result.usable) {
        const kind = reasonKind(result.reason);
        refused.set(kind, (refused.get(kind) ?? 0) + 1);
        return;
      }
      const spread = spreadFactors(sets[t]);
      let all = 0;
      let within = true;
      for (let row = 0; row < 3; row++) {
        let worst = 0;
        for (let j = 0; j < 6; j++) {
          const error = Math.abs(result.table[row][j] - TABLE[row][j]);
          worst = Math.max(worst, error);
          if (error > 4 * sigma * spread[row]) within = false;
        }
        rows[row].push(worst);
        all = Math.max(all, worst);
      }
      largest.push(all);
      conditions.push(result.condition);
      if (within) inside++;
    });
    cells.push({ sigma, n, refused, largest: sortNumbers(largest), rows: rows.map(sortNumbers), conditions: sortNumbers(conditions), inside, microseconds });
  }
}

const f = (x, d) => (Number.isFinite(x) ? x.toFixed(d) : '-');
const pad = (s, w) => String(s).padStart(w);
const g = (x) => (x === 0 ? '0' : x < 1e-3 ? x.toExponential(1) : x.toFixed(3));
console.log(`${trials} trials a cell; example table, bocals ${CENTRE.map((c, k) => `${c}±${HALF_RANGE[k]}`).join(' / ')} mm; errors in cents per mm`);
console.log('');
console.log(`${pad('sigma', 5)} ${pad('runs', 4)} ${pad('refused', 8)} ${pad('median max|err|', 16)} ${pad('p95 max|err|', 13)} `
  + `${pad('p95 d0', 9)} ${pad('p95 dL', 9)} ${pad('p95 l', 9)} ${pad('within 4 sd', 12)} ${pad('median cond', 12)} ${pad('us/estimate', 12)}`);
for (const c of cells) {
  const usable = c.largest.length;
  const refusedCount = trials - usable;
  console.log(`${pad(c.sigma, 5)} ${pad(c.n, 4)} ${pad(`${refusedCount}`, 8)} ${pad(g(quantile(c.largest, 0.5)), 16)} ${pad(g(quantile(c.largest, 0.95)), 13)} `
    + `${c.rows.map((r) => pad(g(quantile(r, 0.95)), 9)).join(' ')} `
    + `${pad(c.sigma > 0 && usable ? `${f((100 * c.inside) / usable, 1)}%` : '-', 12)} ${pad(f(quantile(c.conditions, 0.5), 0), 12)} ${pad(f(c.microseconds, 1), 12)}`);
}
const reasons = new Map();
for (const c of cells) for (const [kind, count] of c.refused) reasons.set(kind, (reasons.get(kind) ?? 0) + count);
console.log('');
if (reasons.size === 0) console.log('refusals: none');
for (const [kind, count] of reasons) {
  const where = cells.filter((c) => c.refused.has(kind)).map((c) => `${c.refused.get(kind)} at ${c.n} runs, sigma ${c.sigma}`).join('; ');
  console.log(`refused ${count} times: "${kind}..." (${where})`);
}
const exact = cells.filter((c) => c.sigma === 0);
const worst = Math.max(...exact.flatMap((c) => c.largest));
const tried = exact.reduce((s, c) => s + c.largest.length, 0);
const ok = worst <= ZERO_NOISE_LIMIT;
console.log(`without noise: largest error over the ${tried} tables given ${worst.toExponential(2)} cent per mm (target <= ${ZERO_NOISE_LIMIT}) ${ok ? 'ok' : 'FAILED'}`);
process.exitCode = ok ? 0 : 1;
