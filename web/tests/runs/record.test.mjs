// The run record: its check, new runs and new versions, version-1 runs
// taken in, the tuner's takes kept with a run, whether the learned table
// takes a run, the numbers' texts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  checkRun, decimalValue, decodeRun, editRun, encodeRun, float32Text, fromVersion1, inFit, newRun, numberText, readNumberText,
} from '../../src/runs/record.js';
import {
  TABLE, anyDouble, anyFloat32, assertSameRecords, awkwardRuns, bits, counter, measurement, run, seededRandom,
} from './fixtures.mjs';

// The least number of significant digits of a decimal that rounds to the
// positive 32-bit real x (round to nearest, ties to even), found in exact
// rational arithmetic, apart from the code under test.
function fewestDigits(x) {
  const v = new DataView(new ArrayBuffer(4));
  v.setFloat32(0, x);
  const u = v.getUint32(0);
  const field = u >>> 23;
  const fraction = BigInt(u & 0x7fffff);
  const m = field === 0 ? fraction : fraction + (1n << 23n);
  const e = (field === 0 ? 1 : field) - 150;
  // x = m 2^e; the interval that rounds to x, in units of 2^(e-2).
  const lowGap = m === 1n << 23n && field > 1 ? 1n : 2n;
  const lower = 4n * m - lowGap;
  const upper = 4n * m + 2n;
  const closed = m % 2n === 0n;
  const p2 = (k) => (k >= 0 ? [2n ** BigInt(k), 1n] : [1n, 2n ** BigInt(-k)]);
  const p10 = (k) => (k >= 0 ? [10n ** BigInt(k), 1n] : [1n, 10n ** BigInt(-k)]);
  const [tn, td] = p2(e - 2);
  const E = Math.floor(Math.log10(x));
  for (let p = 1; p <= 12; p++) {
    for (let q = E - p - 1; q <= E - p + 2; q++) {
      // D 10^q within [lower, upper] 2^(e-2): D from ceil(lower 2^(e-2) / 10^q).
      const [qn, qd] = p10(q);
      const num = lower * tn * qd;
      const den = td * qn;
      let D = num / den;
      if (D * den < num || (!closed && D * den === num)) D += 1n;
      if (D <= 0n || D >= 10n ** BigInt(p)) continue;
      const left = D * qn * td;
      const right = upper * tn * qd;
      if (left < right || (closed && left === right)) return p;
    }
  }
  throw new Error(`no decimal found for ${x}`);
}

test('float32Text: known values, written in JavaScript\'s number format', () => {
  const cases = [
    [Math.fround(6.3), '6.3'],
    [6.3, '6.3'],
    [Math.fround(0.1), '0.1'],
    [Math.fround(1 / 3), '0.33333334'],
    [16777216, '16777216'],
    [16777217, '16777216'],
    [Math.fround(123456789), '123456790'],
    [2 ** 30, '1073741800'],
    [Math.fround(3.4028234663852886e38), '3.4028235e+38'],
    [2 ** -149, '1e-45'],
    [2 ** -126, '1.1754944e-38'],
    [Math.fround(1e-7), '1e-7'],
    [-2.5, '-2.5'],
    [1, '1'],
    [0, '0'],
    [-0, '-0'],
    [NaN, 'NaN'],
    [Infinity, 'Inf'],
    [-Infinity, '-Inf'],
    [1e39, 'Inf'],
  ];
  for (const [x, text] of cases) assert.equal(float32Text(x), text, `float32Text(${x})`);
});

test('float32Text: the fewest digits that read back to the same 32-bit real, for powers of two and reals from all bit patterns', () => {
  const rand = seededRandom(32);
  const reals = [];
  for (let k = -149; k <= 127; k++) reals.push(2 ** k, Math.fround(2 ** k * (1 + 2 ** -23)), Math.fround(2 ** k * (1 - 2 ** -24)));
  for (let i = 0; i < 20000; i++) reals.push(Math.abs(anyFloat32(rand)) || 1);
  for (const x of reals) {
    const t = float32Text(x);
    assert.equal(Math.fround(Number(t)), x, `${t} does not read back to ${x}`);
    assert.equal(decimalValue(t).digits.length, fewestDigits(x), `${t} for ${x}`);
    assert.equal(float32Text(-x), `-${t}`);
  }
});

