// Today's least-squares fit of the sensitivity table to the runs, kept for
// comparison beside the estimate with the table in use as its prior: the
// example table given back from exact runs, within its bounds with noise,
// and the designs it cannot fit refused with their reason.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { CONDITION_LIMIT, leastSquaresTable as estimateTable } from '../../src/runs/estimate.js';
import { gaussian as normal, seededRandom as random } from '../tones.mjs';
import { BOCALS, CONSTANTS, TABLE, simulatedRuns, slopeSpread } from '../bocal-runs.mjs';
import { version1Run as run } from './fixtures.mjs';


const runsFrom = (bocals, deviate) => simulatedRuns(bocals, deviate).map((r) => run(r));

test('estimate: exact deviations from the example table give the table back', () => {
  const result = estimateTable(runsFrom(BOCALS));
  assert.equal(result.usable, true, result.reason);
  assert.equal(result.reason, null);
  for (let row = 0; row < 3; row++) {
    for (let j = 0; j < 6; j++) {
      assert.ok(Math.abs(result.table[row][j] - TABLE[row][j]) <= 0.01, `row ${row + 1}, note ${j + 1}: ${result.table[row][j]} for ${TABLE[row][j]}`);
    }
  }
  for (let j = 0; j < 6; j++) {
    assert.ok(Math.abs(result.constants[j] - CONSTANTS[j]) <= 1e-6, `constant ${j + 1}: ${result.constants[j]}`);
    assert.ok(result.residuals[j] < 1e-9, `residual ${j + 1}: ${result.residuals[j]}`);
  }
  assert.ok(result.condition > 1 && result.condition < CONDITION_LIMIT, `condition ${result.condition}`);
  // Four runs are enough, and the fit then passes through them.
  const four = estimateTable(runsFrom(BOCALS.slice(0, 4)));
  assert.equal(four.usable, true, four.reason);
  assert.ok(Math.abs(four.table[0][0] - TABLE[0][0]) <= 0.01);
});

test('estimate: with 0.5-cent noise on the deviations, each sensitivity within four of its standard deviations', () => {
  // The fitted sensitivity of dimension k for note j has the standard
  // deviation sigma * spread[k] (spread from slopeSpread); four of them
  // bound it but for a chance of 6e-5 each. With these eight bocals the
  // spreads are about 5.3, 1.9 and 0.22 per mm, so the bounds are 10.6,
  // 3.9 and 0.43 cents per mm for the small end, the large end and the
  // length.
  const sigma = 0.5;
  const spread = slopeSpread(BOCALS);
  const bound = spread.map((s) => 4 * sigma * s);
  assert.deepEqual(bound.map((b) => Number(b.toFixed(2))), [10.55, 3.87, 0.43]);
  for (const seed of [1, 2, 3, 4, 5]) {
    const rand = random(seed);
    const result = estimateTable(runsFrom(BOCALS, () => sigma * normal(rand)));
    assert.equal(result.usable, true, result.reason);
    for (let row = 0; row < 3; row++) {
      for (let j = 0; j < 6; j++) {
        const error = Math.abs(result.table[row][j] - TABLE[row][j]);
        assert.ok(error <= bound[row], `seed ${seed}, row ${row + 1}, note ${j + 1}: off by ${error}, bound ${bound[row]}`);
      }
    }
    // Noise is seen in the residuals: above nothing, below three sigma.
    for (const r of result.residuals) assert.ok(r > 0.01 && r < 3 * sigma, `seed ${seed}: residual ${r}`);
  }
});

test('estimate: too few runs, identical, partly fixed, collinear or nearly collinear bocals are refused with their reason', () => {
  const along = (t) => [2.8 + 0.1 * t, 8.6 + 0.2 * t, 120 + 1.5 * t];
  // Each dimension changed by h in a pattern that leaves the three changes
  // independent; small enough, h makes the design nearly singular without
  // making it so (the length's spread against its 120 mm weighs most).
  const tiny = (h) => [[2.8, 8.6, 120], [2.8 + h, 8.6, 120], [2.8, 8.6 + h, 120], [2.8, 8.6, 120 + h], [2.8 + h, 8.6 + h, 120 + h]];
  const cases = [
    ['no run', [], /^0 runs kept: the fit needs at least 4/],
    ['three runs', BOCALS.slice(0, 3), /^3 runs kept: the fit needs at least 4/],
    ['five identical bocals', Array(5).fill(BOCALS[0]), /^all 5 runs have the same dimensions/],
    ['the same length', BOCALS.map(([d0, dL]) => [d0, dL, 120]), /^the length \(120 mm\) is the same in every run: its sensitivity cannot/],
    ['the same diameters', BOCALS.map(([, , l]) => [2.8, 8.6, l]), /^the small-end diameter \(2\.8 mm\) and the large-end diameter \(8\.6 mm\) are the same in every run/],
    ['on one line', [0, 1, 2, 3, 4, 5].map(along), /collinear/],
    ['on one plane', [[0, 0], [1, 0], [0, 1], [2, 1], [1, 3]].map(([s, t]) => [2.8 + 0.1 * s, 8.6 + 0.1 * t, 120 + 0.5 * s - 0.5 * t]), /collinear/],
    ['changes of 0.03 mm', tiny(0.03), /^the dimensions vary too little, or too nearly together: condition number [0-9.e+]+, above the limit 10000$/],
  ];
  for (const [name, bocals, reason] of cases) {
    const result = estimateTable(runsFrom(bocals));
    assert.equal(result.usable, false, name);
    assert.match(result.reason, reason, name);
    assert.equal(result.table, null, name);
  }
  // The same spread tenfold is accepted: the limit falls between them.
  const wider = estimateTable(runsFrom(tiny(0.3)));
  assert.equal(wider.usable, true, wider.reason);
  assert.ok(wider.condition > 1000 && wider.condition < CONDITION_LIMIT, `condition ${wider.condition}`);

  const withNaN = runsFrom(BOCALS);
  withNaN[2].deviations[4] = NaN;
  assert.match(estimateTable(withNaN).reason, /^run 3: a deviation is not a finite number/);
  const withInf = runsFrom(BOCALS);
  withInf[6].dimensions.dL = Infinity;
  assert.match(estimateTable(withInf).reason, /^run 7: the large-end diameter is not a finite number/);
});

test('estimate: the condition number of a design whose scaled columns are orthogonal is 1', () => {
  // Dimensions at two levels in a balanced pattern: the columns 1, d0, dL,
  // l are orthogonal and of equal length, so every singular value is the
  // same; a shift of the scale leaves the table as it was.
  const bocals = [[1, 1, 1], [1, -1, -1], [-1, 1, -1], [-1, -1, 1]];
  const result = estimateTable(runsFrom(bocals));
  assert.ok(Math.abs(result.condition - 1) < 1e-12, `condition ${result.condition}`);
  for (let row = 0; row < 3; row++) {
    for (let j = 0; j < 6; j++) assert.ok(Math.abs(result.table[row][j] - TABLE[row][j]) < 1e-12);
  }
});
