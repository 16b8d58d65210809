// What the page makes of a run and of the table, in Chromium: a second
// Enter keeps the result, a report of values that are not numbers is named
// as giving no usable proposal, the table is checked by the program's own
// reader and can be loaded from a file, a run can be stopped, and a failure
// of the page after the first run is reported, not lost.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { keepTableBeforeLoad, launchBrowser } from './browser.mjs';
import { SITE, WORKED_ANSWERS, WORKED_TABLE } from './paths.mjs';

let browser;
let scratch;
const url = () => pathToFileURL(join(SITE, 'index.html')).href;

before(async () => {
  browser = await launchBrowser();
  scratch = mkdtempSync(join(tmpdir(), 'bocal-web-result-'));
});

after(async () => {
  await browser?.close();
  rmSync(scratch, { recursive: true, force: true });
});

async function openPage({ table = WORKED_TABLE, init } = {}) {
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await keepTableBeforeLoad(page, table);
  if (init) await page.addInitScript(init);
  await page.goto(url());
  await page.waitForSelector('body[data-ready]');
  page.errors = errors;
  return page;
}

const idle = (page) => page.evaluate(() => window.bocalIdle());

async function typeLines(page, lines) {
  for (const line of lines) {
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
    await idle(page);
  }
}

const shownResult = (page) => page.evaluate(() => ({
  status: document.getElementById('status').dataset.status,
  result: !document.getElementById('result').hidden,
  dimensions: [...document.querySelectorAll('#dimensions td')].map((e) => e.dataset.printed),
  values: [...document.querySelectorAll('#values tbody tr')].map((r) => [...r.cells].map((c) => c.textContent)),
  note: document.getElementById('result-note').hidden ? null : document.getElementById('result-note').textContent,
  screen: window.bocalTerminal.buffer.active.length,
}));

test('a second Enter, or key repeat, at the closing prompt keeps the report, the chart and the dimensions', async () => {
  const page = await openPage();
  await typeLines(page, WORKED_ANSWERS);
  await page.keyboard.press('Enter');
  await idle(page);
  const first = await shownResult(page);
  assert.equal(first.status, '0');
  assert.equal(first.result, true);
  assert.deepEqual(first.dimensions, ['4.019', '8.440', '116.181']);
  assert.deepEqual(first.values[0], ['re1', '-4', '-3.7']);
  const transcript = await page.evaluate(() => window.bocalTerminal.buffer.active.getLine(0).translateToString(true));
  for (let i = 0; i < 5; i++) await page.keyboard.press('Enter');
  await page.keyboard.down('Enter');
  await page.keyboard.up('Enter');
  await idle(page);
  assert.deepEqual(await shownResult(page), first, 'nothing changed');
  assert.equal(await page.evaluate(() => window.bocalTerminal.buffer.active.getLine(0).translateToString(true)), transcript);
  assert.equal(await page.locator('#new-run').isVisible(), true, 'a new run is the button\'s, when asked for');
  assert.notEqual(await page.evaluate(() => document.activeElement.id), 'new-run');
  assert.deepEqual(page.errors, []);
  await page.close();
});

// Tables that make the report's values not numbers, and a deviation typed
// as nan: a normal end that the page names as giving no usable proposal.
const NO_PROPOSAL = [
  { name: 'an all-zero table', table: '0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n', answers: WORKED_ANSWERS, why: /singular/ },
  { name: 'two equal rows', table: '1 2 3 4 5 6\n1 2 3 4 5 6\n1 1 1 1 1 1\n', answers: WORKED_ANSWERS, why: /singular/ },
  { name: 'nan typed as a deviation', table: WORKED_TABLE, answers: ['nan 11 6.3 -6.9 -1.4 8.6', ...WORKED_ANSWERS.slice(1)], why: /deviation read was not a finite number/ },
];
for (const c of NO_PROPOSAL) {
  test(`${c.name}: exit status 0, and the result says it gives no usable proposal`, async () => {
    const page = await openPage({ table: c.table });
    await typeLines(page, [...c.answers, '']);
    const shown = await shownResult(page);
    assert.equal(shown.status, '0');
    assert.match(await page.locator('#status').textContent(), /Exit status 0: normal end\. The report gives no usable proposal/);
    assert.match(shown.note, /no usable proposal/);
    assert.match(shown.note, c.why);
    await page.close();
  });
}

