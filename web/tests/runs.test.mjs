// The "Bocals tried" panel in the page (Chromium): runs kept across a
// reload, shown again, exported and imported back, deleted only once the
// maker confirms; a full storage said in words; and the table learned from
// runs made up from the example table, given back, adopted and checked.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromiumMissing, keepTableBeforeLoad, launchBrowser } from './browser.mjs';
import { SITE, WORKED_ANSWERS, WORKED_TABLE } from './paths.mjs';
import { BOCALS, TABLE, simulatedRuns } from './bocal-runs.mjs';
import { gaussian, seededRandom } from './tones.mjs';
import { runsToCsv } from '../src/history-csv.js';
import { axeViolations, describeViolations } from './axe.mjs';

const PAGE = pathToFileURL(join(SITE, 'index.html')).href;
const skip = chromiumMissing();
let browser;

before(async () => {
  if (!skip) browser = await launchBrowser();
});
after(async () => browser?.close());

async function openPage({ init } = {}) {
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await keepTableBeforeLoad(page, WORKED_TABLE);
  await page.addInitScript(() => {
    if (!sessionStorage.getItem('bocal-test-history-cleared')) {
      localStorage.removeItem('bocal.history');
      sessionStorage.setItem('bocal-test-history-cleared', '1');
    }
  });
  if (init) await page.addInitScript(init);
  await page.goto(PAGE);
  await page.waitForSelector('body[data-ready]');
  return { page, errors };
}

// The worked example sent from the form, with another small-end diameter,
// then the closing prompt's Enter.
async function finishRun(page, { d0 = WORKED_ANSWERS[1], note = '' } = {}) {
  if (await page.isVisible('#new-run')) await page.click('#new-run');
  const devs = WORKED_ANSWERS[0].split(' ');
  for (let i = 0; i < 6; i++) await page.fill(`#dev-${i + 1}`, devs[i]);
  await page.fill('#dim-d0', d0);
  await page.fill('#dim-dL', WORKED_ANSWERS[2]);
  await page.fill('#dim-l', WORKED_ANSWERS[3]);
  await page.fill('#run-note', note);
  await page.click('#send-answers');
  await page.waitForFunction(() => window.bocalSent().length === 4);
  await page.evaluate(() => window.bocalIdle());
  await page.evaluate(() => window.bocalTerminal.focus());
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('status').dataset.status === '0');
}

const listed = (page) => page.$$eval('#runs tbody tr', (rows) => rows.map((r) => ({ note: r.cells[2].textContent, d0: r.cells[3].textContent })));
const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('bocal.history') ?? 'null'));

async function exportRuns(page) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click('#export-runs')]);
  assert.equal(file.suggestedFilename(), 'bocal-runs.csv');
  const chunks = [];
  for await (const c of await file.createReadStream()) chunks.push(c);
  return Buffer.concat(chunks).toString('utf8');
}

const importRuns = (page, text, name = 'runs.csv') => page.setInputFiles('#import-runs', { name, mimeType: 'text/csv', buffer: Buffer.from(text) });

// Until the panel's message matches: an import reads its file first.
async function says(page, pattern) {
  try {
    await page.waitForFunction((p) => new RegExp(p).test(document.getElementById('history-message').textContent), pattern.source, { timeout: 5000 });
  } catch {
    assert.match(await page.textContent('#history-message'), pattern);
  }
}

async function deleteAll(page) {
  await page.click('#delete-runs');
  await page.click('#confirm-yes');
  await page.waitForFunction(() => document.querySelectorAll('#runs tbody tr').length === 0);
}

test('runs are kept across a reload, shown again, exported and imported back, and deleted only when confirmed', { skip }, async () => {
  const { page, errors } = await openPage();
  await finishRun(page, { note: 'bocal A' });
  await page.reload();
  await page.waitForSelector('body[data-ready]');
  assert.deepEqual(await listed(page), [{ note: 'bocal A', d0: '4.25' }]);
  await finishRun(page, { d0: '4.3', note: 'bocal B, reamed' });
  assert.deepEqual(await listed(page), [{ note: 'bocal A', d0: '4.25' }, { note: 'bocal B, reamed', d0: '4.3' }]);
  const kept = await stored(page);
  assert.equal(kept.version, 1);
  assert.deepEqual(kept.runs.map((r) => [r.dimensions.d0, r.proposed.l, r.predicted[0]]), [[4.25, 116.181, -3.7], [Math.fround(4.3), kept.runs[1].proposed.l, kept.runs[1].predicted[0]]]);
  assert.equal(await page.$$eval('#trend path.mark', (m) => m.length), 12, 'six marks a run over the runs');

  // Both shown again: each its chart of the deviations and its dimensions.
  await page.check('#runs tbody tr:nth-child(1) input');
  await page.check('#runs tbody tr:nth-child(2) input');
  await page.click('#show-runs');
  assert.deepEqual(await page.$$eval('.shown-run', (a) => a.map((e) => e.querySelectorAll('rect.measured[data-note]').length)), [6, 6]);
  assert.match(await page.textContent('.shown-run:nth-child(2) h3'), /^Run 2, .*: bocal B, reamed$/);

  // Exported, all deleted (once kept on "Keep"), imported back: the same runs.
  const csv = await exportRuns(page);
  assert.equal(csv.split('\r\n').length, 4, 'a header and two runs');
  await page.click('#delete-runs');
  assert.equal(await page.evaluate(() => document.getElementById('confirm').open), true);
  await page.click('#confirm-no');
  assert.equal((await listed(page)).length, 2, 'kept when the maker says Keep');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'delete-runs', 'the focus goes back to the button');
  await deleteAll(page);
  assert.deepEqual((await stored(page)).runs, []);
  await importRuns(page, csv);
  await page.waitForFunction(() => document.querySelectorAll('#runs tbody tr').length === 2);
  assert.deepEqual((await stored(page)).runs, kept.runs);
  assert.equal(await exportRuns(page), csv);
  await importRuns(page, csv);
  await says(page, /^Imported 0 runs from runs\.csv \(2 already kept\)\.$/);
  await importRuns(page, 'date,note\r\n', 'other.csv');
  await says(page, /^other\.csv was not imported: line 1/);

  // One deleted.
  await page.click('#runs tbody tr:nth-child(1) button');
  assert.match(await page.textContent('#confirm-text'), /^Delete run 1 \(.*, bocal A\)\?/);
  await page.click('#confirm-yes');
  await page.waitForFunction(() => document.querySelectorAll('#runs tbody tr').length === 1);
  assert.deepEqual((await stored(page)).runs, [kept.runs[1]]);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a storage that is full or refused: the run is shown and the page says it was not kept', { skip }, async () => {
  for (const [name, said] of [['QuotaExceededError', /storage for this page is full: the run history was not saved/], ['SecurityError', /does not let this page use its storage/]]) {
    const { page, errors } = await openPage({
      init: `(() => { const set = Storage.prototype.setItem;
        Storage.prototype.setItem = function (k, v) { if (k === 'bocal.history') throw new DOMException('no room', ${JSON.stringify(name)}); return set.call(this, k, v); }; })()`,
    });
    await finishRun(page, { note: 'not kept' });
    assert.equal(await page.isVisible('#result'), true);
    assert.match(await page.textContent('#history-message'), said);
    assert.deepEqual(await listed(page), [{ note: 'not kept', d0: '4.25' }], 'kept while the page is open');
    assert.deepEqual(errors, []);
    await page.close();
  }
});

