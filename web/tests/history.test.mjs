// The run history (its stored text, the storage adapter, CSV) and the
// sensitivity table learned from the runs. Pure modules: no page, no
// browser.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { historyStore, parseHistory, serializeHistory } from '../src/history.js';
import { CSV_HEADER, csvToRuns, runsToCsv } from '../src/history-csv.js';
import { CONDITION_LIMIT, estimateTable } from '../src/estimate.js';
import { gaussian as normal, seededRandom as random } from './tones.mjs';
import { BOCALS, CONSTANTS, TABLE, simulatedRuns, slopeSpread } from './bocal-runs.mjs';

// A double drawn from all bit patterns (NaN payloads aside), so that the
// round trips are tried on values no decimal text of a few digits holds.
function anyDouble(rand) {
  const bits = new DataView(new ArrayBuffer(8));
  bits.setUint32(0, Math.floor(rand() * 2 ** 32));
  bits.setUint32(4, Math.floor(rand() * 2 ** 32));
  const x = bits.getFloat64(0);
  return Number.isNaN(x) ? 0.1 : x;
}

function run(overrides = {}) {
  return {
    date: '2026-12-14T20:00:00.000Z',
    table: [[48.5, 44.25, 39.75, 52, 45.5, 41.25], [6.25, 8.5, 11.75, 5.5, 7.75, 10.25], [-4.75, -4.5, -4.25, -5.5, -5, -4.5]],
    deviations: [12, -3.5, 7, 0, 4, -8],
    dimensions: { d0: 2.8, dL: 8.6, l: 120.5 },
    proposed: { d0: 2.731, dL: 8.912, l: 121.204 },
    predicted: [1.2, -0.4, 0.3, -2.1, 0.8, 0.2],
    note: 'first try',
    ...overrides,
  };
}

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

