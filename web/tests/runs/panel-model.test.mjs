// The "Bocals tried" panel's model over a record in memory: filters and
// pages, the reminder to save the workbook, and each operation taking the
// store's answer (a run refused by the store is not listed as kept).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { memoryStore } from '../../src/runs/store.js';
import {
  changedRun, deleteQuestion, keptRun, mergeText, PAGE_SIZE, persistenceText, readTemperature, reportedRun, rowKey, RunRecord, runMarks,
  SAVE_REMINDER, TREND_RUNS,
} from '../../src/runs/panel-model.js';
import { newRun } from '../../src/runs/record.js';

const TABLE = [[48.5, 44.25, 39.75, 52, 45.5, 41.25], [6.25, 8.5, 11.75, 5.5, 7.75, 10.25], [-4.75, -4.5, -4.25, -5.5, -5, -4.5]];

// A run of the given minute of 2027-01-01, bocal and instrument.
const run = (minute, bocal = '', instrument = '') => newRun({
  date: new Date(Date.UTC(2027, 0, 1, 0, minute)).toISOString(),
  table: TABLE,
  deviations: [1, 2, 3, 4, 5, 6],
  dimensions: { d0: 4.25, dL: 9.5, l: 120 },
  proposed: { d0: 4.3, dL: 9.4, l: 116 },
  predicted: [0, 0, 0, 0, 0, 0],
  note: '',
  bocal,
  instrument,
});

async function recordOf(runs) {
  const model = new RunRecord(memoryStore(null));
  for (const r of runs) assert.equal((await model.keep(r)).ok, true);
  return model;
}

test('the list is filtered by instrument, then bocal, and paged; the trend takes the latest runs shown', async () => {
  const runs = [];
  for (let i = 0; i < 2 * PAGE_SIZE + 5; i++) runs.push(run(i, String(i % 3), i % 2 ? 'bassoon' : 'cor anglais'));
  const model = await recordOf(runs);
  assert.deepEqual(model.instruments(), ['bassoon', 'cor anglais']);
  assert.equal(model.pages(), 3);
  model.turnTo(2);
  assert.deepEqual(model.pageRuns().map((r) => r.number), [41, 42, 43, 44, 45]);
  model.turnTo(7);
  assert.equal(model.page, 2, 'a page past the end is the last');
  assert.equal(model.trendRuns().length, TREND_RUNS);
  assert.equal(model.trendRuns().at(-1).run.id, runs.at(-1).id);

  model.setFilter({ instrument: 'bassoon' });
  assert.equal(model.page, 0, 'a new filter starts at the first page');
  assert.ok(model.shown().every((r) => r.instrument === 'bassoon'));
  assert.equal(model.shown().length, 22);
  model.setFilter({ bocal: '1' });
  assert.deepEqual(model.shown().map((r) => [r.instrument, r.bocal]), Array(model.shown().length).fill(['bassoon', '1']));
  model.setFilter({ instrument: 'cor anglais' });
  assert.equal(model.bocal, '', 'another instrument shows all its bocals');
});

test('kept, changed and deleted runs count towards the reminder to save the workbook', async () => {
  const model = await recordOf([run(1), run(2)]);
  assert.equal(model.unsaved(), 2);
  assert.match(model.workbookText(), /^2 changes to the runs not yet in a saved workbook \(none saved yet\)\.$/);
  await model.markSaved('2030-01-01T00:00:00.000Z');
  assert.equal(model.unsaved(), 0);
  model.now = () => '2030-01-02T00:00:00.000Z';
  for (let i = 0; i < SAVE_REMINDER; i++) await model.keep({ ...run(10 + i), changed: '2030-01-02T00:00:00.000Z' });
  assert.match(model.workbookText(), /save the workbook now/);
  await model.remove([model.runs[0].id]);
  assert.equal(model.unsaved(), SAVE_REMINDER + 1, 'a deletion is a change too');
});

test('a run the store refuses is not listed; a run deleted meanwhile is not brought back by a change', async () => {
  const store = memoryStore(null);
  const model = new RunRecord(store);
  const refusing = { ...store, put: async () => ({ ok: false, message: 'full' }) };
  const full = new RunRecord(refusing);
  assert.deepEqual(await full.keep(run(1)), { ok: false, message: 'full' });
  assert.equal(full.runs.length, 0);

  const a = run(1);
  await model.keep(a);
  // Another tab deletes it: the store has its tombstone, this list still has it.
  await store.remove([a.id]);
  const done = await model.change({ ...a, note: 'reamed' });
  assert.equal(done.ok, false);
  assert.equal(done.deleted, true);
  assert.equal(model.runs.length, 0);
  await model.refresh();
  assert.deepEqual(model.runs, []);
  assert.deepEqual(model.deleted.map((t) => t.id), [a.id]);
});

