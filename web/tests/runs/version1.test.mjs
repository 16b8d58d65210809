// The run history as the page's first version kept it, which the record
// reads once to move it in: its stored text read bit for bit, refused when
// spoilt, and nothing at all when the browser refuses its storage.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseHistory, readVersion1, serializeHistory } from '../../src/runs/version1.js';
import { checkRun } from '../../src/runs/record.js';
import {
  anyDouble, assertSameRecords as assertSameRuns, seededRandom as random, version1Run as run,
} from './fixtures.mjs';

// Runs that hold every awkward value: NaN, both infinities, -0, the
// smallest subnormal, the largest double, nulls where the report printed
// no number, notes with commas, quotes, line breaks (LF, CR LF, lone CR),
// leading blanks and characters beyond ASCII; and seeded runs of doubles
// taken from all bit patterns.
function awkwardRuns() {
  const rand = random(20261214);
  const runs = [
    run(),
    run({
      table: [[NaN, Infinity, -Infinity, -0, 5e-324, Number.MAX_VALUE], [0.1, 1 / 3, -2.5e-300, 1e21, 123456789012345680000, 0], [-4.75, -4.5, -4.25, -5.5, -5, -4.5]],
      deviations: [-0, NaN, Infinity, -Infinity, 0.30000000000000004, -1e-7],
      dimensions: { d0: -0, dL: NaN, l: Infinity },
      proposed: { d0: null, dL: NaN, l: -Infinity },
      predicted: [null, null, NaN, -0, Infinity, 2.5],
      note: 'bocal 3, "long" one\nsecond line\r\nthird\rend, and "" twice',
    }),
    run({ note: '', date: '2026-01-02' }),
    run({ note: '  blanks kept  ', date: '2026-03-04T05:06+01:00' }),
    run({ note: 'ré, fa#, « la » — 𝄞', date: '2026-03-04T05:06:07-05:30' }),
    run({ note: '"', predicted: [null, null, null, null, null, null], proposed: { d0: null, dL: null, l: null } }),
    run({ note: ',', date: '2026-03-04T05:06:07.123456Z' }),
  ];
  for (let k = 0; k < 5; k++) {
    const d = () => anyDouble(rand);
    runs.push(run({
      table: [0, 1, 2].map(() => Array.from({ length: 6 }, d)),
      deviations: Array.from({ length: 6 }, d),
      dimensions: { d0: d(), dL: d(), l: d() },
      proposed: { d0: d(), dL: d(), l: d() },
      predicted: Array.from({ length: 6 }, d),
      note: `seeded ${k}`,
    }));
  }
  return runs;
}

test('stored history: the runs come back bit for bit, and the text is plain JSON of version 1', () => {
  const runs = awkwardRuns();
  const text = serializeHistory(runs);
  const data = JSON.parse(text);
  assert.equal(data.version, 1);
  assert.equal(data.runs.length, runs.length);
  assertSameRuns(parseHistory(text), runs);
  assertSameRuns(parseHistory(serializeHistory([])), []);
});

test('stored history: unknown versions and malformed data are refused with a message naming what is wrong', () => {
  const good = JSON.parse(serializeHistory([run(), run()]));
  const edit = (f) => {
    const d = structuredClone(good);
    f(d);
    return JSON.stringify(d);
  };
  const cases = [
    ['not JSON', '{"version":1,', /not JSON text/],
    ['a list', '[]', /not an object/],
    ['no version', edit((d) => delete d.version), /has no version/],
    ['version 2', edit((d) => { d.version = 2; }), /version 2; this page reads version 1 only/],
    ['version "1"', edit((d) => { d.version = '1'; }), /version "1"/],
    ['no runs', edit((d) => delete d.runs), /no list of runs/],
    ['a run that is a number', edit((d) => { d.runs[1] = 7; }), /run 2 is not a run record/],
    ['a date that is not ISO', edit((d) => { d.runs[0].date = '14/12/2026'; }), /run 1: date "14\/12\/2026" is not an ISO 8601 date/],
    ['an impossible date', edit((d) => { d.runs[0].date = '2026-13-45'; }), /run 1: date/],
    ['two table rows', edit((d) => d.runs[0].table.pop()), /run 1: table does not have three rows/],
    ['a short row', edit((d) => d.runs[1].table[2].pop()), /run 2: table row 3 has 5 values, not 6/],
    ['a text in the table', edit((d) => { d.runs[0].table[0][3] = 'x'; }), /run 1: table row 1\[4\] is "x"/],
    ['a null deviation', edit((d) => { d.runs[0].deviations[5] = null; }), /run 1: deviations\[6\] is null/],
    ['a null dimension', edit((d) => { d.runs[0].dimensions.l = null; }), /run 1: dimensions\.l is null/],
    ['no dL', edit((d) => delete d.runs[0].proposed.dL), /run 1: proposed has no dL/],
    ['"Infinity" spelled out', edit((d) => { d.runs[0].predicted[0] = 'Infinity'; }), /run 1: predicted\[1\] is "Infinity"/],
    ['seven predictions', edit((d) => d.runs[1].predicted.push(1)), /run 2: predicted has 7 values, not 6/],
    ['a note that is a number', edit((d) => { d.runs[0].note = 3; }), /run 1: note is not a text/],
  ];
  for (const [name, text, message] of cases) {
    assert.throws(() => parseHistory(text), message, name);
  }
  assert.throws(() => serializeHistory([run({ deviations: [1, 2, 3] })]), /run 1: deviations has 3 values, not 6/);
});

// A storage object as the page's localStorage, whose getItem and setItem
// may throw what a browser throws.
function fakeStorage({ getError, setError } = {}) {
  const items = new Map();
  return {
    items,
    getItem(k) {
      if (getError) throw getError;
      return items.has(k) ? items.get(k) : null;
    },
    setItem(k, v) {
      if (setError) throw setError;
      items.set(k, String(v));
    },
  };
}

test('the stored history read for the record: every run as a version-2 record with its values; nothing when there is none or the storage is refused; a spoilt text refused', () => {
  const runs = awkwardRuns();
  const storage = fakeStorage();
  assert.deepEqual(readVersion1(() => storage), []);
  storage.items.set('bocal.history', serializeHistory(runs));
  const moved = readVersion1(() => storage);
  assert.equal(moved.length, runs.length);
  moved.forEach((r, i) => {
    assert.deepEqual(checkRun(r), r, `run ${i + 1} is a version-2 record`);
    assert.equal(typeof r.id, 'string');
    assert.equal(r.fit, 'auto');
  });
  assertSameRuns(moved.map(({ date, table, deviations, dimensions, proposed, predicted, note }) => ({ date, table, deviations, dimensions, proposed, predicted, note })), runs);
  assert.equal(new Set(moved.map((r) => r.id)).size, runs.length, 'each run its own id');

  const security = new DOMException('The operation is insecure.', 'SecurityError');
  assert.deepEqual(readVersion1(() => fakeStorage({ getError: security })), []);
  assert.deepEqual(readVersion1(() => { throw security; }), []);
  storage.items.set('bocal.history', '{"version":9,"runs":[]}');
  assert.throws(() => readVersion1(() => storage), /version 9/);
});
