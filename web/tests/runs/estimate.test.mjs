// The table learned from the runs: the plain fit with its statistics, and
// the learned table with the table in use as what was known before.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { learnTable, leastSquaresStatistics, leastSquaresTable, runsForFit, HARM_CHANCE, HARM_MARGIN, OFFER_CHANCE, PRIOR_FRACTION, REFUSE_CHANCE } from '../../src/runs/estimate.js';
import { propose } from '../../src/runs/proposal.js';
import { BOCALS, CONSTANTS, TABLE, slopeSpread } from '../bocal-runs.mjs';
import { gaussian, seededRandom } from '../tones.mjs';

// A true instrument about 25% from the example table, entry by entry (a
// seeded draw, each entry moved by a normal fraction of itself).
const TRUE = (() => {
  const random = seededRandom(1);
  return TABLE.map((row) => row.map((x) => Math.round(x * (1 + 0.25 * gaussian(random)) * 100) / 100));
})();

// Runs of the given bocals on a table, with deviate() added to each
// deviation and each run named.
function runsOf(bocals, table, deviate = () => 0) {
  return bocals.map(([d0, dL, l], i) => ({
    id: `run-${i + 1}`,
    dimensions: { d0, dL, l },
    deviations: CONSTANTS.map((c, j) => c + table[0][j] * (d0 - 2.8) + table[1][j] * (dL - 8.6) + table[2][j] * (l - 120) + deviate(i, j)),
  }));
}

// Bocals drawn about 2.8, 8.6, 120 mm, each dimension alone.
function variedBocals(n, seed) {
  const random = seededRandom(seed);
  return Array.from({ length: n }, () => [2.8 + 0.2 * (random() - 0.5), 8.6 + 0.5 * (random() - 0.5), 120 + 4 * (random() - 0.5)]);
}

test('plain fit: the standard errors are the residual scatter on n - 4 degrees of freedom times the spread of each slope', () => {
  const random = seededRandom(11);
  const runs = runsOf(BOCALS, TABLE, () => 0.5 * gaussian(random));
  const stats = leastSquaresStatistics(runs);
  assert.equal(stats.dof, 4);
  assert.deepEqual(stats.table, leastSquaresTable(runs).table);
  const spread = slopeSpread(BOCALS);
  for (let j = 0; j < 6; j++) {
    // RMS residual over n, as the fit reports it, against the variance on n - 4.
    assert.ok(Math.abs(stats.residualVariance[j] - (stats.residuals[j] ** 2 * 8) / 4) < 1e-9);
    for (let k = 0; k < 3; k++) {
      const expected = Math.sqrt(stats.residualVariance[j]) * spread[k];
      assert.ok(Math.abs(stats.se[k][j] - expected) <= 1e-6 * expected, `row ${k + 1}, note ${j + 1}: ${stats.se[k][j]} against ${expected}`);
    }
  }
  const pooled = Math.sqrt(stats.residualVariance.reduce((s, v) => s + v, 0) / 6);
  assert.ok(Math.abs(stats.scatter - pooled) < 1e-12);
  // Four runs leave no degree of freedom: no statistics, the fit itself kept.
  const four = leastSquaresStatistics(runs.slice(0, 4));
  assert.equal(four.usable, true);
  assert.equal(four.se, null);
});

test('without noise, varied bocals give the true table back with small errors, and it is offered', () => {
  const runs = runsOf(variedBocals(12, 3), TRUE);
  const result = learnTable(runs, TABLE);
  for (let k = 0; k < 3; k++) {
    for (let j = 0; j < 6; j++) {
      const { value, se } = result.entries[k][j];
      // The scatter's floor (0.1 cent) keeps a trace of the prior.
      assert.ok(Math.abs(value - TRUE[k][j]) < 0.02 * Math.abs(TRUE[k][j]), `row ${k + 1}, note ${j + 1}: ${value} for ${TRUE[k][j]}`);
      assert.ok(se < 0.2 * result.priorSe[k][j], `row ${k + 1}, note ${j + 1}: error ${se}`);
    }
  }
  for (let j = 0; j < 6; j++) assert.ok(Math.abs(result.constants[j] - (CONSTANTS[j] - TRUE[0][j] * 2.8 - TRUE[1][j] * 8.6 - TRUE[2][j] * 120)) < 1);
  assert.ok(result.scatter.value < 0.15, `scatter ${result.scatter.value}`);
  assert.deepEqual(result.undetermined, []);
  assert.equal(result.determined.length, 3);
  assert.equal(result.offered, true, result.offerReason);
  const last = runs.at(-1);
  const truth = propose(TRUE, last.deviations, last.dimensions).proposed;
  const off = (p) => Math.hypot(p.d0 - truth.d0, p.dL - truth.dL, p.l - truth.l);
  assert.ok(off(result.proposals.learned.proposed) < 0.1 * off(result.proposals.inUse.proposed));
});

