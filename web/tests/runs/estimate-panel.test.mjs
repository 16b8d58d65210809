// The learned-table panel's texts and choices, from learnTable's result.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { decimalsFor, estimatePanel, learnedFromText, withError } from '../../src/runs/estimate-panel.js';
import { learnTable } from '../../src/runs/estimate.js';
import { CONSTANTS, runsFrom, TABLE } from '../bocal-runs.mjs';
import { gaussian, seededRandom } from '../tones.mjs';

test('values are shown to the place of two significant digits of their error', () => {
  const cases = [[44.2649, 2.1, '44.3 \u00b1 2.1'], [-4.7512, 0.234, '\u22124.75 \u00b1 0.23'], [52.4, 12.6, '52 \u00b1 13'], [0.00123, 0.000456, '0.0012 \u00b1 0.0005']];
  for (const [value, se, text] of cases) assert.equal(withError(value, se), text);
  assert.equal(decimalsFor(0.099), 3);
  assert.equal(decimalsFor(NaN), 2);
});


test('the panel of a table learned and offered: rows, the scatter, the Adopt button, both proposals with their uncertainty', () => {
  const truth = [[60.21, 56.67, 39.26, 49.65, 60.36, 28.35], [3.7, 10.51, 14.95, 5.7, 8.86, 4.47], [-5.12, -4.99, -3.32, -5.86, -4.03, -5.31]];
  const result = learnTable(runsFrom(truth, 16, 2), TABLE);
  const panel = estimatePanel(result);
  assert.deepEqual(panel.rows.map((r) => r.name), ['small-end diameter', 'large-end diameter', 'length']);
  const cell = panel.rows[0].cells[0];
  assert.equal(cell.note, 're1');
  assert.equal(cell.text, withError(result.entries[0][0].value, result.entries[0][0].se));
  assert.equal(cell.inUse, '48.50');
  assert.match(cell.difference, /^[+\u2212][0-9.]+$/);
  assert.match(panel.scatter, /^Measuring scatter: 0\.[0-9]+ cent \(68% between 0\.[0-9]+ and 0\.[0-9]+\); the plain fit's residuals give 0\.[0-9]+ cent on 72 degrees of freedom\.$/);
  assert.equal(panel.adopt.offered, result.offered);
  assert.equal(panel.adopt.offered, true, result.offerReason);
  assert.match(panel.adopt.text, /^Adopt the learned table: adopting it moves the next proposal by [0-9.]+ mm/);
  assert.deepEqual(panel.proposals.map((p) => p.label), ['With the table in use', 'With the learned table']);
  for (const p of panel.proposals) {
    assert.deepEqual(p.dimensions.map((d) => d.name), ['small-end diameter', 'large-end diameter', 'length']);
    for (const d of p.dimensions) assert.match(d.text, /^\u2212?[0-9]+\.[0-9]+ \u00b1 [0-9]+\.[0-9]+ mm$/);
  }
  assert.deepEqual(panel.outliers, []);
  assert.ok(panel.messages.every((m) => /^[A-Z].*\.$/.test(m)));
});

test('the panel when the runs do not tell: not offered, why, the direction left open, an outlier named; and with one run, nothing learned', () => {
  // Only the length varied; run 6 of another instrument.
  const random = seededRandom(3);
  const runs = Array.from({ length: 10 }, (_, i) => ({
    id: `run-${i + 1}`,
    dimensions: { d0: 2.8, dL: 8.6, l: 118 + 0.5 * i },
    deviations: CONSTANTS.map((c, j) => c + TABLE[2][j] * (0.5 * i - 2) + 0.3 * gaussian(random) + (i === 5 ? [3, -2.5, 2, 3.5, -3, 2][j] : 0)),
  }));
  const panel = estimatePanel(learnTable(runs, TABLE));
  assert.equal(panel.adopt.offered, false);
  assert.match(panel.adopt.text, /^Not offered: /);
  assert.ok(panel.messages.some((m) => /^These runs vary only the length: they do not determine the effects of the small-end diameter and the large-end diameter/.test(m)), panel.messages.join(' | '));
  assert.deepEqual(panel.outliers.map((o) => o.id), ['run-6']);
  assert.match(panel.outliers[0].text, /^Run run-6 stands [0-9.]+ standard deviations beyond the other runs/);
  const none = estimatePanel(learnTable(runs.slice(0, 1), TABLE));
  assert.deepEqual(none.rows, []);
  assert.equal(none.adopt.offered, false);
  assert.match(none.adopt.text, /^No table to adopt: 1 run: learning needs at least two/);
});

test('the runs a table is learned from, in words: used, left out, of other instruments', () => {
  const runs = (n) => new Array(n).fill({});
  const cases = [
    [{ instrument: 'bassoon', used: runs(1), left: [], others: 0 }, 'bassoon', 'Learned from 1 run of the bassoon.'],
    [{ instrument: '', used: runs(3), left: runs(2), others: 0 }, '', 'Learned from 3 runs with no instrument named; 2 left out (marked, left out by you, or holding a value that is not a number).'],
    [{ instrument: 'oboe', used: runs(0), left: [], others: 4 }, '', 'Learned from 0 runs of the oboe; 4 of other instruments not used (choose the instrument in "Instrument shown").'],
    [{ instrument: 'oboe', used: runs(2), left: [], others: 4 }, 'oboe', 'Learned from 2 runs of the oboe; 4 of other instruments not used.'],
  ];
  for (const [learning, chosen, expected] of cases) assert.equal(learnedFromText(learning, chosen), expected);
});
