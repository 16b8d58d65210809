// The "Bocals tried" panel's model over a record in memory: filters and
// pages, the reminder to save the workbook, and each operation taking the
// store's answer (a run refused by the store is not listed as kept).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { memoryStore } from '../../src/runs/store.js';
import { PAGE_SIZE, reportedRun, RunRecord, SAVE_REMINDER, TREND_RUNS } from '../../src/runs/panel-model.js';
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