test('runs along one line, or varying one dimension: the estimate stays near the table in use, names what is not determined and is not offered', () => {
  const cases = [
    // The maker's loop: the three dimensions move together.
    ['along a line', [0, 1, 2, 3, 4, 5, 6, 7].map((t) => [2.8 - 0.02 * t, 8.6 - 0.05 * t, 120 - 0.4 * t]), /^these runs move the small-end diameter(, the large-end diameter)? and the length only together, along one line: they do not separate their effects/],
    ['the length alone', [0, 1, 2, 3, 4, 5, 6, 7].map((t) => [2.8, 8.6, 118 + 0.5 * t]), /^these runs vary only the length: they do not determine the effects of the small-end diameter and the large-end diameter/],
    ['small end and length together, the large end apart', [0, 1, 2, 3, 4, 5, 6, 7].map((t) => [2.8 + 0.03 * t, 8.6 + 0.25 * (t % 3), 120 + 0.3 * t]), /^these runs do not separate the small-end diameter from the length: vary one alone on the next bocal$/],
  ];
  for (const [name, bocals, message] of cases) {
    // Noise of 0.5 cent, typed to 0.1 cent; seeded per case.
    const random = seededRandom(5);
    const runs = runsOf(bocals, TRUE, () => Math.round(5 * gaussian(random)) / 10);
    const result = learnTable(runs, TABLE);
    assert.equal(result.undetermined.length, 1, `${name}: ${result.undetermined}`);
    assert.match(result.undetermined[0], message, name);
    for (let k = 0; k < 3; k++) {
      for (let j = 0; j < 6; j++) {
        const e = result.entries[k][j];
        // Within two of the prior's widths of the table in use, and the
        // truth within three of the stated errors.
        assert.ok(Math.abs(e.difference) < 2 * e.priorSe, `${name}, row ${k + 1}, note ${j + 1}: moved ${e.difference}`);
        assert.ok(Math.abs(e.value - TRUE[k][j]) < 3 * e.se, `${name}, row ${k + 1}, note ${j + 1}: ${e.value} ± ${e.se} for ${TRUE[k][j]}`);
      }
    }
    // Today's fit, given these runs, gives a table far off or refuses.
    const ls = leastSquaresTable(runs);
    if (ls.usable) assert.ok(Math.max(...ls.table.flatMap((row, k) => row.map((x, j) => Math.abs(x - TRUE[k][j])))) > 20, name);
    assert.equal(result.offered, false, `${name}: ${result.offerReason}`);
  }
});

test('the table in use right: not offered, and the reason says the runs do not show it wrong', () => {
  const random = seededRandom(8);
  const runs = runsOf(variedBocals(10, 8), TABLE, () => Math.round(5 * gaussian(random)) / 10);
  const result = learnTable(runs, TABLE);
  assert.equal(result.offered, false);
  assert.match(result.offerReason, /table in use accounts for these runs within their scatter|do not yet tell it/);
  let inside = 0;
  for (const row of result.entries) for (const e of row) if (Math.abs(e.difference) <= 2 * e.se) inside++;
  assert.ok(inside >= 16, `${inside} of 18 within two errors`);
});

test('the scatter: learned from the residuals, near the noise, and with a stated spread taken into account', () => {
  for (const [sigma, seed] of [[0.3, 1], [1, 2]]) {
    const random = seededRandom(seed);
    const runs = runsOf(variedBocals(20, seed), TRUE, () => sigma * gaussian(random));
    const result = learnTable(runs, TABLE);
    assert.ok(Math.abs(result.scatter.value / sigma - 1) < 0.2, `sigma ${sigma}: ${result.scatter.value}`);
    assert.ok(result.scatter.low < result.scatter.value && result.scatter.value < result.scatter.high);
    assert.equal(result.scatter.residualDof, 6 * 16);
  }
  // Five runs: few degrees of freedom; a stated spread of the tuner pulls
  // the scatter to it.
  const random = seededRandom(4);
  const runs = runsOf(variedBocals(5, 4), TRUE, () => 0.5 * gaussian(random));
  const free = learnTable(runs, TABLE);
  const stated = learnTable(runs, TABLE, { scatter: { value: 2, dof: 60 } });
  assert.ok(Math.abs(stated.scatter.value - 2) < Math.abs(free.scatter.value - 2));
  assert.ok(stated.se[0][0] > free.se[0][0]);
});

