// The program's proposal in double precision, and how it moves with the
// table.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { propose, proposalCovariance, proposalJacobian } from '../../src/runs/proposal.js';
import { WORKED_ANSWERS, WORKED_TABLE } from '../paths.mjs';

const TABLE = WORKED_TABLE.trim().split(/\r?\n/).map((l) => l.trim().split(/\s+/).map(Number));
const DEVIATIONS = WORKED_ANSWERS[0].split(' ').map(Number);
const DIMENSIONS = { d0: Number(WORKED_ANSWERS[1]), dL: Number(WORKED_ANSWERS[2]), l: Number(WORKED_ANSWERS[3]) };
// One unit in the last place of a 32-bit value near x: the program's
// storage, which these figures are not rounded to.
const ulp32 = (x) => 2 ** (Math.floor(Math.log2(Math.abs(x))) - 23);

test('the worked example: the report\'s corrections, optimal dimensions and predictions within the program\'s 32-bit rounding', () => {
  const p = propose(TABLE, DEVIATIONS, DIMENSIONS);
  const report = [
    ['B1', p.rightHandSides[0], -237.712509], ['B2', p.rightHandSides[1], -90.9375], ['B3', p.rightHandSides[2], 25.5125008],
    ['dl', p.corrections.l, -3.81905603], ['ddL', p.corrections.dL, -1.06000006], ['dd0', p.corrections.d0, -0.230706617],
    ['d0opt', p.proposed.d0, 4.01929331], ['dLopt', p.proposed.dL, 8.43999958], ['lopt', p.proposed.l, 116.180946],
    ...[-3.67375517, 8.9669838, 0.905399561, -3.72193623, -1.01687133, 5.40410376].map((x, i) => [`pred(${i + 1})`, p.predicted[i], x]),
  ];
  // The deviations typed are 32-bit values in the program (6.3 becomes
  // 6.30000019) and each stored step rounds once more: a few units in the
  // last place of the 32-bit value.
  for (const [name, got, printed] of report) assert.ok(Math.abs(got - printed) <= Math.max(4 * ulp32(printed), 1e-7), `${name}: ${got} against ${printed}`);
  assert.equal(p.proposed.l.toFixed(3), '116.181');
  // The exact solution of the halved normal equations, as the program's
  // exact-arithmetic figures give it, with the typed decimals.
  assert.ok(Math.abs(p.determinant - 152873982.10369873) < 1e-3);
});

test('a table the program cannot solve gives what the program gives: not a number, or an infinity from a zero sum of sdd0 times sdl', () => {
  const cases = [
    ['a row of zeros', [TABLE[0], TABLE[1], [0, 0, 0, 0, 0, 0]]],
    ['two equal rows', [TABLE[0], TABLE[0], TABLE[2]]],
    ['sdd0 orthogonal to sdl', [[2, 2, 2, 2, 2, 2], [1, 2, 3, 4, 5, 6], [1, -1, 1, -1, 1, -1]]],
  ];
  for (const [name, table] of cases) {
    const p = propose(table, DEVIATIONS, DIMENSIONS);
    assert.ok(!Number.isFinite(p.corrections.l) && !Number.isFinite(p.corrections.d0), name);
  }
  // Zero deviations: no correction.
  const zero = propose(TABLE, [0, 0, 0, 0, 0, 0], DIMENSIONS);
  assert.deepEqual([zero.proposed.d0, zero.proposed.dL, zero.proposed.l], [4.25, 9.5, 120]);
});

test('the Jacobian matches central differences of the proposal, and the covariance it carries is J C J\'', () => {
  const J = proposalJacobian(TABLE, DEVIATIONS);
  const keys = ['d0', 'dL', 'l'];
  for (let k = 0; k < 3; k++) {
    for (let j = 0; j < 6; j++) {
      const h = 1e-6 * Math.abs(TABLE[k][j]);
      const moved = (s) => propose(TABLE.map((row, r) => row.map((x, c) => (r === k && c === j ? x + s * h : x))), DEVIATIONS, DIMENSIONS).proposed;
      const up = moved(1);
      const down = moved(-1);
      keys.forEach((key, p) => {
        const numeric = (up[key] - down[key]) / (2 * h);
        assert.ok(Math.abs(numeric - J[p][6 * k + j]) <= 1e-5 * (1 + Math.abs(numeric)), `d ${key} / d table[${k}][${j}]: ${J[p][6 * k + j]} against ${numeric}`);
      });
    }
  }
  // One entry alone uncertain: the proposal's variance is that entry's
  // column of J squared times its variance.
  const C = Array.from({ length: 18 }, () => new Array(18).fill(0));
  C[13][13] = 0.25; // length row, note fa#1: sd 0.5 cent per mm
  const V = proposalCovariance(TABLE, DEVIATIONS, C);
  for (let p = 0; p < 3; p++) for (let q = 0; q < 3; q++) assert.ok(Math.abs(V[p][q] - 0.25 * J[p][13] * J[q][13]) < 1e-12);
});
