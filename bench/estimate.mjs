// How well the table learned from the runs serves the maker, against the
// plain least-squares fit the page offered before. Runs are made from a
// true instrument: its table, and constants that make the middle bocal
// (2.8, 8.6, 120 mm) sound as it does with the example table
// (examples/quenvartis.dat, the table in use throughout); each run's six
// deviations are c_j + true table·dimensions plus seeded normal noise of
// sigma cents, rounded to 0.1 cent as the tuner fills the form.
//
// Scenarios (the design of the runs, and how far the truth is from the
// table in use):
//   varied    bocals drawn uniformly about 2.8, 8.6 and 120 mm (±0.1,
//             ±0.25, ±2 mm), the diameters recorded to 0.01 mm and the
//             length to 0.1 mm;
//   loop      the maker's loop: a first bocal drawn as above, then each
//             bocal the proposal of the run before (rounded the same way),
//             made with the table in use or, when the page offers the
//             learned table, with that. A maker does not build a bocal
//             far from the last: a step longer than 0.2 mm of small end,
//             0.5 mm of large end or 4 mm of length is shortened to that,
//             along its direction;
// and the true table
//   prior     drawn as the learned table's prior says: each entry normal
//             about the table in use's, its width the prior's (30% of the
//             entry);
//   away      20 to 30% away from the table in use: each entry moved by a
//             normal fraction of itself, the 18 fractions scaled together
//             so that their RMS is drawn uniformly from 20% to 30%;
//   same      the table in use itself (shown, not checked for coverage:
//             there the truth is at the prior's centre, so the stated
//             errors, which allow for a truth anywhere in the prior, are
//             wider than the errors made).
// Each cell (scenario, sigma of 0.25, 0.5 or 1 cent, 4 to 20 runs) is
// tried TRIALS times (200 by default). A loop trial makes its 20 runs in
// turn and is counted at each number of runs on the way.
//
// The next proposal is the program's for the last run's deviations and
// dimensions (web/src/runs/proposal.js); its error is the distance in mm
// (the three dimensions' changes taken together, root of the sum of
// squares) from the true table's proposal for the same run.
//
// Printed for each scenario at 4, 8 and 20 runs: the median of the
// largest error over the 18 entries (cents per mm) for the learned table
// and for the least-squares fit (over the trials where the fit gave a
// table, the share of which is shown), the coverage (the share of entries
// within two stated standard errors of the truth), how often the learned
// table is offered, the median error of the next proposal with the table
// in use, with the learned table when it is offered (the table in use
// otherwise) and with the least-squares table, and how often adopting the
// offered table made the proposal worse, with the worst case in mm. Then
// the checks:
//   1. loop, away, every number of runs from 4 to 20 and every sigma:
//      adopting what is offered makes the next proposal farther from the
//      true table's than the table in use's in at most 1% of the trials,
//      and never by more than 0.1 mm;
//   2. varied, away, 8 runs, every sigma: where the learned table is
//      offered, it brings the next proposal closer to the true table's than
//      the table in use's in at least 90% of the trials (how often it is
//      offered at all is printed beside);
//   3. in every scenario with a true table not the table in use (varied
//      and loop, prior and away; all sigmas and numbers of runs together),
//      the true entry lies within two stated standard errors in 90 to 98%
//      of the cases.
//   4. in the scenarios whose true table is the table in use, adopting what
//      is offered never makes the next proposal worse by more than 0.1 mm.
// The exit status is 1 when a check fails.
//   node bench/estimate.mjs [TRIALS]
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { performance } from 'node:perf_hooks';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const { learnTable, leastSquaresTable, PRIOR_FRACTION } = await import(join(root, 'web', 'src', 'runs', 'estimate.js'));
const { propose } = await import(join(root, 'web', 'src', 'runs', 'proposal.js'));
const { gaussian, seededRandom } = await import(join(root, 'web', 'tests', 'tones.mjs'));
const { CONSTANTS, TABLE } = await import(join(root, 'web', 'tests', 'bocal-runs.mjs'));

const trials = Number(process.argv[2] ?? 200);
if (!(Number.isInteger(trials) && trials >= 1)) throw new Error('TRIALS is a whole number from 1 up');