test('a run of another instrument among the runs is named, and none is named without it', () => {
  const bocals = variedBocals(30, 21);
  const cases = [
    ['none', null, []],
    ['run 17 of another instrument', 16, ['run-17']],
    ['run 3 with one deviation mistyped', 2, ['run-3']],
  ];
  for (const [name, at, named] of cases) {
    const random = seededRandom(77);
    const runs = runsOf(bocals, TRUE, (i, j) => 0.5 * gaussian(random) + (i === at ? (name.includes('instrument') ? [6, -4, 3, 7, -5, 2][j] : j === 4 ? 10 : 0) : 0));
    const result = learnTable(runs, TABLE);
    assert.deepEqual(result.outliers.map((o) => o.id), named, name);
    for (const o of result.outliers) {
      assert.ok(o.sd > 3.5, `${name}: ${o.sd}`);
      assert.match(o.text, new RegExp(`^run ${o.id} stands [0-9.]+ standard deviations beyond the other runs`));
    }
  }
});

test('runsForFit keeps the finite runs not left out, of the instrument named', () => {
  const base = { dimensions: { d0: 2.8, dL: 8.6, l: 120 }, deviations: [1, 2, 3, 4, 5, 6] };
  const runs = [
    { ...base, id: 'a', instrument: 'basson 1' },
    { ...base, id: 'b', instrument: 'basson 1', fit: 'out' },
    { ...base, id: 'c', instrument: 'basson 2' },
    { ...base, id: 'd', instrument: 'basson 1', deviations: [1, NaN, 3, 4, 5, 6] },
    { ...base, id: 'e', instrument: 'basson 1', dimensions: { d0: 2.8, dL: Infinity, l: 120 } },
    { ...base, id: 'f' },
  ];
  const cases = [
    [{}, ['a', 'c', 'f'], { b: /left out by the maker/, d: /deviation/, e: /dimension/ }],
    [{ instrument: 'basson 1' }, ['a'], { b: /left out/, c: /another instrument \(basson 2\)/, d: /deviation/, e: /dimension/, f: /another instrument \(none named\)/ }],
  ];
  for (const [options, used, left] of cases) {
    const out = runsForFit(runs, options);
    assert.deepEqual(out.used.map((r) => r.id), used);
    assert.deepEqual(out.left.map((x) => x.run.id), Object.keys(left));
    for (const x of out.left) assert.match(x.why, left[x.run.id]);
  }
});

test('fewer than two runs: nothing learned, and a run with a value not finite is refused', () => {
  const one = learnTable(runsOf([[2.8, 8.6, 120]], TABLE), TABLE);
  assert.equal(one.usable, false);
  assert.match(one.reason, /^1 run: learning needs at least two/);
  assert.equal(one.offered, false);
  const bad = runsOf(BOCALS, TABLE);
  bad[3].deviations[2] = NaN;
  assert.throws(() => learnTable(bad, TABLE), /run run-4 has a value that is not a finite number/);
});

// Six runs of a maker's loop on an instrument about 25% from the example
// table (0.5 cent of noise): each bocal the proposal of the run before,
// shortened to a step a maker would build. Dimensions, then the six
// deviations.
const LOOP = [
  [2.84, 8.76, 118.6, 17.9, 2.9, 16.3, 6.1, 13, -4.5],
  [2.64, 8.73, 116.9, 11.5, 4.2, 18.6, 3.5, 8.1, -7.6],
  [2.44, 8.62, 115, 7.1, 5.8, 19.4, 2.1, 4.3, -11.9],
  [2.24, 8.5, 113, 1.9, 7.5, 19.9, -0.7, 1.7, -15],
  [2.04, 8.33, 110.9, -3.5, 8.5, 21.5, -0.9, -2.9, -18.2],
  [2.24, 8.35, 113.2, 0.1, 4.3, 17.4, -2, -0.7, -16.8],
];
const loopRuns = (n) => LOOP.slice(0, n).map(([d0, dL, l, ...deviations], i) => ({ id: `run-${i + 1}`, dimensions: { d0, dL, l }, deviations }));
const noisyVaried = (seed) => {
  const random = seededRandom(100 + seed);
  return runsOf(variedBocals(8, seed), TRUE, () => Math.round(10 * gaussian(random)) / 10);
};