// The made-up runs as the page's CSV holds them.
function runsCsv(deviate) {
  return runsToCsv(simulatedRuns(BOCALS, deviate).map((r, i) => ({
    date: `2026-12-0${i + 1}T10:00:00.000Z`,
    table: TABLE,
    ...r,
    proposed: { d0: null, dL: null, l: null },
    predicted: [null, null, null, null, null, null],
    note: `bocal ${i + 1}`,
  })));
}

const learned = (page) => page.$$eval('#estimate-table tbody tr', (rows) => rows.map((r) => [...r.cells].slice(1).map((c) => Number(c.dataset.value))));

test('the table learned from runs of the example table: given back, adopted and checked; with 0.5 cent of noise, within its bounds', { skip }, async () => {
  const { page, errors } = await openPage();
  assert.match(await page.textContent('#estimate'), /^No table yet: 0 runs kept: the fit needs at least 4/);
  await importRuns(page, runsCsv());
  await page.waitForSelector('#estimate-table');
  const exact = await learned(page);
  for (let row = 0; row < 3; row++) {
    for (let j = 0; j < 6; j++) assert.ok(Math.abs(exact[row][j] - TABLE[row][j]) <= 0.01, `row ${row + 1}, note ${j + 1}: ${exact[row][j]}`);
  }
  assert.ok(exact[3].every((r) => r < 1e-9), `residuals ${exact[3]}`);
  assert.match(await page.textContent('#estimate-table caption'), /^Cents per mm, fitted to 8 runs; condition number \d+$/);

  // Everything on screen at once for axe: the learned table, runs shown
  // again, the chart over the runs, then the confirmation open.
  await page.check('#runs tbody tr:nth-child(1) input');
  await page.click('#show-runs');
  const axe = { name: 'Chromium', evaluate: (fn, ...args) => page.evaluate(`(${fn}).apply(null, ${JSON.stringify(args)})`) };
  for (const width of [1280, 390]) {
    await page.setViewportSize({ width, height: 844 });
    const violations = await axeViolations(axe);
    assert.equal(violations.length, 0, `axe with the learned table at ${width} px:\n${describeViolations(violations)}`);
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), width, `nothing scrolls sideways at ${width} px`);
  }
  await page.click('#delete-runs');
  const violations = await axeViolations(axe);
  assert.equal(violations.length, 0, `axe with the confirmation open:\n${describeViolations(violations)}`);
  await page.click('#confirm-no');

  await page.click('#adopt-table');
  const adopted = (await page.inputValue('#table')).trim().split('\n').map((l) => l.split(' ').map(Number));
  assert.deepEqual(adopted, TABLE);
  await page.waitForFunction(() => document.getElementById('table-check').dataset.state === 'right');
  assert.equal(await page.evaluate(() => localStorage.getItem('bocal.quenvartis.dat')), await page.inputValue('#table'));

  // The bounds of four standard deviations of each fitted sensitivity for
  // these eight bocals at 0.5 cent of scatter (worked out in history.test.mjs).
  const bound = [10.55, 3.87, 0.43];
  await deleteAll(page);
  const random = seededRandom(7);
  await importRuns(page, runsCsv(() => 0.5 * gaussian(random)));
  await page.waitForSelector('#estimate-table');
  const noisy = await learned(page);
  for (let row = 0; row < 3; row++) {
    for (let j = 0; j < 6; j++) assert.ok(Math.abs(noisy[row][j] - TABLE[row][j]) <= bound[row], `row ${row + 1}, note ${j + 1}: ${noisy[row][j]}`);
  }

  // Down to three runs: no table, and why.
  for (let k = 0; k < 5; k++) {
    await page.click('#runs tbody tr:nth-child(1) button');
    await page.click('#confirm-yes');
  }
  await page.waitForFunction(() => document.querySelectorAll('#runs tbody tr').length === 3);
  assert.match(await page.textContent('#estimate'), /^No table yet: 3 runs kept: the fit needs at least 4/);
  assert.deepEqual(errors, []);
  await page.close();
});
