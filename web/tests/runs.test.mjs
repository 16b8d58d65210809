// The "Bocals tried" panel in the page (Chromium): runs kept across a
// reload, shown again, changed afterwards, deleted only once confirmed; the
// workbook saved and opened in a fresh browser, bit for bit, and merged;
// CSV in both conventions; and the learned table on runs made up from a
// known instrument: its uncertainties, what it will not offer and why, an
// undetermined direction named, a run that does not fit named and left
// out, adoption asked first and undone, and a proposal checked against
// what was then measured.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromiumMissing, keepTableBeforeLoad, launchBrowser } from './browser.mjs';
import { SITE, WORKED_ANSWERS, WORKED_TABLE } from './paths.mjs';
import { BOCALS, CONSTANTS, TABLE } from './bocal-runs.mjs';
import { gaussian, seededRandom } from './tones.mjs';
import { runsToCsv } from '../src/runs/csv.js';
import { newRun } from '../src/runs/record.js';
import { learnTable } from '../src/runs/estimate.js';
import { tableText } from '../src/runs/estimate-view.js';
import { axeViolations, describeViolations } from './axe.mjs';
import { counter, measurement, run as madeRun } from './runs/fixtures.mjs';

const PAGE = pathToFileURL(join(SITE, 'index.html')).href;
const skip = chromiumMissing();
let browser;

before(async () => {
  if (!skip) browser = await launchBrowser();
});
after(async () => browser?.close());

// The page with an empty record and the table given; where the browser
// offers to write a file in place, that is taken away unless `inPlace`, so
// that a saved workbook is a download the test can read.
async function openPage({ table = WORKED_TABLE, inPlace = false, context = browser.context, language = null } = {}) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await keepTableBeforeLoad(page, table);
  // The language chosen on an earlier visit, as the page keeps it.
  if (language) await page.addInitScript((kept) => localStorage.setItem('bocal.language', kept), language);
  if (!inPlace) await page.addInitScript(() => { delete window.showSaveFilePicker; });
  await page.goto(PAGE);
  await page.waitForSelector('body[data-ready]');
  await emptyRecord(page);
  return { page, errors };
}

// The record deleted, and the page opened again on an empty one.
async function emptyRecord(page) {
  await page.evaluate(() => new Promise((resolve) => {
    const r = indexedDB.deleteDatabase('bocal-record');
    r.onsuccess = resolve;
    r.onerror = resolve;
  }));
  await page.reload();
  await page.waitForSelector('body[data-ready]');
}

// The worked example sent from the form, with another small-end diameter,
// which the form takes to its end, the closing prompt's Enter included.
async function finishRun(page, { d0 = WORKED_ANSWERS[1], dL = WORKED_ANSWERS[2], l = WORKED_ANSWERS[3], note = '', bocal = '', instrument = '' } = {}) {
  if (await page.isVisible('#new-run')) await page.click('#new-run');
  await page.evaluate(() => window.bocalIdle());
  const devs = WORKED_ANSWERS[0].split(' ');
  for (let i = 0; i < 6; i++) await page.fill(`#dev-${i + 1}`, devs[i]);
  await page.fill('#dim-d0', d0);
  await page.fill('#dim-dL', dL);
  await page.fill('#dim-l', l);
  await page.fill('#run-note', note);
  await page.fill('#run-bocal', bocal);
  await page.fill('#run-instrument', instrument);
  const message = await page.textContent('#history-message');
  await page.click('#send-answers');
  await page.waitForFunction(() => window.bocalSent().length === 5);
  await page.evaluate(() => window.bocalIdle());
  await page.waitForFunction((m) => document.getElementById('status').dataset.status === '0'
    && document.getElementById('history-message').textContent !== m, message);
}

const listed = (page) => page.$$eval('#runs tbody tr', (rows) => rows.map((r) => ({ bocal: r.cells[3].textContent, note: r.cells[5].textContent, d0: r.cells[6].textContent })));