test('offered exactly when the chance of a worse proposal and the chance of one worse by more than the margin are both within their limits', () => {
  const cases = [
    // [name, runs, offered, reason]
    ['twelve varied bocals without noise', runsOf(variedBocals(12, 3), TRUE), true, /^adopting it moves the next proposal by .*; the chance that this makes the proposal worse is (below 0\.01%|about [0-9.]+%), and worse by more than 0\.10 mm (below 0\.01%|about [0-9.]+%)$/],
    ['six runs of the loop: rarely worse, but then by millimetres', loopRuns(6), false, /but with a chance of [0-9.]+% of making it worse by more than 0\.10 mm \(at most 0\.01% is accepted\)/],
    ['eight varied bocals at 1 cent', noisyVaried(23), false, /but with a chance of [0-9.]+% of making it worse \(at most 1% is accepted\)/],
  ];
  // The test of the table in use at 1% rather than the page's 0.1%, so
  // that these runs reach the count of chances, which is what is tried here.
  const atOnePercent = { refuseChance: 0.01 };
  for (const [name, runs, offered, reason] of cases) {
    const result = learnTable(runs, TABLE, atOnePercent);
    const { worseChance, harmChance, harmMargin } = result.proposals;
    assert.equal(harmMargin, HARM_MARGIN, name);
    assert.ok(harmChance <= worseChance, `${name}: harm ${harmChance} above worse ${worseChance}`);
    assert.equal(result.offered, worseChance <= OFFER_CHANCE && harmChance <= HARM_CHANCE, name);
    assert.equal(result.offered, offered, `${name}: ${result.offerReason}`);
    assert.match(result.offerReason, reason, name);
  }
  // The margin's limit is what holds the six runs back: at 1% they are offered.
  const six = learnTable(loopRuns(6), TABLE, { ...atOnePercent, harmChance: 0.01 });
  assert.ok(six.proposals.worseChance <= OFFER_CHANCE && six.proposals.harmChance > HARM_CHANCE);
  assert.equal(six.offered, true, six.offerReason);
});

// Plain draws from the normal with the learned table's covariance (the
// mixture over the scatter is slightly wider in its tails, which these
// chances of some per cent hardly feel).
function plain(result, last, draws) {
  const C = result.covariance;
  const L = Array.from({ length: 18 }, () => new Array(18).fill(0));
  for (let j = 0; j < 18; j++) {
    let d = C[j][j];
    for (let k = 0; k < j; k++) d -= L[j][k] ** 2;
    L[j][j] = Math.sqrt(Math.max(d, 0));
    for (let i = j + 1; i < 18; i++) {
      let u = C[i][j];
      for (let k = 0; k < j; k++) u -= L[i][k] * L[j][k];
      L[i][j] = L[j][j] > 0 ? u / L[j][j] : 0;
    }
  }
  const mean = result.table.flat();
  const { learned, inUse } = result.proposals;
  const random = seededRandom(9);
  let worse = 0;
  let harm = 0;
  for (let d = 0; d < draws; d++) {
    const z = Array.from({ length: 18 }, () => gaussian(random));
    const v = mean.map((m, a) => m + L[a].reduce((s, x, b) => s + x * z[b], 0));
    const p = propose([v.slice(0, 6), v.slice(6, 12), v.slice(12)], last.deviations, last.dimensions).proposed;
    const a = Math.hypot(p.d0 - learned.proposed.d0, p.dL - learned.proposed.dL, p.l - learned.proposed.l);
    const b = Math.hypot(p.d0 - inUse.proposed.d0, p.dL - inUse.proposed.dL, p.l - inUse.proposed.l);
    if (!(a < b)) worse++;
    if (!(a < b + HARM_MARGIN)) harm++;
  }
  return { worse: worse / draws, harm: harm / draws };
}