const CENTRE = [2.8, 8.6, 120];
const HALF_RANGE = [0.1, 0.25, 2];
const RECORDED = [100, 100, 10]; // steps per mm the dimensions are typed to
const LONGEST_STEP = [0.2, 0.5, 4];
const SIGMAS = [0.25, 0.5, 1];
const COUNTS = Array.from({ length: 17 }, (_, i) => i + 4);
const SHOWN = [4, 8, 20];
const KEYS = ['d0', 'dL', 'l'];

const record = (x) => x.map((v, k) => Math.round(v * RECORDED[k]) / RECORDED[k]);
const drawBocal = (random) => record(CENTRE.map((c, k) => c + HALF_RANGE[k] * (2 * random() - 1)));

function trueInstrument(kind, random) {
  let table;
  if (kind === 'same') table = TABLE.map((row) => row.slice());
  else if (kind === 'prior') table = TABLE.map((row) => row.map((x) => x * (1 + PRIOR_FRACTION * gaussian(random))));
  else {
    const f = TABLE.map((row) => row.map(() => gaussian(random)));
    const rms = Math.sqrt(f.flat().reduce((s, x) => s + x * x, 0) / 18);
    const u = 0.2 + 0.1 * random();
    table = TABLE.map((row, k) => row.map((x, j) => x * (1 + (u * f[k][j]) / rms)));
  }
  const constants = CONSTANTS.map((c, j) => c + [0, 1, 2].reduce((s, k) => s + (TABLE[k][j] - table[k][j]) * CENTRE[k], 0));
  return { table, constants };
}

const measure = (truth, x, sigma, random) => truth.constants.map((c, j) => Math.round(10 * (c + truth.table[0][j] * x[0] + truth.table[1][j] * x[1] + truth.table[2][j] * x[2] + sigma * gaussian(random))) / 10);
const asRun = (x, deviations, i) => ({ id: `run-${i + 1}`, dimensions: { d0: x[0], dL: x[1], l: x[2] }, deviations });
const distance = (p, q) => Math.hypot(p.d0 - q.d0, p.dL - q.dL, p.l - q.l);

// What one estimate at n runs gives the bench.
function assess(runs, truth) {
  const last = runs[runs.length - 1];
  const result = learnTable(runs, TABLE);
  const ls = leastSquaresTable(runs);
  const pTrue = propose(truth.table, last.deviations, last.dimensions).proposed;
  const pUse = result.proposals.inUse.proposed;
  const pLearned = result.proposals.learned.proposed;
  let worst = 0;
  let inside = 0;
  for (let k = 0; k < 3; k++) {
    for (let j = 0; j < 6; j++) {
      const e = Math.abs(result.table[k][j] - truth.table[k][j]);
      worst = Math.max(worst, e);
      if (e <= 2 * result.se[k][j]) inside++;
    }
  }
  let lsWorst = null;
  let lsError = null;
  if (ls.usable) {
    lsWorst = Math.max(...ls.table.flatMap((row, k) => row.map((x, j) => Math.abs(x - truth.table[k][j]))));
    lsError = distance(propose(ls.table, last.deviations, last.dimensions).proposed, pTrue);
  }
  const useError = distance(pUse, pTrue);
  const learnedError = distance(pLearned, pTrue);
  return {
    result,
    worst,
    inside,
    lsWorst,
    lsError,
    offered: result.offered,
    useError,
    adoptedError: result.offered ? learnedError : useError,
    worse: result.offered ? learnedError - useError : 0,
  };
}

function* variedTrial(truth, sigma, random, counts) {
  for (const n of counts) {
    const runs = Array.from({ length: n }, (_, i) => {
      const x = drawBocal(random);
      return asRun(x, measure(truth, x, sigma, random), i);
    });
    yield [n, assess(runs, truth)];
  }
}

function* loopTrial(truth, sigma, random, counts) {
  const runs = [];
  let x = drawBocal(random);
  const top = Math.max(...counts);
  for (let i = 0; i < top; i++) {
    runs.push(asRun(x, measure(truth, x, sigma, random), i));
    const n = runs.length;
    let next;
    if (n >= 2) {
      const a = assess(runs, truth);
      next = a.offered ? a.result.proposals.learned.proposed : a.result.proposals.inUse.proposed;
      if (counts.includes(n)) yield [n, a];
    } else {
      next = propose(TABLE, runs[0].deviations, runs[0].dimensions).proposed;
    }
    const step = KEYS.map((k, q) => next[k] - x[q]);
    const shorten = Math.min(1, ...step.map((s, q) => (Math.abs(s) > 0 ? LONGEST_STEP[q] / Math.abs(s) : 1)));
    x = record(x.map((v, q) => v + shorten * step[q]));
  }
}