test('number texts: every double reads back bit for bit, a 32-bit real from its shortest text, as a spreadsheet may rewrite it too', () => {
  const rand = seededRandom(64);
  const doubles = [6.3, 0.1, 1 / 3, 1073741800, 2 ** 30, 5e-324, Number.MAX_VALUE, 1e21, -1e-7, 16777217, -0, 0];
  for (let i = 0; i < 5000; i++) doubles.push(anyDouble(rand), anyFloat32(rand));
  for (const x of doubles) {
    const t = numberText(x);
    assert.ok(Object.is(readNumberText(t), x), `${x} written ${t} reads back as ${readNumberText(t)}`);
    if (Math.fround(x) === x && x !== 0) assert.equal(t, float32Text(x));
  }
  const f63 = Math.fround(6.3);
  const reads = [
    ['6.3', f63],
    ['6.30', f63],
    ['63e-1', f63],
    ['6.3E+00', f63],
    ['+6.3', f63],
    ['6.300000190734863', f63],
    ['6.2999999999999998', 6.3],
    ['6.31', Math.fround(6.31)],
    ['6.3000001', 6.3000001],
    ['1E-07', Math.fround(1e-7)],
    ['1073741800', Math.fround(1073741800)],
    ['1e-50', 1e-50],
    ['1e39', 1e39],
  ];
  for (const [t, x] of reads) assert.ok(Object.is(readNumberText(t), x), `${t} reads as ${readNumberText(t)}, not ${x}`);
});

test('checkRun: a record of another shape is refused with the field named', () => {
  const good = run();
  const edit = (f) => {
    const r = structuredClone(good);
    f(r);
    return r;
  };
  const cases = [
    ['not an object', 7, /^run is not a run record$/],
    ['no id', edit((r) => delete r.id), /^run: id is undefined, not an id$/],
    ['an empty version', edit((r) => { r.version = ''; }), /^run: version is "", not an id$/],
    ['previous a text', edit((r) => { r.previous = 'v0'; }), /^run: previous is not a list/],
    ['previous holding a number', edit((r) => { r.previous = ['a', 3]; }), /^run: previous\[2\] is 3, not an id$/],
    ['previous holding the version', edit((r) => { r.previous = [r.version]; }), /^run: previous holds the version/],
    ['a date not ISO', edit((r) => { r.date = '14/01/2027'; }), /^run: date "14\/01\/2027" is not an ISO 8601 date$/],
    ['an impossible changed', edit((r) => { r.changed = '2027-13-45'; }), /^run: changed "2027-13-45"/],
    ['a bocal that is a number', edit((r) => { r.bocal = 2; }), /^run: bocal is 2, not a text$/],
    ['no instrument', edit((r) => delete r.instrument), /^run: instrument is undefined, not a text$/],
    ['no conditions', edit((r) => delete r.conditions), /^run: conditions is not an object$/],
    ['no reed', edit((r) => delete r.conditions.reed), /^run: conditions has no reed$/],
    ['a reference as text', edit((r) => { r.conditions.reference = '440'; }), /^run: conditions\.reference is "440", not a number or null$/],
    ['a null transposition', edit((r) => { r.conditions.transposition = null; }), /^run: conditions\.transposition is null, not a text$/],
    ['two table rows', edit((r) => r.table.pop()), /^run: table does not have three rows$/],
    ['a null deviation', edit((r) => { r.deviations[5] = null; }), /^run: deviations\[6\] is null, not a number$/],
    ['a text dimension', edit((r) => { r.dimensions.l = 'NaN'; }), /^run: dimensions\.l is "NaN", not a number$/],
    ['seven predictions', edit((r) => r.predicted.push(1)), /^run: predicted has 7 values, not 6$/],
    ['a flag as 0', edit((r) => { r.flags.report = 0; }), /^run: flags\.report is 0, not true or false$/],
    ['no flags', edit((r) => delete r.flags), /^run: flags is not an object$/],
    ['fit "maybe"', edit((r) => { r.fit = 'maybe'; }), /^run: fit is "maybe", not "auto", "in" or "out"$/],
    ['conflictOf empty', edit((r) => { r.conflictOf = ''; }), /^run: conflictOf is "", not an id or null$/],
    ['conflictOf missing', edit((r) => delete r.conflictOf), /^run: conflictOf is undefined/],
  ];
  for (const [name, r, message] of cases) assert.throws(() => checkRun(r), { message }, name);
  assert.throws(() => checkRun(edit((r) => { r.note = 1; }), 'run 4'), { message: /^run 4: note is 1, not a text$/ });
  // The copy returned is the record, in its fields' order, and is not it.
  const copy = checkRun(good);
  assert.deepEqual(copy, good);
  assert.notEqual(copy.table, good.table);
});

