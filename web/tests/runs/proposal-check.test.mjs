// The loop's check: a run built to an earlier run's proposal is set beside
// what that run predicted.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { proposalChecks } from '../../src/runs/proposal-check.js';

const run = (id, dimensions, proposed, predicted, deviations = [0, 0, 0, 0, 0, 0]) => ({ id, dimensions, proposed, predicted, deviations });

test('a run built to an earlier proposal gets the predicted and measured deviations, their differences and RMS', () => {
  const runs = [
    run('a', { d0: 4.25, dL: 9.5, l: 120 }, { d0: 4.019, dL: 8.44, l: 116.181 }, [-3.7, 9, 0.9, -3.7, -1, 5.4], [-4, 11, 6.3, -6.9, -1.4, 8.6]),
    // Built to a's proposal, as a maker types it (to 0.01 mm; 32-bit).
    run('b', { d0: Math.fround(4.02), dL: Math.fround(8.44), l: Math.fround(116.18) }, { d0: 4, dL: 8.4, l: 116 }, [0, 0, 0, 0, 0, 0], [-2.7, 8, 1.9, -3.7, 0, 6.4]),
  ];
  const [check, ...rest] = proposalChecks(runs);
  assert.deepEqual(rest, []);
  assert.equal(check.id, 'b');
  assert.equal(check.earlierId, 'a');
  assert.deepEqual(check.predicted, [-3.7, 9, 0.9, -3.7, -1, 5.4]);
  assert.deepEqual(check.measured, [-2.7, 8, 1.9, -3.7, 0, 6.4]);
  check.difference.forEach((d, j) => assert.ok(Math.abs(Math.abs(d) - [1, 1, 1, 0, 1, 1][j]) < 1e-12, `note ${j + 1}: ${d}`));
  assert.ok(Math.abs(check.rms - Math.sqrt(5 / 6)) < 1e-12);
});

test('only a bocal within 0.01 mm of each proposed dimension is checked, against the latest such proposal', () => {
  const proposed = { d0: 2.8, dL: 8.6, l: 120 };
  const cases = [
    ['small end 0.011 mm off', { d0: 2.811, dL: 8.6, l: 120 }, []],
    ['length 0.02 mm off', { d0: 2.8, dL: 8.6, l: 120.02 }, []],
    ['each 0.01 mm off', { d0: 2.81, dL: 8.59, l: 120.01 }, [[2, 1]]],
  ];
  for (const [name, dims, expected] of cases) {
    const runs = [
      run('p1', { d0: 3, dL: 9, l: 121 }, proposed, [1, 1, 1, 1, 1, 1]),
      run('p2', { d0: 3, dL: 9, l: 121 }, proposed, [2, 2, 2, 2, 2, 2]),
      run('built', dims, { d0: null, dL: null, l: null }, [null, null, null, null, null, null]),
    ];
    assert.deepEqual(proposalChecks(runs).map((c) => [c.index, c.earlierIndex]), expected, name);
  }
  // A proposal the report did not give (null) proposes nothing.
  const none = [run('x', { d0: 3, dL: 9, l: 121 }, { d0: null, dL: 8.6, l: 120 }, [0, 0, 0, 0, 0, 0]), run('y', { d0: 2.8, dL: 8.6, l: 120 }, proposed, [0, 0, 0, 0, 0, 0])];
  assert.deepEqual(proposalChecks(none), []);
});
