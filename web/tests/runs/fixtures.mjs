// Runs for the record's tests: one plain run, runs holding every awkward
// value, values drawn from all bit patterns, and a comparison of records
// down to the bits of each number.
import assert from 'node:assert/strict';
import { newRun } from '../../src/runs/record.js';
import { seededRandom } from '../tones.mjs';

export { seededRandom };

const f = Math.fround;
export const TABLE = [[48.5, 44.25, 39.75, 52, 45.5, 41.25], [6.25, 8.5, 11.75, 5.5, 7.75, 10.25], [-4.75, -4.5, -4.25, -5.5, -5, -4.5]];

// Ids 'id-1', 'id-2', ... in order, so that a test can tell which it got.
export function counter(prefix = 'id') {
  let n = 0;
  return () => `${prefix}-${++n}`;
}

// A run as the page keeps it: the values the program read as 32-bit reals,
// the proposal and predictions as the doubles of the report's printed text.
export function run(fields = {}, newId = counter('run')) {
  return newRun({
    date: '2027-01-14T20:00:00.000Z',
    table: TABLE,
    deviations: [12, -3.5, 6.3, 0.1, 4, -8].map(f),
    dimensions: { d0: f(2.8), dL: f(8.6), l: f(120.5) },
    proposed: { d0: 2.731, dL: 8.912, l: 121.204 },
    predicted: [1.2, -0.4, 0.3, -2.1, 0.8, 0.2],
    note: 'first try',
    bocal: '2',
    instrument: 'basson 4',
    conditions: { reference: 442, transposition: '', temperature: 21.5, reed: 'old', player: 'J.' },
    ...fields,
  }, { newId, now: '2027-01-14T20:00:01.000Z' });
}

// The tuner's takes of the six notes as a run measured with it keeps them:
// three takes of each, their mean and spread.
export const TAKES = [[10.2, 11.05, 12.6], [-7.4, -7.1, -7.9], [3.1, 3.1, 3.1], [-15.62, -15.1, -16], [22.2, 21.93, 22.5], [-0.8, -0.81, 0.3]];
export function measurement(fields = {}) {
  return {
    takes: 3,
    blind: false,
    instrument: 'bassoon',
    notes: TAKES.map((t) => ({ takes: [...t], mean: t.reduce((a, b) => a + b, 0) / t.length, spread: Math.max(...t) - Math.min(...t) })),
    ...fields,
  };
}

// A run as the page's first version kept it (no id, no bocal, no
// conditions).
export function version1Run(overrides = {}) {
  return {
    date: '2026-12-14T20:00:00.000Z',
    table: TABLE,
    deviations: [12, -3.5, 7, 0, 4, -8],
    dimensions: { d0: 2.8, dL: 8.6, l: 120.5 },
    proposed: { d0: 2.731, dL: 8.912, l: 121.204 },
    predicted: [1.2, -0.4, 0.3, -2.1, 0.8, 0.2],
    note: 'first try',
    ...overrides,
  };
}

// A double from all bit patterns (NaN payloads aside).
export function anyDouble(rand) {
  const v = new DataView(new ArrayBuffer(8));
  v.setUint32(0, Math.floor(rand() * 2 ** 32));
  v.setUint32(4, Math.floor(rand() * 2 ** 32));
  const x = v.getFloat64(0);
  return Number.isNaN(x) ? 0.1 : x;
}

// A 32-bit real from all bit patterns, finite (NaN and infinities aside).
export function anyFloat32(rand) {
  const v = new DataView(new ArrayBuffer(4));
  v.setUint32(0, Math.floor(rand() * 2 ** 32));
  const x = v.getFloat32(0);
  return Number.isFinite(x) ? x : 1.5;
}