test('newRun: defaults filled, given conditions and flags kept in part, the record\'s own fields refused', () => {
  const measured = {
    table: TABLE, deviations: [1, 2, 3, 4, 5, 6], dimensions: { d0: 2.8, dL: 8.6, l: 120 },
    proposed: { d0: null, dL: 8.7, l: 121 }, predicted: [0, 0, 0, 0, 0, null],
  };
  const r = newRun(measured, { newId: counter('n'), now: '2027-02-03T04:05:06.000Z' });
  assert.deepEqual(r, {
    id: 'n-1', version: 'n-2', previous: [],
    date: '2027-02-03T04:05:06.000Z', changed: '2027-02-03T04:05:06.000Z',
    bocal: '', instrument: '', note: '',
    conditions: { reference: null, transposition: '', temperature: null, reed: '', player: '' },
    ...measured,
    flags: { decimalComma: false, report: false }, fit: 'auto', conflictOf: null,
  });
  const given = newRun({ ...measured, date: '2027-01-01', conditions: { reed: 'new' }, flags: { report: true } }, { now: new Date(Date.UTC(2027, 5, 1)) });
  assert.equal(given.date, '2027-01-01');
  assert.equal(given.changed, '2027-06-01T00:00:00.000Z');
  assert.deepEqual(given.conditions, { reference: null, transposition: '', temperature: null, reed: 'new', player: '' });
  assert.deepEqual(given.flags, { decimalComma: false, report: true });
  assert.match(given.id, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  assert.notEqual(given.id, given.version);

  const refused = [
    [{ ...measured, id: 'x' }, /new run's id is the record's to set/],
    [{ ...measured, previous: [] }, /new run's previous is the record's to set/],
    [{ ...measured, colour: 'red' }, /a run has no field "colour"/],
    [{ ...measured, deviations: undefined }, /^the new run: deviations is not a list$/],
    [{ ...measured, fit: 'yes' }, /^the new run: fit is "yes"/],
  ];
  for (const [fields, message] of refused) assert.throws(() => newRun(fields), { message });
});

test('editRun: a new version, the old one at the end of previous, the run left as it was', () => {
  const ids = counter('v');
  const first = run();
  const before = structuredClone(first);
  const second = editRun(first, { note: 'second try', conditions: { reed: 'new' } }, '2027-02-01T10:00:00.000Z', ids);
  const third = editRun(second, { fit: 'out', flags: { decimalComma: true } }, new Date(Date.UTC(2027, 1, 2)), ids);
  assert.deepEqual(first, before);
  assert.equal(second.id, first.id);
  assert.equal(second.version, 'v-1');
  assert.deepEqual(second.previous, [first.version]);
  assert.equal(second.changed, '2027-02-01T10:00:00.000Z');
  assert.equal(second.date, first.date);
  assert.equal(second.note, 'second try');
  assert.deepEqual(second.conditions, { ...first.conditions, reed: 'new' });
  assert.deepEqual(third.previous, [first.version, 'v-1']);
  assert.equal(third.version, 'v-2');
  assert.equal(third.changed, '2027-02-02T00:00:00.000Z');
  assert.deepEqual(third.flags, { decimalComma: true, report: false });
  assert.equal(third.note, 'second try');
  assert.equal(third.fit, 'out');
  for (const [changes, message] of [
    [{ id: 'other' }, /a run's id cannot be changed/],
    [{ version: 'mine' }, /a run's version cannot be changed/],
    [{ changed: '2027-01-01' }, /a run's changed cannot be changed/],
    [{ speed: 1 }, /a run has no field "speed"/],
    [{ bocal: null }, /^the changed run: bocal is null, not a text$/],
  ]) assert.throws(() => editRun(first, changes, '2027-02-01'), { message }, JSON.stringify(changes));
  assert.throws(() => editRun(first, { note: 'x' }, 'yesterday'), /the moment "yesterday" is not an ISO 8601 date/);
});

test('fromVersion1: every value of a version-1 run kept bit for bit, with defaults for the rest; a report with no usable proposal flagged', () => {
  const v1 = {
    date: '2026-12-14T20:00:00.000Z',
    table: [[NaN, Infinity, -Infinity, -0, 5e-324, Number.MAX_VALUE], [0.1, 1 / 3, 6.300000190734863, 1e21, 0, 1], TABLE[2]],
    deviations: [-0, NaN, 12, -3.5, 0.30000000000000004, -1e-7],
    dimensions: { d0: 2.8, dL: -0, l: 120.5 },
    proposed: { d0: 2.731, dL: 8.912, l: 121.204 },
    predicted: [1.2, -0.4, 0.3, -2.1, 0.8, 0.2],
    note: 'bocal 3, "long" one\nsecond line',
  };
  const r = fromVersion1(v1, { newId: counter('m'), now: '2027-01-01T00:00:00.000Z' });
  assertSameRecords([r], [{
    id: 'm-1', version: 'm-2', previous: [], date: v1.date, changed: '2027-01-01T00:00:00.000Z',
    bocal: '', instrument: '', note: v1.note,
    conditions: { reference: null, transposition: '', temperature: null, reed: '', player: '' },
    table: v1.table, deviations: v1.deviations, dimensions: v1.dimensions, proposed: v1.proposed, predicted: v1.predicted,
    flags: { decimalComma: false, report: false }, fit: 'auto', conflictOf: null,
  }]);
  const unusable = [
    [{ proposed: { ...v1.proposed, dL: null } }, true],
    [{ predicted: [1, 2, 3, 4, 5, NaN] }, true],
    [{ proposed: { ...v1.proposed, l: -Infinity } }, true],
    [{ predicted: [null, null, null, null, null, null] }, true],
    [{ deviations: [NaN, NaN, NaN, NaN, NaN, NaN] }, false],
  ];
  for (const [change, flagged] of unusable) {
    assert.equal(fromVersion1({ ...v1, ...change }).flags.report, flagged, JSON.stringify(change));
  }
  // Taken as Array.map gives it (the index as a second argument), each run
  // gets ids of its own.
  const many = [v1, v1, v1].map(fromVersion1);
  assert.equal(new Set(many.flatMap((m) => [m.id, m.version])).size, 6);
  assert.throws(() => fromVersion1({ ...v1, note: undefined }), { message: /^the version-1 run: note is undefined, not a text$/ });
  assert.throws(() => fromVersion1({ ...v1, date: 'today' }), { message: /^the version-1 run: date "today"/ });
});

test('inFit: the maker\'s choice, else in unless flagged', () => {
  const cases = [
    ['auto', false, false, true],
    ['auto', true, false, false],
    ['auto', false, true, false],
    ['auto', true, true, false],
    ['in', true, true, true],
    ['in', false, false, true],
    ['out', false, false, false],
    ['out', true, false, false],
  ];
  for (const [fit, decimalComma, report, expected] of cases) {
    assert.equal(inFit(run({ fit, flags: { decimalComma, report } })), expected, `${fit}, ${decimalComma}, ${report}`);
  }
});

test('JSON form: the runs come back bit for bit through JSON text, the four values JSON lacks as texts', () => {
  const runs = awkwardRuns();
  const text = JSON.stringify(runs.map(encodeRun));
  assertSameRecords(JSON.parse(text).map((r, i) => decodeRun(r, `run ${i + 1}`)), runs);
  const second = JSON.parse(text)[1];
  assert.deepEqual(second.deviations.slice(0, 4), ['-0', 'NaN', 'Inf', '-Inf']);
  assert.equal(second.conditions.reference, 'NaN');
  assert.equal(second.conditions.temperature, '-0');
  assert.equal(second.proposed.d0, null);
  assert.equal(bits(decodeRun(JSON.parse(text)[1]).dimensions.d0), bits(-0));
  const cases = [
    [(r) => { r.deviations[0] = 'Infinity'; }, /^run 2: deviations\[1\] is "Infinity", not a number, "NaN", "Inf", "-Inf" or "-0"$/],
    [(r) => { r.predicted[0] = 'x'; }, /^run 2: predicted\[1\] is "x", not a number, null, "NaN"/],
    [(r) => { r.conditions.temperature = '-0.0'; }, /^run 2: conditions\.temperature is "-0\.0"/],
    [(r) => { r.dimensions.d0 = null; }, /^run 2: dimensions\.d0 is null, not a number, "NaN"/],
  ];
  for (const [f, message] of cases) {
    const r = JSON.parse(text)[1];
    f(r);
    assert.throws(() => decodeRun(r, 'run 2'), { message });
  }
});

test('the tuner\'s measurement: kept with the run as given, through a new version too; a run without one has no such field', () => {
  const plain = run();
  assert.equal(Object.hasOwn(plain, 'measurement'), false);
  assert.equal(Object.hasOwn(checkRun(plain), 'measurement'), false);
  assert.equal(Object.hasOwn(decodeRun(JSON.parse(JSON.stringify(encodeRun(plain)))), 'measurement'), false);
  assert.equal(Object.hasOwn(editRun(plain, { note: 'x' }, '2027-02-01'), 'measurement'), false);
  const measured = run({ measurement: measurement() });
  assert.deepEqual(measured.measurement, measurement());
  assert.equal(Object.keys(measured).at(-1), 'measurement');
  const copy = checkRun(measured);
  assert.notEqual(copy.measurement.notes[0].takes, measured.measurement.notes[0].takes);
  assert.deepEqual(editRun(measured, { note: 'reamed' }, '2027-02-01').measurement, measurement());
  // The number of takes lowered once the notes were taken: a note may hold
  // more takes than that.
  assert.equal(checkRun({ ...measured, measurement: measurement({ takes: 2 }) }).measurement.takes, 2);
  // Negative zero as JSON holds it, as the program's values are.
  const zero = run({ measurement: measurement({ notes: measurement().notes.map((n, i) => (i ? n : { takes: [-0, 0, -0], mean: -0, spread: 0 })) }) });
  const json = JSON.parse(JSON.stringify(encodeRun(zero)));
  assert.deepEqual(json.measurement.notes[0], { takes: ['-0', 0, '-0'], mean: '-0', spread: 0 });
  assertSameRecords([decodeRun(json)], [zero]);
});

test('the tuner\'s measurement: a malformed one is refused with the field named', () => {
  const good = run({ measurement: measurement() });
  const edit = (f) => {
    const r = structuredClone(good);
    f(r.measurement, r);
    return r;
  };
  const cases = [
    ['null', edit((m, r) => { r.measurement = null; }), /^run: measurement is not an object with takes, blind, instrument and notes$/],
    ['no blind', edit((m) => delete m.blind), /^run: measurement is not an object with takes, blind, instrument and notes$/],
    ['no takes at all', edit((m) => { m.takes = 0; }), /^run: measurement\.takes is 0, not a whole number from 1 to 9$/],
    ['a part of a take', edit((m) => { m.takes = 2.5; }), /^run: measurement\.takes is 2\.5, not a whole number from 1 to 9$/],
    ['more takes than the tuner takes', edit((m) => { m.takes = 10; }), /^run: measurement\.takes is 10, not a whole number/],
    ['blind as a word', edit((m) => { m.blind = 'yes'; }), /^run: measurement\.blind is "yes", not true or false$/],
    ['an instrument that is a number', edit((m) => { m.instrument = 3; }), /^run: measurement\.instrument is 3, not a text$/],
    ['five notes', edit((m) => m.notes.pop()), /^run: measurement\.notes has 5 values, not 6$/],
    ['notes not a list', edit((m) => { m.notes = {}; }), /^run: measurement\.notes is not a list$/],
    ['a note as a list', edit((m) => { m.notes[2] = [1, 2, 3]; }), /^run: measurement\.notes\[3\] \(la1\) is not an object with takes, mean and spread$/],
    ['a note without its spread', edit((m) => delete m.notes[4].spread), /^run: measurement\.notes\[5\] \(fa#2\) is not an object/],
    ['takes as a text', edit((m) => { m.notes[3].takes = '1 2 3'; }), /^run: measurement\.notes\[4\]\.takes is not a list$/],
    ['fewer takes than asked for', edit((m) => m.notes[0].takes.pop()), /^run: measurement\.notes\[1\]\.takes holds 2 takes, fewer than the 3 each note was to be taken$/],
    ['a take not a number', edit((m) => { m.notes[1].takes[2] = NaN; }), /^run: measurement\.notes\[2\]\.takes\[3\] is NaN, not a finite number of cents$/],
    ['a take infinite', edit((m) => { m.notes[1].takes[0] = -Infinity; }), /^run: measurement\.notes\[2\]\.takes\[1\] is -Infinity, not a finite number/],
    ['a mean as a text', edit((m) => { m.notes[5].mean = '1'; }), /^run: measurement\.notes\[6\]\.mean is "1", not a finite number of cents$/],
    ['a spread below zero', edit((m) => { m.notes[4].spread = -0.5; }), /^run: measurement\.notes\[5\]\.spread is -0\.5: a spread between takes is never below zero$/],
  ];
  for (const [name, r, message] of cases) assert.throws(() => checkRun(r), { message }, name);
  // In the JSON form, "-0" is negative zero and nothing else is a text.
  const json = JSON.parse(JSON.stringify(encodeRun(good)));
  json.measurement.notes[0].mean = 'NaN';
  assert.throws(() => decodeRun(json, 'run 2'), { message: /^run 2: measurement\.notes\[1\]\.mean is "NaN", not a finite number of cents$/ });
});