// The record as the database holds it, each number as text so that NaN,
// the infinities and -0 cross over as they are.
const stored = (page) => page.evaluate(() => new Promise((resolve) => {
  const open = indexedDB.open('bocal-record');
  open.onsuccess = () => {
    const tx = open.result.transaction(['runs', 'deleted', 'adopted']);
    const out = {};
    let left = 3;
    for (const s of ['runs', 'deleted', 'adopted']) {
      const get = tx.objectStore(s).getAll();
      get.onsuccess = () => {
        const sorted = get.result.sort((a, b) => ((a.date ?? '') < (b.date ?? '') ? -1 : (a.date ?? '') > (b.date ?? '') ? 1 : 0));
        out[s] = JSON.parse(JSON.stringify(sorted, (k, v) => (typeof v === 'number' ? (Object.is(v, -0) ? '-0' : String(v)) : v)));
        if (--left === 0) {
          open.result.close();
          resolve(out);
        }
      };
    }
  };
}));

async function download(page, selector) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  const chunks = [];
  for await (const c of await file.createReadStream()) chunks.push(c);
  return { name: file.suggestedFilename(), bytes: Buffer.concat(chunks) };
}

const give = (page, selector, bytes, name) => page.setInputFiles(selector, { name, mimeType: 'application/octet-stream', buffer: Buffer.from(bytes) });

// Until the panel has drawn what follows the list (the trend chart and the
// learned table come in a task after the list's frame).
const drawn = (page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(() => setTimeout(resolve, 0), 0))));

async function says(page, pattern, id = 'history-message') {
  try {
    await page.waitForFunction(([p, i]) => new RegExp(p).test(document.getElementById(i).textContent), [pattern.source, id], { timeout: 5000 });
  } catch {
    assert.match(await page.textContent(`#${id}`), pattern);
  }
}

