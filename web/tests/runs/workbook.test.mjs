// The workbook file (its text written and read back) and the merge of a
// workbook opened into the record.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  WORKBOOK_FORMAT, WORKBOOK_VERSION, applyMerge, mergeWorkbook, readWorkbook, workbookText,
} from '../../src/runs/workbook.js';
import { editRun } from '../../src/runs/record.js';
import { assertSameRecords, awkwardRuns, counter, measurement, run } from './fixtures.mjs';

const TABLE_TEXT = '48.5 44.25 39.75 52 45.5 41.25\n6.25 8.5 11.75 5.5 7.75 10.25\n-4.75 -4.5 -4.25 -5.5 -5 -4.5\n';
const TUNER = { referenceA: 442, transposition: 'B♭', window: [2048, 0.5], smoothing: -0.25, on: true, name: null };

function state() {
  return {
    runs: awkwardRuns(),
    deleted: [{ id: 'gone-1', deleted: '2027-01-10T08:00:00.000Z' }, { id: 'gone-2', deleted: '2027-01-11' }],
    adopted: [{ id: 'adopt-1', date: '2027-01-12T09:00:00.000Z', table: TABLE_TEXT, replaced: '' }],
    table: TABLE_TEXT,
    tuner: TUNER,
    saved: '2027-01-15T12:00:00.000Z',
  };
}

test('workbook: written and read back, the runs bit for bit, the rest as given', () => {
  const s = state();
  const text = workbookText(s);
  const data = JSON.parse(text);
  assert.deepEqual(Object.keys(data), ['format', 'version', 'saved', 'runs', 'deleted', 'adopted', 'table', 'tuner']);
  assert.equal(data.format, 'bocal-workbook');
  assert.equal(data.format, WORKBOOK_FORMAT);
  assert.equal(data.version, WORKBOOK_VERSION);
  assert.equal(data.version, 1);
  // One run a line, between the line of "runs" and its closing bracket.
  const lines = text.split('\n');
  const first = lines.indexOf('"runs":[');
  assert.ok(first > 0);
  assert.equal(lines[first + s.runs.length + 1], '],');
  const back = readWorkbook(text);
  assertSameRecords(back.runs, s.runs);
  assert.deepEqual(back.deleted, s.deleted);
  assert.deepEqual(back.adopted, s.adopted);
  assert.equal(back.table, TABLE_TEXT);
  assert.deepEqual(back.tuner, TUNER);
  assert.equal(back.saved, s.saved);
  // Saved now when the state does not say, and an empty workbook is one.
  const empty = readWorkbook(workbookText({ runs: [], deleted: [], adopted: [], table: '', tuner: null }, new Date(Date.UTC(2027, 0, 2))));
  assert.deepEqual(empty, { saved: '2027-01-02T00:00:00.000Z', runs: [], deleted: [], adopted: [], table: '', tuner: null });
});