test('decimal commas typed in the console: the values the program read are shown, with a warning', async () => {
  const page = await openPage();
  await typeLines(page, ['-4 11 6,3 -6,9 -1,4 8,6', '4,25', '9.5', '120', '']);
  const shown = await shownResult(page);
  assert.equal(shown.status, '0');
  assert.deepEqual(shown.values.map((row) => row[1]), ['-4', '11', '6', '3', '-6', '9']);
  assert.match(shown.note, /comma between digits.*not as a decimal point/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the table is checked by the program\'s own reader, naming the row and the value, and loaded from a file or a drop', async () => {
  const page = await openPage();
  const check = () => page.locator('#table-check').textContent();
  assert.match(await check(), /reads as three rows of six numbers/);
  const cases = [
    ['48.5 44.25 39.75 52 45.5 41.25\n6.25 8.5 11,75x 5.5 7.75 10.25\n-4.75 -4.5 -4.25 -5.5 -5 -4.5\n', /row 2 \(large-end diameter\) cannot be read: "75x" is not a number.*comma stands between digits/],
    ['48.5 44.25 39.75 52 45.5 41.25\n6.25 8.5 11.75 5.5 7.75 10.25\n', /row 3 \(length\) cannot be read: the file ends before/],
    ['1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18\n', /row 2 \(large-end diameter\) cannot be read: the file ends/],
    ['1 2 3\n4 5 6\n7 8 9 10 11 12\n13 14 15 16 17 18\n', /reads as three rows of six numbers\. This run keeps the table it started with/],
    ['48.5 44.25 39.75 52 45.5 41.25\n6.25 8,5 11.75 5.5 7.75 10.25\n-4.75 -4.5 -4.25 -5.5 -5 -4.5\n', /reads as three rows of six numbers\. A comma stands between digits/],
  ];
  for (const [text, expected] of cases) {
    await page.fill('#table', text);
    await page.waitForFunction((pattern) => new RegExp(pattern).test(document.getElementById('table-check').textContent), expected.source);
  }
  // During a run an edit says when it takes effect.
  assert.match(await check(), /takes effect at the next run/);

  const file = join(scratch, 'other.dat');
  writeFileSync(file, '1 1 1 1 1 1\n2 2 2 2 2 2\n3 3 3 3 3 3\n');
  await page.setInputFiles('#table-file', file);
  await page.waitForFunction(() => document.getElementById('table').value.startsWith('1 1 1'));
  assert.match(await check(), /reads as three rows/);
  // A file dropped on the editor.
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.items.add(new File(['9 9 9 9 9 9\n8 8 8 8 8 8\nx\n'], 'dropped.dat', { type: 'text/plain' }));
    document.getElementById('table-editor').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  });
  await page.waitForFunction(() => document.getElementById('table').value.startsWith('9 9 9'));
  await page.waitForFunction(() => /row 3 \(length\) cannot be read: "x" is not a number/.test(document.getElementById('table-check').textContent));
  assert.equal(await page.evaluate(() => localStorage.getItem('bocal.quenvartis.dat')), '9 9 9 9 9 9\n8 8 8 8 8 8\nx\n', 'kept between visits');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a run is stopped by its button, and a new one starts only when asked', async () => {
  const page = await openPage();
  await page.keyboard.type('1 2');
  await page.click('#stop-run');
  await idle(page);
  assert.equal(await page.locator('#status').getAttribute('data-status'), 'stopped');
  assert.deepEqual(await page.evaluate(() => window.bocalSent()), []);
  await page.keyboard.press('Enter');
  await idle(page);
  assert.deepEqual(await page.evaluate(() => window.bocalSent()), [], 'keys after the stop reach nothing');
  await page.click('#new-run');
  await idle(page);
  assert.equal(await page.locator('#status').getAttribute('data-status'), 'running');
  assert.equal(await page.locator('#stop-run').isVisible(), true);
  await page.close();
});

test('before the first prompt the run bar takes no room; after the end the cursor is hidden; a failure in a later run is reported', async () => {
  const page = await openPage({
    init: () => {
      const mark = performance.mark.bind(performance);
      performance.mark = (name, ...rest) => {
        if (name === 'bocal-first-prompt') window.runBarAtFirstPrompt = getComputedStyle(document.getElementById('run-bar')).display;
        return mark(name, ...rest);
      };
    },
  });
  assert.equal(await page.evaluate(() => window.runBarAtFirstPrompt), 'none');
  await typeLines(page, [...WORKED_ANSWERS, '']);
  // eslint-disable-next-line no-underscore-dangle
  assert.equal(await page.evaluate(() => window.bocalTerminal._core.coreService.isCursorHidden), true);
  // The next run's program cannot be instantiated: the status says so.
  await page.evaluate(() => {
    WebAssembly.Instance = function Broken() { throw new Error('no memory for the program'); };
  });
  await page.click('#new-run');
  await page.waitForFunction(() => document.getElementById('status').dataset.status === 'failed');
  assert.match(await page.locator('#status').textContent(), /could not run the program: no memory for the program/);
  assert.equal(await page.locator('#stop-run').isVisible(), false);
  assert.deepEqual(page.errors, [], 'no unhandled rejection');
  await page.close();
});