const SCENARIOS = [
  { name: 'varied, prior', design: variedTrial, truth: 'prior', coverage: true },
  { name: 'loop, prior', design: loopTrial, truth: 'prior', coverage: true },
  { name: 'varied, away', design: variedTrial, truth: 'away', coverage: true },
  { name: 'loop, away', design: loopTrial, truth: 'away', coverage: true },
  { name: 'varied, same', design: variedTrial, truth: 'same', coverage: false },
  { name: 'loop, same', design: loopTrial, truth: 'same', coverage: false },
];

const start = performance.now();
const cells = new Map(); // `${scenario}|${sigma}|${n}` -> list of assessments
let seed = 20261214;
for (const scenario of SCENARIOS) {
  for (const sigma of SIGMAS) {
    const random = seededRandom(seed++);
    for (let t = 0; t < trials; t++) {
      const truth = trueInstrument(scenario.truth, random);
      for (const [n, a] of scenario.design(truth, sigma, random, COUNTS)) {
        const key = `${scenario.name}|${sigma}|${n}`;
        if (!cells.has(key)) cells.set(key, []);
        // Only the figures are kept, not the estimate itself.
        delete a.result;
        cells.get(key).push(a);
      }
    }
  }
}
const seconds = (performance.now() - start) / 1000;

const median = (xs) => {
  if (!xs.length) return NaN;
  const s = [...xs].sort((a, b) => a - b);
  const m = (s.length - 1) / 2;
  return (s[Math.floor(m)] + s[Math.ceil(m)]) / 2;
};
const f = (x, d) => (Number.isFinite(x) ? x.toFixed(d) : '-');
const pct = (x) => (Number.isFinite(x) ? `${(100 * x).toFixed(1)}%` : '-');
const pad = (s, w) => String(s).padStart(w);

console.log(`${trials} trials a cell; table in use: the example table; bocals ${CENTRE.map((c, k) => `${c}±${HALF_RANGE[k]}`).join(' / ')} mm; entry errors in cents per mm, proposal errors in mm`);
console.log('');
const header = [
  pad('scenario', 14), pad('sigma', 5), pad('runs', 4),
  pad('max|err| new', 12), pad('LS', 8), pad('LS given', 8), pad('coverage', 8), pad('offered', 7),
  pad('prop err in use', 15), pad('adopted', 8), pad('LS', 8), pad('worse', 6), pad('worst mm', 8),
].join(' ');
console.log(header);
for (const scenario of SCENARIOS) {
  for (const sigma of SIGMAS) {
    for (const n of SHOWN) {
      const list = cells.get(`${scenario.name}|${sigma}|${n}`);
      const ls = list.filter((a) => a.lsWorst !== null);
      const offered = list.filter((a) => a.offered);
      console.log([
        pad(scenario.name, 14), pad(sigma, 5), pad(n, 4),
        pad(f(median(list.map((a) => a.worst)), 2), 12),
        pad(f(median(ls.map((a) => a.lsWorst)), 2), 8),
        pad(pct(ls.length / list.length), 8),
        pad(pct(list.reduce((s, a) => s + a.inside, 0) / (18 * list.length)), 8),
        pad(pct(offered.length / list.length), 7),
        pad(f(median(list.map((a) => a.useError)), 3), 15),
        pad(f(median(list.map((a) => a.adoptedError)), 3), 8),
        pad(f(median(ls.map((a) => a.lsError)), 3), 8),
        pad(pct(list.filter((a) => a.worse > 0).length / list.length), 6),
        pad(f(Math.max(0, ...list.map((a) => a.worse)), 3), 8),
      ].join(' '));
    }
  }
}
console.log('');

let failed = false;
const verdict = (ok) => {
  if (!ok) failed = true;
  return ok ? 'pass' : 'FAIL';
};