test('the chances counted over the widened, weighed draws agree with a plain count of many draws about the learned table', () => {
  for (const seed of [1, 23, 29]) {
    const runs = noisyVaried(seed);
    // The test of the table in use at 1%, so that the chances are counted.
    const result = learnTable(runs, TABLE, { refuseChance: 0.01 });
    const counted = plain(result, runs.at(-1), 20000);
    assert.ok(counted.worse > 0.01, `seed ${seed}: ${counted.worse}`);
    for (const key of ['worse', 'harm']) {
      const mine = result.proposals[key === 'worse' ? 'worseChance' : 'harmChance'];
      assert.ok(Math.abs(mine - counted[key]) <= 0.35 * counted[key] + 0.005, `seed ${seed}, ${key}: ${mine} against ${counted[key]}`);
    }
  }
});

// Nineteen varied bocals on the example table itself at a scatter of 1
// cent, rounded to 0.1 cent: runs that tell the right table wrong by
// chance, one time in some fifteen thousand.
const TOLD_WRONG = [
  [2.8, 8.59, 120.1, 9, -6.1, 4.1, -2.2, 2.7, -12.2],
  [2.73, 8.41, 118.5, 12.4, -4.7, 6.3, 1.8, 6.1, -10.1],
  [2.85, 8.38, 119.4, 15, -3.5, 6.8, 1, 6.7, -7.2],
  [2.77, 8.66, 118.6, 15.6, -1.7, 10.6, 3.6, 8.1, -6.9],
  [2.75, 8.63, 120.9, 4.3, -12.8, 0.3, -9.1, -4.3, -16.2],
  [2.87, 8.79, 118.7, 20.3, 5.8, 15.5, 8.6, 13.8, 1],
  [2.74, 8.61, 120.6, 3.8, -11.8, 0.7, -7, -2.5, -16.8],
  [2.71, 8.81, 118.4, 15, -1.3, 10.8, 4.2, 7.7, -7.2],
  [2.79, 8.63, 121.7, 2.7, -12.5, -2.6, -11.6, -5.3, -20.2],
  [2.83, 8.81, 121.3, 6.1, -8.1, 3.9, -5.8, -1.9, -12.1],
  [2.71, 8.67, 121, 0.4, -14.1, -0.5, -11, -5.4, -18.3],
  [2.77, 8.78, 118.5, 17, 1.5, 12, 7.1, 9.3, -3.9],
  [2.83, 8.79, 120.1, 12.8, -3.6, 8.6, -0.5, 3.9, -9.4],
  [2.85, 8.6, 118.5, 20.1, 2.1, 12.1, 9.4, 12.6, -1.6],
  [2.88, 8.62, 118, 22.6, 7, 14.3, 12.6, 15.7, 1],
  [2.72, 8.78, 118, 14.7, 2.5, 13.1, 6.2, 9.7, -6.5],
  [2.78, 8.67, 120.7, 5.7, -9.2, 3.4, -4.9, -1.5, -14],
  [2.85, 8.37, 120.3, 9.3, -7.3, 3.3, -2.5, 2.5, -11.7],
  [2.83, 8.63, 120.1, 12.3, -5.7, 6.7, -1.7, 4, -10.9],
].map(([d0, dL, l, ...deviations], i) => ({ id: `run-${i + 1}`, dimensions: { d0, dL, l }, deviations }));

test('the right table told wrong by chance: the harm of a learned table nearer singular is counted, and it is not offered', () => {
  const result = learnTable(TOLD_WRONG, TABLE);
  const last = TOLD_WRONG.at(-1);
  // The runs pass the test of the table in use, and the move is many
  // times its first-order uncertainty: the chances are counted.
  assert.ok(result.proposals.inUseTest.chance <= REFUSE_CHANCE, `${result.proposals.inUseTest.chance}`);
  assert.ok(result.proposals.ratio > 5, `${result.proposals.ratio}`);
  // Adopting would put the proposal millimetres from the right one.
  const right = propose(TABLE, last.deviations, last.dimensions).proposed;
  const p = result.proposals.learned.proposed;
  assert.ok(Math.hypot(p.d0 - right.d0, p.dL - right.dL, p.l - right.l) > 5);
  // Plain draws find the harm above its limit; the widened count agrees.
  const counted = plain(result, last, 200000);
  assert.ok(counted.harm > 2 * HARM_CHANCE, `${counted.harm}`);
  assert.ok(Math.abs(result.proposals.harmChance - counted.harm) <= 0.5 * counted.harm, `${result.proposals.harmChance} against ${counted.harm}`);
  assert.equal(result.offered, false, result.offerReason);
  assert.match(result.offerReason, /worse by more than 0\.10 mm \(at most 0\.01% is accepted\)/);
});