test('a run that ended with its report: the program\'s values and the proposal as the record keeps them, with its marks', () => {
  const read = {
    sdd0: [1, 2, 3, 4, 5, 6], sddL: [7, 8, 9, 10, 11, 12], sdl: [13, 14, 15, 16, 17, 18],
    dev: [-4, 6.3, 0, 12.5, 3, -10], d0: 2.5, dL: 10.25, l: 300,
  };
  const report = {
    dimensions: [{ text: '2.61', value: 2.61 }, { text: '10.3', value: 10.3 }, { text: '298.', value: 298 }],
    predicted: [1, 2, 3, 4, 5, 6].map((v) => ({ text: String(v), value: v })),
  };
  const fields = reportedRun(read, report, { decimalComma: true, unusable: false }, '2026-03-01T10:00:00.000Z');
  assert.deepEqual(fields, {
    date: '2026-03-01T10:00:00.000Z',
    table: [read.sdd0, read.sddL, read.sdl],
    deviations: read.dev,
    dimensions: { d0: 2.5, dL: 10.25, l: 300 },
    proposed: { d0: 2.61, dL: 10.3, l: 298 },
    predicted: [1, 2, 3, 4, 5, 6],
    flags: { decimalComma: true, report: false },
  });
  // newRun takes them as they are.
  const run = newRun({ ...fields, note: '', bocal: '', instrument: '', conditions: {} });
  assert.deepEqual(run.proposed, fields.proposed);
  assert.equal(run.flags.decimalComma, true);
});

test('a run answered with the tuner\'s six values keeps its takes; one typed by hand keeps no measurement at all', () => {
  const read = {
    sdd0: TABLE[0], sddL: TABLE[1], sdl: TABLE[2], dev: [10.5, -2.8, 0.2, 5, 1.5, -7.5].map(Math.fround), d0: 4.25, dL: 9.5, l: 120,
  };
  const report = { dimensions: [4.3, 9.4, 116].map((value) => ({ value })), predicted: [0, 0, 0, 0, 0, 0].map((value) => ({ value })) };
  // The sequence's result(), as tuner/sequence.js gives it.
  const takes = [[10, 11], [-3, -2.6], [0, 0.4], [5, 5], [1, 2], [-8, -7]];
  const taken = {
    takes: 2,
    blind: false,
    instrument: 'bassoon',
    notes: ['re1', 'fa#1', 'la1', 're2', 'fa#2', 'la2'].map((note, i) => ({
      note, takes: takes[i], cents: (takes[i][0] + takes[i][1]) / 2, spread: Math.abs(takes[i][1] - takes[i][0]),
    })),
  };
  const typed = { note: '', bocal: '2', instrument: 'basson', temperature: '', reed: '', player: '' };
  const settings = { referenceA: 440, transposition: 'C' };
  const marks = { decimalComma: false, unusable: false };
  const measured = keptRun(reportedRun(read, report, marks, '2027-01-01T00:00:00.000Z', taken), typed, settings);
  assert.deepEqual(measured.measurement, {
    takes: 2,
    blind: false,
    instrument: 'bassoon',
    notes: taken.notes.map((n) => ({ takes: n.takes, mean: n.cents, spread: n.spread })),
  });
  assert.notEqual(measured.measurement.notes[0].takes, taken.notes[0].takes, 'a copy of the sequence\'s lists');
  for (const none of [undefined, null]) {
    const fields = reportedRun(read, report, marks, '2027-01-01T00:00:00.000Z', none);
    assert.equal(Object.hasOwn(fields, 'measurement'), false);
    assert.equal(Object.hasOwn(keptRun(fields, typed, settings), 'measurement'), false);
  }
});