// 1. Adopting what is offered never does harm in the loop.
{
  let worstShare = 0;
  let worstShareAt = '';
  let worstBy = 0;
  let worstByAt = '';
  for (const sigma of SIGMAS) {
    for (const n of COUNTS) {
      const list = cells.get(`loop, away|${sigma}|${n}`);
      const share = list.filter((a) => a.worse > 0).length / list.length;
      if (share >= worstShare) { worstShare = share; worstShareAt = `sigma ${sigma}, ${n} runs`; }
      for (const a of list) if (a.worse > worstBy) { worstBy = a.worse; worstByAt = `sigma ${sigma}, ${n} runs`; }
    }
  }
  const ok = worstShare <= 0.01 && worstBy <= 0.1;
  console.log(`check 1, loop with a true table 20-30% away, 4 to 20 runs: adopting the offered table made the next proposal worse in at most ${pct(worstShare)} of the trials of a cell (${worstShareAt}; limit 1%), by at most ${f(worstBy, 3)} mm (${worstByAt || 'never'}; limit 0.1 mm): ${verdict(ok)}`);
}

// 2. With eight varied bocals the offered table helps: of the trials where
// a table is offered, the share where adopting it brings the next
// proposal closer to the true table's (the check); beside it, how often a
// table is offered at all, which the safety of check 1 and what eight runs
// can tell at that scatter limit.
{
  const parts = SIGMAS.map((sigma) => {
    const list = cells.get(`varied, away|${sigma}|8`);
    const offered = list.filter((a) => a.offered);
    const helped = offered.filter((a) => a.adoptedError < a.useError).length;
    return { sigma, offered: offered.length / list.length, helped: offered.length ? helped / offered.length : NaN };
  });
  const least = Math.min(...parts.map((p) => p.helped));
  console.log(`check 2, 8 varied bocals, true table 20-30% away: of the trials where a table is offered, it brings the next proposal closer to the true table's in ${parts.map((p) => `${pct(p.helped)} (sigma ${p.sigma})`).join(', ')} (at least 90%): ${verdict(least >= 0.9)}`);
  console.log(`        a table is offered in ${parts.map((p) => `${pct(p.offered)} (sigma ${p.sigma})`).join(', ')} of all trials`);
}

// 3. Coverage.
{
  const lines = SCENARIOS.filter((s) => s.coverage).map((scenario) => {
    let inside = 0;
    let total = 0;
    let low = 1;
    let high = 0;
    for (const sigma of SIGMAS) {
      for (const n of COUNTS) {
        const list = cells.get(`${scenario.name}|${sigma}|${n}`);
        const c = list.reduce((s, a) => s + a.inside, 0);
        inside += c;
        total += 18 * list.length;
        low = Math.min(low, c / (18 * list.length));
        high = Math.max(high, c / (18 * list.length));
      }
    }
    return { name: scenario.name, share: inside / total, low, high };
  });
  const ok = lines.every((l) => l.share >= 0.9 && l.share <= 0.98);
  console.log(`check 3, the true entry within two stated standard errors (90 to 98%): ${lines.map((l) => `${l.name} ${pct(l.share)} (cells ${pct(l.low)} to ${pct(l.high)})`).join('; ')}: ${verdict(ok)}`);
}
// 4. With the table in use right, adopting what is offered never makes the
// next proposal worse by more than 0.1 mm (a test of the table in use that
// rejects it by chance must not lead to an offer that harms).
{
  let worstBy = 0;
  let worstAt = 'never';
  let offers = 0;
  for (const scenario of SCENARIOS.filter((x) => x.name.endsWith('same'))) {
    for (const sigma of SIGMAS) {
      for (const n of COUNTS) {
        for (const a of cells.get(`${scenario.name}|${sigma}|${n}`)) {
          if (a.offered) offers++;
          if (a.worse > worstBy) { worstBy = a.worse; worstAt = `${scenario.name}, sigma ${sigma}, ${n} runs`; }
        }
      }
    }
  }
  console.log(`check 4, the true table the table in use: ${offers} offer${offers === 1 ? '' : 's'}; adopting made the next proposal worse by at most ${f(worstBy, 3)} mm (${worstAt}; limit 0.1 mm): ${verdict(worstBy <= 0.1)}`);
}
console.log(`(${seconds.toFixed(1)} s)`);
process.exitCode = failed ? 1 : 0;