// Runs that hold NaN, both infinities, -0, the smallest and largest 32-bit
// reals, nulls where the report printed no number, texts with the
// separators, quotes, line breaks (LF, CR LF, lone CR), blanks, characters
// beyond ASCII and formula-like starts, doubles that are not 32-bit reals;
// and seeded runs of 32-bit reals and of doubles from all bit patterns.
export function awkwardRuns(newId = counter('awkward')) {
  const rand = seededRandom(20270114);
  const runs = [
    run({}, newId),
    run({
      table: [[NaN, Infinity, -Infinity, -0, f(1e-45), f(3.4028234663852886e38)], [f(0.1), f(1 / 3), f(-2.5e-30), f(1e21), 16777216, 0], TABLE[2]],
      deviations: [-0, NaN, Infinity, -Infinity, 0.30000000000000004, -1e-7],
      dimensions: { d0: -0, dL: NaN, l: Infinity },
      proposed: { d0: null, dL: NaN, l: -Infinity },
      predicted: [null, null, NaN, -0, Infinity, 2.5],
      note: 'bocal 3; "long" one, \nsecond line\r\nthird\rend, and "" twice',
      conditions: { reference: NaN, transposition: '-2', temperature: -0, reed: '=HYPERLINK("x")', player: '@me' },
      flags: { decimalComma: true, report: true },
      fit: 'in',
    }, newId),
    run({ note: '', bocal: '', instrument: '', date: '2027-01-02', conditions: { reference: null, temperature: null } }, newId),
    run({ note: '  blanks kept  ', bocal: 'CD1', date: '2027-03-04T05:06+01:00', fit: 'out' }, newId),
    run({ note: 'ré, fa#, « la » — 𝄞', bocal: '3B', date: '2027-03-04T05:06:07-05:30' }, newId),
    run({ note: '+33 1 23', instrument: '\tindented', predicted: [null, null, null, null, null, null], proposed: { d0: null, dL: null, l: null } }, newId),
    run({ note: "'=already quoted", bocal: "'tis", conditions: { reed: '\rcr', player: "''@two" } }, newId),
    run({ deviations: [6.3, 0.1, 1073741800, 1 / 3, 1e21, 5e-324], dimensions: { d0: 2.8, dL: 8.6, l: Number.MAX_VALUE } }, newId),
  ];
  // Runs measured with the tuner: its takes plain; and awkward, each note
  // taken more often than the one take asked for (the number was lowered
  // after), with negative zero, the smallest doubles, any finite double and
  // an instrument named with the separators, quotes and a formula's start.
  runs.push(run({ measurement: measurement() }, newId));
  runs.push(run({
    note: 'measured, awkward',
    measurement: {
      takes: 1,
      blind: true,
      instrument: '=other; "x", y',
      notes: [
        { takes: [-0], mean: -0, spread: 0 },
        { takes: [5e-324, -5e-324, 0.1 + 0.2], mean: 0.1, spread: Number.MIN_VALUE },
        ...Array.from({ length: 4 }, (_, j) => ({
          takes: Array.from({ length: 1 + 2 * j }, () => anyDouble(rand)),
          mean: anyDouble(rand),
          spread: Math.abs(anyDouble(rand)),
        })),
      ],
    },
  }, newId));
  for (let k = 0; k < 4; k++) {
    const d = k % 2 === 0 ? () => anyFloat32(rand) : () => anyDouble(rand);
    runs.push(run({
      table: [0, 1, 2].map(() => Array.from({ length: 6 }, d)),
      deviations: Array.from({ length: 6 }, d),
      dimensions: { d0: d(), dL: d(), l: d() },
      proposed: { d0: d(), dL: d(), l: d() },
      predicted: Array.from({ length: 6 }, d),
      conditions: { reference: anyDouble(rand), temperature: anyDouble(rand) },
      note: `seeded ${k}`,
    }, newId));
  }
  return runs;
}

export function bits(x) {
  const v = new DataView(new ArrayBuffer(8));
  v.setFloat64(0, x);
  return v.getBigUint64(0);
}

// Equality of two lists of records down to the bits of each number (NaN,
// which text brings back as the one NaN JavaScript makes, compared as
// NaN) and the sign of each zero; the fields named in `skip` are not
// compared.
export function assertSameRecords(actual, expected, skip = []) {
  assert.equal(actual.length, expected.length, 'number of records');
  const walk = (a, e, path) => {
    if (typeof e === 'number') {
      assert.equal(typeof a, 'number', `${path}: ${a} is not a number`);
      if (Number.isNaN(e)) assert.ok(Number.isNaN(a), `${path}: ${a} is not NaN`);
      else assert.equal(bits(a), bits(e), `${path}: ${a} is not ${e}`);
    } else if (e !== null && typeof e === 'object') {
      assert.ok(a !== null && typeof a === 'object', `${path}: ${a} is not an object`);
      assert.deepEqual(Object.keys(a), Object.keys(e), path);
      for (const k of Object.keys(e)) if (!skip.includes(k)) walk(a[k], e[k], `${path}.${k}`);
    } else {
      assert.equal(a, e, path);
    }
  };
  expected.forEach((e, i) => walk(actual[i], e, `record ${i + 1}`));
}