test('runs are kept across a reload, changed afterwards, shown again, and deleted only when confirmed', { skip }, async () => {
  const { page, errors } = await openPage();
  await finishRun(page, { note: 'first', bocal: '2', instrument: 'bassoon' });
  assert.equal(await page.inputValue('#run-bocal'), '2', 'the bocal stays for its next run');
  assert.equal(await page.inputValue('#run-note'), '', 'the note is for one run');
  await page.reload();
  await page.waitForSelector('body[data-ready]');
  assert.deepEqual(await listed(page), [{ bocal: '2', note: 'first', d0: '4.25' }]);
  await finishRun(page, { d0: '4.3', note: '=reamed, "twice"', bocal: '3B', instrument: 'bassoon' });
  assert.deepEqual(await listed(page), [{ bocal: '2', note: 'first', d0: '4.25' }, { bocal: '3B', note: '=reamed, "twice"', d0: '4.3' }]);
  const kept = await stored(page);
  assert.deepEqual(kept.runs.map((r) => [r.dimensions.d0, r.proposed.l, r.conditions.reference, r.conditions.transposition]), [['4.25', '116.181', '440', 'C'], [String(Math.fround(4.3)), kept.runs[1].proposed.l, '440', 'C']]);
  assert.equal(await page.textContent('#workbook-status'), '2 changes to the runs not yet in a saved workbook (none saved yet).');

  // Changed afterwards: a new version of the same run.
  await page.click('#runs tbody tr:nth-child(1) button.edit-run');
  await page.fill('#edit-note', 'first, measured again');
  await page.fill('#edit-temperature', '21,5');
  await page.selectOption('#edit-fit', 'out');
  await page.click('#edit-yes');
  await says(page, /^Bocal 2 changed\.$/);
  const changed = (await stored(page)).runs.find((r) => r.id === kept.runs[0].id);
  assert.equal(changed.note, 'first, measured again');
  assert.equal(changed.conditions.temperature, '21.5');
  assert.equal(changed.fit, 'out');
  assert.deepEqual(changed.previous, [kept.runs[0].version]);
  assert.match(await page.textContent('#runs tbody tr:nth-child(1) td:nth-child(10)'), /^left out$/);

  // Both shown again.
  await page.check('#runs tbody tr:nth-child(1) input');
  await page.check('#runs tbody tr:nth-child(2) input');
  await page.click('#show-runs');
  assert.deepEqual(await page.$$eval('.shown-run', (a) => a.map((e) => e.querySelectorAll('rect.measured[data-note]').length)), [6, 6]);
  assert.match(await page.textContent('.shown-run:nth-child(2) h3'), /^Bocal 3B, .*: =reamed, "twice"$/);

  // Deletion asks first; "Keep" keeps, and the focus goes back.
  await page.click('#delete-runs');
  await page.click('#confirm-no');
  assert.equal((await listed(page)).length, 2);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'delete-runs');
  await page.click('#runs tbody tr:nth-child(1) button.delete-run');
  assert.match(await page.textContent('#confirm-text'), /^Delete bocal 2 \(.*, first, measured again\)\?/);
  await page.click('#confirm-yes');
  await page.waitForFunction(() => document.querySelectorAll('#runs tbody tr').length === 1);
  const after = await stored(page);
  assert.deepEqual(after.runs.map((r) => r.id), [kept.runs[1].id]);
  assert.deepEqual(after.deleted.map((t) => t.id), [kept.runs[0].id]);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the workbook: saved, then opened in a fresh browser, gives the same runs bit for bit; two workbooks merge with nothing duplicated or brought back, and a conflict is named', { skip }, async () => {
  const { page, errors } = await openPage();
  await finishRun(page, { bocal: '1', note: 'one' });
  await finishRun(page, { d0: '4.3', bocal: '2', note: 'two' });
  await finishRun(page, { d0: '4.35', bocal: '3', note: 'three' });
  const first = await download(page, '#save-workbook');
  assert.equal(first.name, 'bocal-workbook.json');
  await says(page, /^The workbook was saved: 3 runs\.$/);
  assert.equal(await page.textContent('#workbook-status'), 'The workbook saved holds every run kept.');
  const record = await stored(page);

  // In a browser of its own, with nothing kept: the same record.
  const other = await launchBrowser();
  try {
    const { page: fresh } = await openPage({ context: other.context });
    await give(fresh, '#open-workbook', first.bytes, 'bocal-workbook.json');
    await says(fresh, /^bocal-workbook\.json: 3 runs added\.$/);
    assert.deepEqual((await stored(fresh)).runs, record.runs);

    // There: bocal 1 deleted, bocal 2 changed; here: bocal 2 changed too,
    // bocal 3 deleted, a fourth kept.
    await fresh.click('#runs tbody tr:nth-child(1) button.delete-run');
    await fresh.click('#confirm-yes');
    await fresh.click('#runs tbody tr:nth-child(1) button.edit-run');
    await fresh.fill('#edit-note', 'two, reamed there');
    await fresh.click('#edit-yes');
    await says(fresh, /changed\.$/);
    const second = await download(fresh, '#save-workbook');

    await page.click('#runs tbody tr:nth-child(2) button.edit-run');
    await page.fill('#edit-note', 'two, cut here');
    await page.click('#edit-yes');
    await page.click('#runs tbody tr:nth-child(3) button.delete-run');
    await page.click('#confirm-yes');
    await finishRun(page, { d0: '4.4', bocal: '4', note: 'four' });

    await give(page, '#open-workbook', second.bytes, 'there.json');
    await says(page, /^there\.json: .*1 deleted as in the file.*1 run changed both here and in the file, both versions kept .*bocal 2 of/);
    const notes = (await listed(page)).map((r) => r.note).sort();
    assert.deepEqual(notes, ['four', 'two, cut here', 'two, reamed there'], 'bocal 1 deleted there, bocal 3 here: neither comes back');
    // Opening either file again changes nothing.
    const merged = await stored(page);
    await give(page, '#open-workbook', second.bytes, 'there.json');
    await give(page, '#open-workbook', first.bytes, 'first.json');
    await says(page, /^first\.json: 0 runs added/);
    assert.deepEqual((await stored(page)).runs.map((r) => r.id).sort(), merged.runs.map((r) => r.id).sort());
    await fresh.close();
  } finally {
    await other.close();
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test('the workbook is saved again in place where the browser lets the page write the file it chose', { skip }, async () => {
  const { page, errors } = await openPage({ inPlace: true });
  // A file handle as the File System Access API gives one: every write kept.
  await page.evaluate(() => {
    window.savedTexts = [];
    window.pickerCalls = 0;
    window.showSaveFilePicker = async () => {
      window.pickerCalls += 1;
      return { name: 'mine.json', createWritable: async () => { let text = ''; return { write: async (t) => { text += t; }, close: async () => { window.savedTexts.push(text); } }; } };
    };
  });
  await finishRun(page, { bocal: '1' });
  await page.click('#save-workbook');
  await says(page, /^The workbook was saved to mine\.json: 1 run\.$/);
  await finishRun(page, { d0: '4.3', bocal: '2' });
  await page.click('#save-workbook');
  await says(page, /^The workbook was saved to mine\.json: 2 runs\.$/);
  assert.deepEqual(await page.evaluate(() => [window.pickerCalls, window.savedTexts.map((t) => JSON.parse(t).runs.length)]), [1, [1, 2]]);
  assert.deepEqual(errors, []);
  await page.close();
});

test('CSV in both conventions: the French one opens as columns (BOM, semicolons, decimal commas), formula-like texts neutralised, and both read back', { skip }, async () => {
  const { page, errors } = await openPage();
  await finishRun(page, { bocal: '=1+1', note: '-3 dB, "quiet"' });
  await finishRun(page, { d0: '4.3', bocal: '2', note: '@home' });
  const before = await stored(page);
  const en = await download(page, '#export-runs');
  const fr = await download(page, '#export-runs-fr');
  assert.equal(en.name, 'bocal-runs.csv');
  assert.equal(fr.name, 'bocal-runs-fr.csv');
  assert.deepEqual([...fr.bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
  const frLines = fr.bytes.subarray(3).toString('utf8').split('\r\n');
  assert.match(frLines[0], /^date;note;sd0_re1;/);
  assert.ok(frLines[1].includes(';4,25;9,5;120;'), frLines[1]);
  assert.ok(frLines[1].includes(';"\'-3 dB, ""quiet""";') || frLines[1].includes(';\'-3 dB, ""quiet"";') || frLines[1].includes('\'-3 dB'), frLines[1]);
  assert.ok(frLines[1].includes('\'=1+1'), 'a bocal written =1+1 is not a formula');
  const enLines = en.bytes.toString('utf8').split('\r\n');
  assert.ok(enLines[1].includes(',4.25,9.5,120,'), enLines[1]);
  assert.ok(enLines[1].includes(`,${WORKED_ANSWERS[0].split(' ').join(',')},4.25,9.5,120,4.019,`), `the deviations as typed, the proposal as printed: ${enLines[1]}`);
  // Each file read back into an empty record: the same runs. (Into this
  // record, after deleting them, they would not come back: a deletion wins.)
  for (const file of [en, fr]) {
    await emptyRecord(page);
    await give(page, '#import-runs', file.bytes, file.name);
    await page.waitForFunction(() => document.querySelectorAll('#runs tbody tr').length === 2);
    const back = (await stored(page)).runs;
    const values = (r) => [r.id, r.date, r.bocal, r.note, r.table, r.deviations, r.dimensions, r.proposed, r.predicted, r.conditions, r.flags, r.fit];
    assert.deepEqual(back.map(values), before.runs.map(values), file.name);
  }
  await give(page, '#import-runs', 'date,note\r\n2027-01-01,x\r\n', 'other.csv');
  await says(page, /line 1/, 'status-store');
  assert.deepEqual(errors, []);
  await page.close();
});

// Runs of made-up bocals, the deviations from `truth` plus noise of sigma
// cents rounded to 0.1 cent as the tuner fills the form, as CSV.
function madeUp(bocals, { truth = TABLE, sigma = 0.25, seed = 7, instrument = 'bassoon', shift = () => 0 } = {}) {
  const random = seededRandom(seed);
  return bocals.map(([d0, dL, l], i) => newRun({
    date: new Date(Date.UTC(2026, 11, 1 + i, 10)).toISOString(),
    table: TABLE,
    deviations: CONSTANTS.map((c, j) => Math.fround(Math.round(10 * (c + truth[0][j] * d0 + truth[1][j] * dL + truth[2][j] * l + sigma * gaussian(random) + shift(i, j))) / 10)),
    dimensions: { d0: Math.fround(d0), dL: Math.fround(dL), l: Math.fround(l) },
    proposed: { d0: null, dL: null, l: null },
    predicted: [null, null, null, null, null, null],
    note: `bocal ${i + 1}`,
    bocal: String(i + 1),
    instrument,
  }));
}

const TWELVE = [...BOCALS, [2.72, 8.55, 121.5], [2.92, 8.7, 119], [2.83, 8.35, 122.5], [2.76, 8.82, 120.5]];
const AWAY = TABLE.map((row, k) => row.map((v, j) => v * (1 + (k === 0 ? 0.28 : -0.22) * (j % 2 ? 1 : -1))));

// The table editor's text once it is no longer `before` (or still it, after
// a while: the assertion that follows then says what it holds).
async function tableOnceChanged(page, before) {
  await page.waitForFunction((text) => document.getElementById('table').value !== text, before, { timeout: 5000 }).catch(() => {});
  return page.inputValue('#table');
}

test('the learned table: uncertainties shown, refused on collinear runs with the direction named, offered where it helps, adopted once asked and undone; an outlier named and left out', { skip }, async () => {
  const { page, errors } = await openPage({ table: tableText(TABLE) });
  await drawn(page);
  assert.match(await page.textContent('#estimate'), /No table learned: no run to learn from yet/);

  // The maker's loop: bocals that move along one line.
  const line = Array.from({ length: 6 }, (_, k) => [2.8 + 0.02 * k, 8.6, 120 - 0.4 * k]);
  await give(page, '#import-runs', runsToCsv(madeUp(line)), 'line.csv');
  await page.waitForSelector('#estimate-table');
  assert.match(await page.textContent('#estimate-directions'), /do not separate|only together/);
  assert.equal(await page.$('#adopt-table'), null, 'not offered');
  assert.match(await page.textContent('#estimate-offer'), /^Not offered: /);
  const cells = await page.$$eval('#estimate-table tr[data-line="learned"] td', (c) => c.map((x) => x.textContent));
  assert.equal(cells.length, 18);
  assert.ok(cells.every((t) => /^−?\d+(\.\d+)? ± \d+(\.\d+)?$/.test(t)), cells.join(' | '));
  assert.match(await page.textContent('#estimate-scatter'), /^Measuring scatter: /);
  await page.click('#delete-runs');
  await page.click('#confirm-yes');

  // Twelve varied bocals of an instrument whose table is far from the one
  // in use: the estimate offers it (as it does in node for these runs).
  const runs = madeUp(TWELVE, { truth: AWAY });
  const expected = learnTable(runs, TABLE);
  assert.equal(expected.offered, true, `the fixture's runs are ones the estimate offers: ${expected.offerReason}`);
  await give(page, '#import-runs', runsToCsv(runs), 'twelve.csv');
  await page.waitForSelector('#adopt-table');
  assert.match(await page.textContent('#estimate-proposals'), /With the table in use: .* ± .* mm.*With the learned table: .* ± .* mm/s);
  assert.match(await page.textContent('#estimate-runs'), /^Learned from 12 runs of the bassoon\.$/);

  // Everything on screen at once for axe, then the adoption's question.
  const axe = { name: 'Chromium', evaluate: (fn, ...args) => page.evaluate(`(${fn}).apply(null, ${JSON.stringify(args)})`) };
  for (const width of [1280, 390]) {
    await page.setViewportSize({ width, height: 844 });
    const violations = await axeViolations(axe);
    assert.equal(violations.length, 0, `axe with the learned table at ${width} px:\n${describeViolations(violations)}`);
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), width, `nothing scrolls sideways at ${width} px`);
  }
  await page.setViewportSize({ width: 1280, height: 900 });
  const inUse = await page.inputValue('#table');
  await page.click('#adopt-table');
  assert.equal(await page.evaluate(() => document.getElementById('adopt').open), true);
  assert.deepEqual(await page.$$eval('#adopt-tables pre', (p) => p.map((x) => x.textContent)), [inUse.trimEnd(), tableText(expected.table).trimEnd()]);
  const violations = await axeViolations(axe);
  assert.equal(violations.length, 0, `axe with the adoption's question open:\n${describeViolations(violations)}`);
  await page.click('#adopt-no');
  assert.equal(await page.inputValue('#table'), inUse, 'kept when the maker says no');
  await page.click('#adopt-table');
  await page.click('#adopt-yes');
  // The table changes once the adoption is kept in the record.
  assert.equal(await tableOnceChanged(page, inUse), tableText(expected.table));
  await page.click('#undo-adopt');
  assert.equal(await tableOnceChanged(page, tableText(expected.table)), inUse, 'Undo brings the table back');
  const adopted = (await stored(page)).adopted;
  assert.deepEqual(adopted.map((a) => [a.table, a.replaced]).sort(), [[tableText(expected.table), inUse], [inUse, tableText(expected.table)]].sort(), 'the adoption and its undoing, each kept');

  // One run of these mistyped by 12 cents at fa#1: named, and left out on request.
  await page.click('#delete-runs');
  await page.click('#confirm-yes');
  await give(page, '#import-runs', runsToCsv(madeUp(TWELVE, { truth: AWAY, shift: (i, j) => (i === 4 && j === 1 ? 12 : 0) })), 'outlier.csv');
  await page.waitForSelector('#estimate .outlier');
  assert.match(await page.textContent('#estimate .outlier'), /^Bocal 5 \(.*\) stands .* standard deviations beyond the other runs \(most at fa#1\)/);
  await page.click('#estimate button.leave-out');
  await page.waitForFunction(() => !document.querySelector('#estimate .outlier'));
  assert.match(await page.textContent('#estimate-runs'), /^Learned from 11 runs of the bassoon; 1 left out/);
  assert.equal(await page.textContent('#runs tbody tr:nth-child(5) td:nth-child(10)'), 'left out');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a bocal made from an earlier proposal: what that proposal predicted stands beside what was measured', { skip }, async () => {
  const { page, errors } = await openPage();
  await finishRun(page, { bocal: '1' });
  const { proposed, predicted } = (await stored(page)).runs[0];
  // The proposed bocal built to the hundredth of a millimetre, then measured.
  const to = (v, step) => String(Math.round(Number(v) / step) * step);
  await finishRun(page, { d0: to(proposed.d0, 0.01), dL: to(proposed.dL, 0.01), l: to(proposed.l, 0.01), bocal: '1b' });
  const rms = await page.textContent('#runs tbody tr:nth-child(2) td:nth-child(11)');
  assert.match(rms, /^\d+\.\d cents$/);
  assert.equal(await page.textContent('#runs tbody tr:nth-child(1) td:nth-child(11)'), '');
  await page.check('#runs tbody tr:nth-child(2) input');
  await page.click('#show-runs');
  const rows = await page.$$eval('.shown-run .proposal-check tbody tr', (r) => r.map((x) => [...x.cells].map((c) => c.textContent)));
  assert.equal(rows.length, 6);
  assert.deepEqual(rows.map((r) => Number(r[1])), predicted.map((p) => Number(Number(p).toPrecision(7))));
  // Measured again with the same answers: the differences are measured less predicted.
  rows.forEach((r) => assert.equal(Number(r[3]).toFixed(2), (Number(r[2]) - Number(r[1])).toFixed(2)));
  // The trend chart with what was predicted: hollow marks for the second run.
  assert.equal(await page.$$eval('#trend path.predicted-mark', (m) => m.length), 0);
  await page.check('#trend-predicted');
  assert.deepEqual(await page.$$eval('#trend path.predicted-mark', (m) => m.map((e) => Number(e.dataset.value))), predicted.map(Number));
  assert.equal(await page.$$eval('#trend tr.predicted', (r) => r.length), 1);
  assert.deepEqual(errors, []);
  await page.close();
});

test('with 45 runs the list is paged, opening at the latest, and filtered by instrument and bocal', { skip }, async () => {
  const { page, errors } = await openPage();
  const many = Array.from({ length: 45 }, (_, i) => [2.7 + (i % 9) * 0.02, 8.4 + (i % 5) * 0.05, 118 + (i % 7) * 0.5]);
  const runs = [...madeUp(many.slice(0, 30), { instrument: 'bassoon' }), ...madeUp(many.slice(30), { instrument: 'cor anglais', seed: 8 })]
    .map((r, i) => ({ ...r, date: new Date(Date.UTC(2026, 0, 1, 0, i)).toISOString() }));
  await give(page, '#import-runs', runsToCsv(runs), 'many.csv');
  await page.waitForFunction(() => document.getElementById('runs-page').textContent === 'Page 3 of 3');
  assert.equal((await listed(page)).length, 5, 'the latest page');
  await page.click('#runs-previous');
  assert.equal((await listed(page)).length, 20);
  await drawn(page);
  assert.equal(await page.$$eval('#trend-title, #trend caption', (e) => e.map((x) => x.textContent).join(' | ')), 'Deviations over the runs | Measured deviations of the last 30 of 45 runs, in cents');
  await page.selectOption('#filter-instrument', 'cor anglais');
  await drawn(page);
  assert.equal(await page.textContent('#runs-caption'), '15 runs of the 45 kept, oldest first');
  assert.equal(await page.isHidden('#runs-pager'), true);
  assert.match(await page.textContent('#estimate-runs'), /^Learned from 15 runs of the cor anglais; 30 of other instruments not used/);
  await page.selectOption('#filter-bocal', '3');
  assert.deepEqual((await listed(page)).map((r) => r.bocal), ['3']);
  assert.equal(await page.textContent('#delete-runs'), 'Delete the 1 run listed');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a run typed in the console with a decimal comma is kept marked, and left out of the learned table until put back', { skip }, async () => {
  const { page, errors } = await openPage();
  // 4,25 as the small-end diameter: the program reads 4, then the 25 is
  // left over on the line.
  await page.evaluate((lines) => window.bocalTerminal.paste(lines.map((l) => `${l}\r`).join('')), [WORKED_ANSWERS[0], '4,25', WORKED_ANSWERS[2], WORKED_ANSWERS[3], '']);
  await page.waitForFunction(() => document.querySelectorAll('#runs tbody tr').length === 1);
  assert.equal(await page.textContent('#runs tbody tr td:nth-child(10)'), 'left out, decimal comma');
  const [run] = (await stored(page)).runs;
  assert.deepEqual([run.flags.decimalComma, run.fit, run.dimensions.d0], [true, 'auto', '4']);
  await page.click('#runs tbody tr:nth-child(1) button.edit-run');
  await page.selectOption('#edit-fit', 'in');
  await page.click('#edit-yes');
  await page.waitForFunction(() => document.querySelector('#runs tbody tr td:nth-child(10)').textContent === 'in, decimal comma');
  await drawn(page);
  assert.match(await page.textContent('#estimate-runs'), /^Learned from 1 run with no instrument named\.$/);
  assert.deepEqual(errors, []);
  await page.close();
});

// The panel speaks the page's language only once the page gives it to
// setUpRuns: until the first script passes `language` there, the panel is
// in English whatever the maker chose, and the French test waits.
const runsCall = /setUpRuns\(document, \{([^}]*)\}/.exec(readFileSync(join(dirname(fileURLToPath(import.meta.url)), '../src/main.js'), 'utf8'));
const frenchSkip = skip || (runsCall && /\blanguage\b/.test(runsCall[1]) ? false
  : 'main.js does not yet pass the page\'s language to setUpRuns (its options need language: the page\'s, \'en\' or \'fr\')');

test('in French, kept from an earlier visit: the panel\'s words, its numbers with a decimal comma, a temperature typed with a comma or a point, a file refused in French', { skip: frenchSkip }, async () => {
  const { page, errors } = await openPage({ language: 'fr' });
  assert.equal(await page.getAttribute('#history', 'data-language'), 'fr', 'setUpRuns was given the kept language');
  const text = (selector) => page.textContent(selector);
  assert.equal(await text('#history-title'), 'Bocaux essayés');
  assert.equal(await text('label[for=run-temperature]'), 'Température de la pièce (°C)');
  assert.equal(await text('#save-workbook'), 'Enregistrer le classeur');
  assert.equal(await text('#import-runs >> xpath=..'), 'Importer un fichier CSV');
  assert.deepEqual(await page.$$eval('#edit-fit option', (o) => o.map((x) => x.textContent)), ['oui, sauf s’il est marqué', 'oui', 'non, écarté']);
  assert.equal(await page.getAttribute('#run-note', 'placeholder'), 'alésé');

  await page.fill('#run-temperature', '21,5');
  await finishRun(page, { note: 'premier' });
  await says(page, /^Essai 1 gardé \(\d{4}-\d\d-\d\d \d\d:\d\d\)\.$/);
  assert.deepEqual(await listed(page), [{ bocal: '', note: 'premier', d0: WORKED_ANSWERS[1].replace('.', ',') }]);
  assert.equal(await text('#runs-caption'), '1 essai gardé, du plus ancien au plus récent');
  assert.equal(await text('#runs tbody tr:nth-child(1) td:nth-child(10)'), 'pris');
  assert.equal(await text('#workbook-status'), '1 modification des essais pas encore dans un classeur enregistré (aucun enregistré pour l’instant).');
  assert.equal((await stored(page)).runs[0].conditions.temperature, '21.5', 'kept as a number, whatever the separator');

  // The dialog shows the temperature as a French maker types it, and takes
  // a point as well.
  await page.click('#runs tbody tr:nth-child(1) button.edit-run');
  assert.match(await text('#edit-run-title'), /^Modifier essai 1 \(/);
  assert.equal(await page.inputValue('#edit-temperature'), '21,5');
  await page.fill('#edit-temperature', '19.5');
  await page.click('#edit-yes');
  await says(page, /^Essai 1 modifié\.$/);
  assert.equal((await stored(page)).runs[0].conditions.temperature, '19.5');

  await page.check('#runs tbody tr:nth-child(1) input');
  await page.click('#show-runs');
  await says(page, /^Un essai affiché sous la liste\.$/);
  assert.match(await text('.shown-run h3'), /^Essai 1, .*: premier$/);
  assert.deepEqual(await page.$$eval('.shown-run svg text.legend', (t) => t.map((x) => x.textContent)), ['mesuré', 'prévu']);
  assert.match(await text('.shown-run caption'), /^essai 1 : écarts \(cents\) et dimensions \(mm\)$/);
  assert.ok((await page.$$eval('.shown-run td', (t) => t.map((x) => x.textContent))).some((t) => /^-?\d+,\d+$/.test(t)), 'a value with a decimal comma');
  await drawn(page);
  assert.match(await page.getAttribute('#trend svg', 'aria-label'), /^Graphique de l’écart mesuré de chaque note en cents sur 1 essai gardé/);
  assert.match(await text('#estimate-runs'), /^Apprise de 1 essai sans instrument nommé\.$/);

  await give(page, '#import-runs', '', 'vide.csv');
  await says(page, /^vide\.csv n’a pas été importé : ligne 1 : le fichier est vide ; la ligne d’en-tête manque$/);
  assert.equal(await text('#delete-runs'), 'Supprimer tous les essais');
  // A run typed by hand shows no takes; one measured with the tuner,
  // imported, shows each note's takes, mean and spread in French.
  assert.equal(await page.locator('.shown-run .run-takes').count(), 0);
  const measured = madeRun({ measurement: measurement() }, counter('measured'));
  await give(page, '#import-runs', runsToCsv([measured], 'fr'), 'mesuré.csv');
  await says(page, /^mesuré\.csv : 1 essai ajouté\.$/);
  await page.uncheck('#runs tbody tr:nth-child(1) input');
  await page.check(`#runs tbody input[data-id="${measured.id}"]`);
  await page.click('#show-runs');
  assert.equal(await text('.shown-run .run-takes caption'), 'bocal 2 : les prises de l’accordeur, 3 par note, en cents (basson)');
  assert.deepEqual(await page.$$eval('.shown-run .run-takes thead th', (h) => h.map((x) => x.textContent)), ['note', 'prises (cents)', 'moyenne (cents)', 'dispersion (cents)']);
  assert.deepEqual((await page.$$eval('.shown-run .run-takes tbody tr', (r) => r.map((x) => [...x.cells].map((c) => c.textContent)))).slice(0, 2), [
    ['re1', '10,2 · 11,1 · 12,6', '11,3', '2,4'],
    ['fa#1', '\u22127,4 · \u22127,1 · \u22127,9', '\u22127,5', '0,8'],
  ]);

  const axe = { name: 'Chromium', evaluate: (fn, ...args) => page.evaluate(`(${fn}).apply(null, ${JSON.stringify(args)})`) };
  for (const width of [1280, 390]) {
    await page.setViewportSize({ width, height: 844 });
    const violations = await axeViolations(axe);
    assert.equal(violations.length, 0, `axe in French at ${width} px:\n${describeViolations(violations)}`);
  }
  assert.deepEqual(errors, []);
  // The browser's storage is shared with the other tests: the choice goes.
  await page.evaluate(() => localStorage.removeItem('bocal.language'));
  await page.close();
});