test('the list\'s words: its caption, its delete button and question, a run\'s marks, the trend\'s caption', async () => {
  const runs = [run(1, '2', 'bassoon'), run(2, '', 'bassoon'), run(3, '3B', 'cor anglais')];
  const model = await recordOf(runs);
  assert.equal(model.caption(), '3 runs kept, oldest first');
  assert.equal(model.deleteListedLabel(), 'Delete all runs');
  assert.equal(model.deleteListedQuestion(), 'Delete all 3 runs? They cannot be brought back, unless they are in a workbook or CSV file saved earlier.');
  model.setFilter({ instrument: 'bassoon' });
  assert.equal(model.caption(), '2 runs of the 3 kept, oldest first');
  assert.equal(model.deleteListedLabel(), 'Delete the 2 runs listed');
  assert.equal(model.deleteListedQuestion(), 'Delete the 2 runs listed? They cannot be brought back, unless they are in a workbook or CSV file saved earlier.');
  assert.equal(model.numberOf(model.runs[1]), 2);
  assert.equal(model.numberOf(model.runs[2]), 0, 'hidden by the filter');
  assert.equal(model.trendCaption(2), 'Measured deviations over the runs, in cents');
  assert.equal(model.trendCaption(1), 'Measured deviations of the last 1 of 2 runs, in cents');
  assert.match(deleteQuestion(model.runs[1], 2), /^Delete run 2 \(\d{4}-\d\d-\d\d \d\d:\d\d\)\? It cannot be brought back/);
  assert.match(deleteQuestion({ ...model.runs[0], note: 'reamed' }, 1), /^Delete bocal 2 \([^)]*, reamed\)\?/);
  const cases = [
    [{}, 'in'],
    [{ flags: { decimalComma: true, report: false } }, 'left out, decimal comma'],
    [{ flags: { decimalComma: false, report: true }, fit: 'in' }, 'in, no usable proposal'],
    [{ fit: 'out', conflictOf: 'x' }, 'left out, conflicting copy'],
  ];
  for (const [changes, expected] of cases) assert.equal(runMarks({ ...runs[0], ...changes }), expected, JSON.stringify(changes));
  const a = rowKey(runs[0], 1, null);
  assert.notEqual(a, rowKey(runs[0], 2, null), 'renumbered');
  assert.notEqual(a, rowKey(runs[0], 1, { rms: 1.23 }), 'checked');
  assert.equal(rowKey(runs[0], 1, { rms: 1.23 }), rowKey(runs[0], 1, { rms: 1.2 }), 'the check as shown, to a tenth');
});

test('a run kept and changed from the fields as typed: trimmed, the temperature with a point or a comma', () => {
  assert.deepEqual(['', ' 21,5 ', '-3', '.5', '20°', '2 0'].map(readTemperature), [null, 21.5, -3, 0.5, undefined, undefined]);
  const typed = { note: ' reamed ', bocal: ' 2 ', instrument: 'bassoon', temperature: 'warm', reed: ' A ', player: '' };
  const fields = reportedRun({ sdd0: TABLE[0], sddL: TABLE[1], sdl: TABLE[2], dev: [1, 2, 3, 4, 5, 6], d0: 4.25, dL: 9.5, l: 120 },
    { dimensions: [4.3, 9.4, 116].map((value) => ({ value })), predicted: [0, 0, 0, 0, 0, 0].map((value) => ({ value })) },
    { decimalComma: false, unusable: false }, '2027-01-01T00:00:00.000Z');
  const kept = keptRun(fields, typed, { referenceA: 442, transposition: 'Bb' });
  assert.deepEqual([kept.note, kept.bocal, kept.instrument], ['reamed', '2', 'bassoon']);
  assert.deepEqual({ ...kept.conditions }, { reference: 442, transposition: 'Bb', temperature: null, reed: 'A', player: '' });
  const edit = { ...typed, note: 'cut', temperature: '19,5', fit: 'out' };
  const changed = changedRun(kept, edit, '2027-01-02T00:00:00.000Z');
  assert.deepEqual([changed.run.note, changed.run.fit, changed.run.conditions.temperature, changed.run.conditions.reference], ['cut', 'out', 19.5, 442]);
  assert.deepEqual(changedRun(kept, { ...edit, temperature: 'warm' }, '2027-01-02T00:00:00.000Z'),
    { error: 'The run was not changed: the temperature is not a number of degrees Celsius.' });
});

test('what a merge did, and the browser\'s answer about the storage, in words', () => {
  assert.equal(mergeText('a.csv', { counts: { added: 1 }, conflicts: [] }), 'a.csv: 1 run added.');
  assert.equal(mergeText('w.json', { counts: { added: 0, updated: 2, unchanged: 3, deleted: 1, refused: 4 }, conflicts: [] }),
    'w.json: 0 runs added, 2 updated, 3 already kept, 1 deleted as in the file, 4 left deleted.');
  const conflicts = [{ bocal: '2', date: '2027-01-01T00:00:00.000Z' }, { bocal: '', date: '2027-01-01T00:00:00.000Z' }];
  assert.match(mergeText('w.json', { counts: {}, conflicts }),
    /^w\.json: 0 runs added\. 2 runs changed both here and in the file, both versions kept \(the copy marked "conflicting copy"\): bocal 2 of [^;]+; a run of .+\.$/);
  assert.equal(persistenceText(true, true), 'The browser keeps this page\'s storage until you clear it.');
  assert.equal(persistenceText(false, true), 'The browser agreed to keep this page\'s storage until you clear it.');
  assert.match(persistenceText(false, false), /^The browser did not promise/);
});