test('workbook: what cannot be written is refused, naming it', () => {
  const cases = [
    ['a run not a record', (s) => { s.runs[2] = 'x'; }, /^run 3 is not a run record$/],
    ['a run with a short row', (s) => { s.runs[0].table[1].pop(); }, /^run 1: table row 2 has 5 values, not 6$/],
    ['two runs of one id', (s) => { s.runs[4].id = s.runs[1].id; }, /^run 5: id "awkward-3" is also run 2's$/],
    ['a deletion without its date', (s) => { delete s.deleted[1].deleted; }, /^deletion 2: deleted undefined is not an ISO 8601 date$/],
    ['an adopted table as rows', (s) => { s.adopted[0].table = [[1]]; }, /^adopted table 1: table is \[\[1\]\], not a text$/],
    ['no table', (s) => { delete s.table; }, /^the workbook's table is undefined, not a text$/],
    ['a tuner setting NaN', (s) => { s.tuner = { ...TUNER, gain: NaN }; }, /^the tuner settings\.gain is NaN, which the workbook cannot hold$/],
    ['a tuner holding a date', (s) => { s.tuner = { at: new Date() }; }, /^the tuner settings\.at is an object that is not plain data/],
    ['a tuner holding a function', (s) => { s.tuner = { f: () => 1 }; }, /^the tuner settings\.f is a function/],
    ['a saved date not ISO', (s) => { s.saved = 'now'; }, /^the workbook's saved "now" is not an ISO 8601 date$/],
  ];
  for (const [name, f, message] of cases) {
    const s = state();
    f(s);
    assert.throws(() => workbookText(s), { message }, name);
  }
});

test('workbook: a text that is not one is refused, naming where', () => {
  const good = JSON.parse(workbookText(state()));
  const edit = (f) => {
    const d = structuredClone(good);
    f(d);
    return JSON.stringify(d);
  };
  const cases = [
    ['not JSON', '{"format":', /^the workbook is not JSON text/],
    ['a list', '[]', /^the workbook is not an object/],
    ['the run history of the earlier page', '{"version":1,"runs":[]}', /^the file's format is undefined, not "bocal-workbook": it is not a workbook$/],
    ['another format', edit((d) => { d.format = 'bocal-history'; }), /format is "bocal-history"/],
    ['no version', edit((d) => delete d.version), /^the workbook has no version$/],
    ['version 2', edit((d) => { d.version = 2; }), /^the workbook has version 2; this page reads version 1 only$/],
    ['no saved date', edit((d) => delete d.saved), /^the workbook's saved undefined/],
    ['no deletions', edit((d) => delete d.deleted), /^the workbook has no deleted$/],
    ['runs not a list', edit((d) => { d.runs = {}; }), /^the workbook's runs is not a list$/],
    ['a deviation spelled Infinity', edit((d) => { d.runs[3].deviations[2] = 'Infinity'; }), /^run 4: deviations\[3\] is "Infinity", not a number, "NaN", "Inf", "-Inf" or "-0"$/],
    ['a flag missing', edit((d) => delete d.runs[5].flags.decimalComma), /^run 6: flags\.decimalComma is undefined, not true or false$/],
    ['a run twice', edit((d) => d.runs.push(d.runs[0])), /^run 15: id "awkward-1" is also run 1's$/],
    ['a deletion twice', edit((d) => d.deleted.push(d.deleted[0])), /^deletion 3: id "gone-1" is also deletion 1's$/],
    ['an adopted table without what it replaced', edit((d) => delete d.adopted[0].replaced), /^adopted table 1: replaced is undefined, not a text$/],
    ['no tuner', edit((d) => delete d.tuner), /^the workbook has no tuner$/],
  ];
  for (const [name, text, message] of cases) assert.throws(() => readWorkbook(text), { message }, name);
});

// A run, a later version of it, two later ones, and another version made
// from the first elsewhere.
function lineage() {
  const ids = counter('v');
  const a = run({ bocal: 'CD1' }, counter('a'));
  const a2 = editRun(a, { note: 'second' }, '2027-02-01T00:00:00.000Z', ids);
  const a3 = editRun(a2, { note: 'third' }, '2027-02-02T00:00:00.000Z', ids);
  const ab = editRun(a, { note: 'elsewhere' }, '2027-02-03T00:00:00.000Z', ids);
  const b = run({ bocal: '3B' }, counter('b'));
  return { a, a2, a3, ab, b };
}

const side = (runs = [], deleted = [], adopted = []) => ({ runs, deleted, adopted });
const tomb = (r, at = '2027-03-01T00:00:00.000Z') => ({ id: r.id, deleted: at });
const shape = (rs) => rs.map((r) => [r.id, r.version, r.conflictOf]);

test('merge: by id, a deletion winning on either side, the newer version kept, a conflict kept twice and named', () => {
  const { a, a2, a3, ab, b } = lineage();
  const t1 = { id: 'table-1', date: '2027-01-01', table: TABLE_TEXT, replaced: '' };
  const t2 = { id: 'table-2', date: '2027-01-02', table: TABLE_TEXT, replaced: TABLE_TEXT };
  const zero = { added: 0, updated: 0, unchanged: 0, deleted: 0, refused: 0, conflicts: 0, tombstones: 0, adopted: 0 };
  const sameContent = { ...a, version: 'imported', changed: '2027-05-05T00:00:00.000Z' };
  const cases = [
    ['the same run on both sides', side([a]), side([a]), { counts: { unchanged: 1 } }],
    ['a run new here', side([b]), side([a, b]), { put: [[a.id, a.version, null]], counts: { added: 1, unchanged: 1 } }],
    ['a run deleted here, in the file', side([], [tomb(a)]), side([a2]), { counts: { refused: 1 } }],
    ['a run here, deleted in the file', side([a2, b]), side([b], [tomb(a)]), {
      remove: [a.id], tombstones: [tomb(a)], counts: { deleted: 1, unchanged: 1, tombstones: 1 },
    }],
    ['a run in the file with its own deletion', side([a]), side([a3], [tomb(a)]), {
      remove: [a.id], tombstones: [tomb(a)], counts: { deleted: 1, refused: 1, tombstones: 1 },
    }],
    ['a deletion on both sides', side([], [tomb(a)]), side([], [tomb(a, '2027-04-01')]), { counts: {} }],
    ['the file newer', side([a]), side([a2]), { put: [[a.id, a2.version, null]], counts: { updated: 1 } }],
    ['the file two versions newer', side([a]), side([a3]), { put: [[a.id, a3.version, null]], counts: { updated: 1 } }],
    ['here newer', side([a2]), side([a]), { counts: { unchanged: 1 } }],
    ['here two versions newer', side([a3]), side([a]), { counts: { unchanged: 1 } }],
    ['changed on both sides', side([a2, b]), side([ab, b]), {
      put: [['copy-1', ab.version, a.id]],
      conflicts: [{ id: a.id, copy: 'copy-1', date: a.date, bocal: 'CD1' }],
      counts: { conflicts: 1, unchanged: 1 },
    }],
    ['changed on both sides, the conflict already kept here', side([a2, { ...ab, id: 'copy-0', conflictOf: a.id }]), side([ab]), { counts: { unchanged: 1 } }],
    ['changed on both sides, the conflict kept here and changed since', side([a2, editRun({ ...ab, id: 'copy-0', conflictOf: a.id }, { note: 'kept' }, '2027-02-04')]), side([ab]), { counts: { unchanged: 1 } }],
    ['a version saying the same as the run here', side([a]), side([sameContent]), { counts: { unchanged: 1 } }],
    ['adopted tables', side([], [], [t1]), side([], [], [t1, t2]), { adopted: [t2], counts: { adopted: 1 } }],
  ];
  for (const [name, local, incoming, expected] of cases) {
    const result = mergeWorkbook(local, incoming, { newId: counter('copy'), now: '2027-06-01T00:00:00.000Z' });
    assert.deepEqual(shape(result.put), expected.put ?? [], `${name}: put`);
    assert.deepEqual(result.remove, expected.remove ?? [], `${name}: remove`);
    assert.deepEqual(result.tombstones, expected.tombstones ?? [], `${name}: tombstones`);
    assert.deepEqual(result.adopted, expected.adopted ?? [], `${name}: adopted`);
    assert.deepEqual(result.conflicts, expected.conflicts ?? [], `${name}: conflicts`);
    assert.deepEqual(result.counts, { ...zero, ...expected.counts }, `${name}: counts`);
  }
  // The copy is the file's version under another id, its content whole.
  const [copy] = mergeWorkbook(side([a2]), side([ab]), { newId: () => 'copy-x' }).put;
  assert.deepEqual(copy, { ...ab, id: 'copy-x', conflictOf: a.id });
});

// The record after each merge, and what it holds: no id twice, no version
// of a run's family twice.
function assertNothingTwice(s, name) {
  const ids = s.runs.map((r) => r.id);
  assert.equal(new Set(ids).size, ids.length, `${name}: an id twice in ${ids}`);
  const versions = s.runs.map((r) => `${r.conflictOf ?? r.id}/${r.version}`);
  assert.equal(new Set(versions).size, versions.length, `${name}: a version twice in ${versions}`);
  const notes = s.runs.map((r) => `${r.conflictOf ?? r.id}/${r.note}`);
  assert.equal(new Set(notes).size, notes.length, `${name}: the same run twice in ${notes}`);
}
const merged = (local, incoming, newId) => applyMerge(local, mergeWorkbook(local, incoming, { newId }));
const held = (s) => s.runs.map((r) => `${r.id}@${r.version}`).sort();

test('merge: two workbooks sharing runs, merged in either order, give the same record with nothing duplicated, and again nothing changes', () => {
  const { a, a2, b } = lineage();
  const c = run({ bocal: '1' }, counter('c'));
  const d = run({ bocal: '4' }, counter('d'));
  const e = run({ bocal: '5' }, counter('e'));
  const one = side([a2, b, c], [tomb(d)], [{ id: 'table-1', date: '2027-01-01', table: TABLE_TEXT, replaced: '' }]);
  const two = side([a, b, d, e], [tomb(c, '2027-03-02')], [{ id: 'table-2', date: '2027-01-02', table: TABLE_TEXT, replaced: '' }]);
  const oneThenTwo = merged(one, two);
  const twoThenOne = merged(two, one);
  for (const [name, s] of [['two into one', oneThenTwo], ['one into two', twoThenOne]]) {
    assertNothingTwice(s, name);
    assert.deepEqual(held(s), [`${a.id}@${a2.version}`, `${b.id}@${b.version}`, `${e.id}@${e.version}`].sort(), name);
    assert.deepEqual(s.deleted.map((t) => t.id).sort(), [c.id, d.id].sort(), name);
    assert.deepEqual(s.adopted.map((t) => t.id).sort(), ['table-1', 'table-2'], name);
  }
  for (const [s, again] of [[oneThenTwo, two], [oneThenTwo, one], [twoThenOne, one], [twoThenOne, twoThenOne]]) {
    const result = mergeWorkbook(s, again);
    assert.deepEqual([result.put, result.remove, result.tombstones, result.adopted, result.conflicts], [[], [], [], [], []]);
  }
});

test('merge: a run changed on two devices, each opening the other\'s workbook in turn: the same two runs on both, a later change or deletion meaning the same run on both', () => {
  const { a, a2, ab } = lineage();
  // Device 1 changed the run to a2, device 2 to ab.
  let one = side([a2]);
  let two = side([ab]);
  one = merged(one, two, counter('one-copy'));
  two = merged(two, one, counter('two-copy'));
  for (let round = 0; round < 2; round++) {
    one = merged(one, two, counter('late'));
    two = merged(two, one, counter('late'));
  }
  const named = (s) => s.runs.map((r) => [r.id, r.note]).sort();
  for (const [name, s] of [['device 1', one], ['device 2', two]]) {
    assertNothingTwice(s, name);
    assert.deepEqual(named(s), [[a.id, 'second'], ['one-copy-1', 'elsewhere']], name);
    assert.equal(s.runs.find((r) => r.id === 'one-copy-1').conflictOf, a.id, name);
  }
  // Device 1 changes the copy; device 2 takes the change.
  one = { ...one, runs: one.runs.map((r) => (r.id === 'one-copy-1' ? editRun(r, { note: 'elsewhere, checked' }, '2027-03-01T00:00:00.000Z') : r)) };
  two = merged(two, one);
  assert.deepEqual(named(two), [[a.id, 'second'], ['one-copy-1', 'elsewhere, checked']]);
  // Device 2 deletes the run: it goes on device 1 too, and stays gone.
  two = { ...two, runs: two.runs.filter((r) => r.id !== a.id), deleted: [tomb(a)] };
  one = merged(one, two);
  two = merged(two, one);
  for (const [name, s] of [['device 1', one], ['device 2', two]]) {
    assert.deepEqual(named(s), [['one-copy-1', 'elsewhere, checked']], name);
    assert.deepEqual(s.deleted, [tomb(a)], name);
  }
});

test('merge: a device that has changed its version since the other made a copy of it keeps the later one, under the copy\'s id', () => {
  const { a, a2, ab } = lineage();
  const one = merged(side([a2]), side([ab]), counter('one-copy'));
  const ab2 = editRun(ab, { note: 'elsewhere, again' }, '2027-02-10T00:00:00.000Z');
  const result = mergeWorkbook(side([ab2]), one);
  assert.deepEqual(shape(result.put), [[a.id, a2.version, null], ['one-copy-1', ab2.version, a.id]]);
  assert.deepEqual(result.conflicts, [{ id: a.id, copy: 'one-copy-1', date: a.date, bocal: 'CD1' }]);
  const two = applyMerge(side([ab2]), result);
  // Device 1 then takes the later version in place of its copy.
  const back = merged(one, two);
  assertNothingTwice(back, 'device 1');
  assert.deepEqual(back.runs.map((r) => [r.id, r.note]).sort(), [[a.id, 'second'], ['one-copy-1', 'elsewhere, again']]);
});

test('merge: two devices that each opened the other\'s first workbook hold both versions once, and more merges change nothing', () => {
  const { a2, ab } = lineage();
  let one = merged(side([a2]), side([ab]), counter('one-copy'));
  let two = merged(side([ab]), side([a2]), counter('two-copy'));
  for (let round = 0; round < 3; round++) {
    const before = [held(one), held(two)];
    one = merged(one, two, counter('late'));
    two = merged(two, one, counter('late'));
    assert.deepEqual([held(one), held(two)], before, `round ${round + 1}`);
  }
  for (const [name, s] of [['device 1', one], ['device 2', two]]) {
    assertNothingTwice(s, name);
    assert.deepEqual(s.runs.map((r) => r.note).sort(), ['elsewhere', 'second'], name);
  }
});

// A workbook the page saved before it kept the tuner's takes with a run.
const OLD_WORKBOOK = `{"format":"bocal-workbook","version":1,"saved":"2027-01-15T12:00:00.000Z",
"runs":[
{"id":"old-1","version":"old-2","previous":[],"date":"2027-01-14T20:00:00.000Z","changed":"2027-01-14T20:00:01.000Z","bocal":"2","instrument":"basson 4","note":"first try","conditions":{"reference":442,"transposition":"","temperature":21.5,"reed":"old","player":"J."},"table":[[48.5,44.25,39.75,52,45.5,41.25],[6.25,8.5,11.75,5.5,7.75,10.25],[-4.75,-4.5,-4.25,-5.5,-5,-4.5]],"deviations":[12,-3.5,6.300000190734863,0.10000000149011612,4,-8],"dimensions":{"d0":2.799999952316284,"dL":8.600000381469727,"l":120.5},"proposed":{"d0":2.731,"dL":8.912,"l":121.204},"predicted":[1.2,-0.4,0.3,-2.1,0.8,0.2],"flags":{"decimalComma":false,"report":false},"fit":"auto","conflictOf":null}
],
"deleted":[],
"adopted":[],
"table":"1 2 3\\n",
"tuner":null}
`;

test('workbook: the tuner\'s takes written with their run and read back; a workbook saved before them read as it was, and written again unchanged', () => {
  const old = readWorkbook(OLD_WORKBOOK);
  assert.equal(old.runs.length, 1);
  assert.equal(Object.hasOwn(old.runs[0], 'measurement'), false);
  assert.equal(workbookText(old), OLD_WORKBOOK);

  const measured = editRun(old.runs[0], { measurement: measurement({ blind: true }) }, '2027-02-01T00:00:00.000Z', counter('m'));
  const text = workbookText({ ...old, runs: [measured, run({}, counter('typed'))] });
  const [line] = text.split('\n').filter((l) => l.startsWith('{"id":"old-1"'));
  assert.ok(line.endsWith(`"conflictOf":null,"measurement":${JSON.stringify(measurement({ blind: true }))}},`), line);
  const back = readWorkbook(text);
  assertSameRecords(back.runs, [measured, run({}, counter('typed'))]);
  // Merged into a record holding the run before it was measured, the
  // measured version is the newer one.
  const plan = mergeWorkbook({ runs: old.runs, deleted: [], adopted: [] }, back);
  assert.deepEqual(plan.counts.updated, 1);
  assert.deepEqual(plan.put.find((r) => r.id === 'old-1').measurement, measurement({ blind: true }));
  // A measurement spoilt in the file is refused, naming the run.
  const spoilt = text.replace('"takes":3,', '"takes":"3",');
  assert.throws(() => readWorkbook(spoilt), { message: /^run 1: measurement\.takes is "3", not a whole number from 1 to 9$/ });
});