// Equality of two histories down to the bits of each number (NaN, which
// text brings back as the one NaN JavaScript makes, compared as NaN) and
// the sign of each zero.
function bits(x) {
  const v = new DataView(new ArrayBuffer(8));
  v.setFloat64(0, x);
  return v.getBigUint64(0);
}
function assertSameRuns(actual, expected) {
  assert.equal(actual.length, expected.length);
  const walk = (a, e, path) => {
    if (typeof e === 'number') {
      assert.equal(typeof a, 'number', path);
      if (Number.isNaN(e)) assert.ok(Number.isNaN(a), `${path}: ${a} is not NaN`);
      else assert.equal(bits(a), bits(e), `${path}: ${a} is not ${e}`);
    } else if (e !== null && typeof e === 'object') {
      assert.deepEqual(Object.keys(a), Object.keys(e), path);
      for (const k of Object.keys(e)) walk(a[k], e[k], `${path}.${k}`);
    } else {
      assert.equal(a, e, path);
    }
  };
  expected.forEach((e, i) => walk(actual[i], e, `run ${i + 1}`));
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

test('storage: the history is saved and loaded; refused or full storage and a spoilt entry are messages, not exceptions', () => {
  const storage = fakeStorage();
  const store = historyStore(storage);
  assert.deepEqual(store.load(), { ok: true, runs: [] });
  const runs = awkwardRuns();
  assert.deepEqual(store.save(runs), { ok: true });
  const loaded = store.load();
  assert.equal(loaded.ok, true);
  assertSameRuns(loaded.runs, runs);

  const quota = new DOMException('The quota has been exceeded.', 'QuotaExceededError');
  const security = new DOMException('The operation is insecure.', 'SecurityError');
  const firefoxQuota = Object.assign(new Error('Persistent storage maximum size reached'), { name: 'NS_ERROR_DOM_QUOTA_REACHED' });
  const cases = [
    ['full', () => historyStore(fakeStorage({ setError: quota })).save(runs), /storage for this page is full: the run history was not saved/],
    ['full, Firefox', () => historyStore(fakeStorage({ setError: firefoxQuota })).save(runs), /is full: the run history was not saved/],
    ['refused on save', () => historyStore(fakeStorage({ setError: security })).save(runs), /does not let this page use its storage .* was not saved/],
    ['refused on load', () => historyStore(fakeStorage({ getError: security })).load(), /does not let this page use its storage .* was not read/],
    ['refused when the storage is reached', () => historyStore(() => { throw security; }).load(), /does not let this page use its storage/],
    ['another failure', () => historyStore(fakeStorage({ setError: new TypeError('broken') })).save(runs), /storage failed: the run history was not saved \(broken\)/],
    ['a record that is not a run', () => historyStore(fakeStorage()).save([run({ note: null })]), /not saved: run 1: note is not a text/],
  ];
  for (const [name, action, message] of cases) {
    let result;
    assert.doesNotThrow(() => { result = action(); }, name);
    assert.equal(result.ok, false, name);
    assert.match(result.message, message, name);
  }

  const spoilt = fakeStorage();
  spoilt.items.set('bocal.history', '{"version":9,"runs":[]}');
  const result = historyStore(spoilt).load();
  assert.equal(result.ok, false);
  assert.match(result.message, /stored run history cannot be read: .*version 9/);
  // A failed save leaves what was stored before.
  const kept = fakeStorage();
  historyStore(kept).save([run()]);
  const before = kept.items.get('bocal.history');
  historyStore(kept).save([run({ note: 7 })]);
  assert.equal(kept.items.get('bocal.history'), before);
});

test('CSV: exported then imported, the runs come back bit for bit, from CR LF or LF line ends', () => {
  const runs = awkwardRuns();
  const csv = runsToCsv(runs);
  const lines = csv.split('\r\n');
  assert.equal(lines[0], CSV_HEADER.join(','));
  assert.equal(CSV_HEADER.length, 38);
  assertSameRuns(csvToRuns(csv), runs);
  // A spreadsheet may write LF alone; notes without a CR then read the same.
  const plain = runs.filter((r) => !r.note.includes('\r'));
  assertSameRuns(csvToRuns(runsToCsv(plain).replace(/\r\n/g, '\n')), plain);
  // No line end after the last line, and empty lines between.
  assertSameRuns(csvToRuns(runsToCsv(plain).replace(/\r\n$/, '').replace(/\r\n(?=2026)/g, '\r\n\r\n')), plain);
  assertSameRuns(csvToRuns(CSV_HEADER.join(',')), []);
});

test('CSV: the written text, field by field', () => {
  const csv = runsToCsv([run({
    deviations: [-0, NaN, Infinity, -Infinity, 0.1, 1e-7],
    proposed: { d0: null, dL: 8.9, l: 121 },
    note: 'the "long" one, again\nand again',
  })]);
  const body = csv.slice(csv.indexOf('\r\n') + 2);
  assert.equal(body, '2026-12-14T20:00:00.000Z,"the ""long"" one, again\nand again",'
    + '48.5,44.25,39.75,52,45.5,41.25,6.25,8.5,11.75,5.5,7.75,10.25,-4.75,-4.5,-4.25,-5.5,-5,-4.5,'
    + '-0,NaN,Inf,-Inf,0.1,1e-7,2.8,8.6,120.5,,8.9,121,1.2,-0.4,0.3,-2.1,0.8,0.2\r\n');
});

test('CSV: an error names the line and the field', () => {
  // Run 1's note takes lines 2 to 4, so run 2 starts on line 5.
  const csv = runsToCsv([run({ note: 'one\ntwo\nthree' }), run()]);
  const [header, first, second] = csv.split(/\r\n(?=2026|$)/);
  const fields = second.split(',');
  const withField = (i, text) => [header, first, fields.map((f, k) => (k === i ? text : f)).join(',')].join('\r\n');
  const cases = [
    ['a word for a deviation', withField(21, 'abc'), /^line 5, field 22 \(dev_fa#1\): "abc" is not a number, NaN, Inf or -Inf$/],
    ['a decimal comma', withField(26, '2,8'), /^line 5: 39 fields, not 38$/],
    ['an empty table value', withField(2, ''), /^line 5, field 3 \(sd0_re1\): "" is not a number/],
    ['an empty dimension', withField(28, ''), /^line 5, field 29 \(l\): ""/],
    ['"Infinity" spelled out', withField(37, 'Infinity'), /^line 5, field 38 \(pred_la2\): "Infinity" is not a number, NaN, Inf, -Inf or empty$/],
    ['blanks about a number', withField(30, ' 8.9'), /^line 5, field 31 \(dL_opt\)/],
    ['a date that is not ISO', withField(0, '14/12/2026'), /^line 5, field 1 \(date\): "14\/12\/2026" is not an ISO 8601 date$/],
    ['a quote left open', withField(1, '"open'), /^line 5, field 2: a quoted field is not closed$/],
    ['a quote inside a field', withField(1, 'say "hi"'), /^line 5, field 2: a double quote inside a field that is not quoted$/],
    ['text after a closing quote', withField(1, '"a"b'), /^line 5, field 2: text after the closing double quote$/],
    ['a short line', [header, first, fields.slice(0, 30).join(',')].join('\n'), /^line 5: 30 fields, not 38$/],
    ['a header from elsewhere', csv.replace('dev_re1', 'dev_re'), /^line 1, field 21: the header has "dev_re" where "dev_re1" belongs$/],
    ['a header cut short', csv.replace(',pred_la2', ''), /^line 1, field 38: the header has nothing where "pred_la2" belongs$/],
    ['an empty file', '', /^line 1: the file is empty/],
  ];
  for (const [name, text, message] of cases) {
    assert.throws(() => csvToRuns(text), { message }, name);
  }
});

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
