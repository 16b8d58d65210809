// The built page in headless Chromium, served by a plain static server and
// opened as a file: the dialogue typed key by key into the terminal, what
// the screen shows (read back through "Save the session"), the exit status,
// the chart and the table editor.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser } from './browser.mjs';
import { serveFolder } from './static-server.mjs';
import { ROOT, SITE, WASM, WEB_DIR, WORKED_ANSWERS, WORKED_GOLDEN, WORKED_TABLE } from './paths.mjs';
import { WRONG_ANSWER_CASES, reportPredicted, workedExampleScreen, wrongAnswerTail } from './screens.mjs';

let browser;
let server;
const origins = {};

before(async () => {
  browser = await launchBrowser();
  server = await serveFolder(SITE);
  origins.served = server.url;
  origins.file = pathToFileURL(join(SITE, 'index.html')).href;
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// A fresh page at one of the origins, with every request recorded: the page
// must need nothing beyond its own document.
async function openPage(origin, { table } = {}) {
  const page = await browser.context.newPage();
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  if (table !== undefined) {
    await page.addInitScript((text) => {
      if (!sessionStorage.getItem('bocal-test-table-set')) {
        localStorage.setItem('bocal.quenvartis.dat', text);
        sessionStorage.setItem('bocal-test-table-set', '1');
      }
    }, table);
  }
  await page.goto(origins[origin]);
  await page.waitForSelector('body[data-ready]');
  return { page, requests, errors };
}

// Types a line key by key, then Enter, and waits until the program's answer
// to it is on screen (the page has run the program again).
async function typeLine(page, text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await settle(page);
}

async function settle(page) {
  await page.evaluate(() => new Promise((resolve) => {
    window.bocalTerminal.write('', () => requestAnimationFrame(resolve));
  }));
}

async function savedSession(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-session')]);
  assert.equal(download.suggestedFilename(), 'bocal-session.txt');
  return readFileSync(await download.path(), 'latin1');
}

async function finishedStatus(page) {
  await page.waitForSelector('#status:not([data-status="running"])');
  return page.locator('#status').getAttribute('data-status');
}

for (const origin of ['served', 'file']) {
  test(`the worked example typed line by line (${origin}): the console's screen, status 0, the chart of the report's values`, async () => {
    const { page, requests, errors } = await openPage(origin, { table: WORKED_TABLE });
    // The last answer is typed with a slip taken back by Backspace.
    for (const [i, answer] of WORKED_ANSWERS.entries()) {
      if (i === WORKED_ANSWERS.length - 1) {
        await page.keyboard.type(`${answer}7`);
        await page.keyboard.press('Backspace');
        await page.keyboard.press('Enter');
        await settle(page);
      } else {
        await typeLine(page, answer);
      }
    }
    assert.equal(await page.locator('#status').getAttribute('data-status'), 'running', 'the closing prompt waits');
    await typeLine(page, '');
    assert.equal(await finishedStatus(page), '0');
    assert.match(await page.locator('#status').textContent(), /Exit status 0: normal end/);

    // The golden output's bytes, line for line, with the echoed answers
    // inserted: nothing else on the screen.
    const screen = await savedSession(page);
    assert.equal(screen, workedExampleScreen());
    const chartPredicted = await page.locator('#chart [class~="predicted"][data-note]').evaluateAll((els) => els.map((e) => e.dataset.printed));
    assert.deepEqual(chartPredicted, reportPredicted(screen));
    const chartNotes = await page.locator('#chart [class~="predicted"][data-note]').evaluateAll((els) => els.map((e) => e.dataset.note));
    assert.deepEqual(chartNotes, ['re1', 'fa#1', 'la1', 're2', 'fa#2', 'la2']);
    const measured = await page.locator('#chart rect.measured[data-note]').evaluateAll((els) => els.map((e) => Number(e.dataset.printed)));
    assert.deepEqual(measured, WORKED_ANSWERS[0].split(' ').map(Number));
    const dimensions = await page.locator('#dimensions td').evaluateAll((els) => els.map((e) => e.dataset.printed));
    const optimal = screen.split('\r\n').slice(screen.split('\r\n').findIndex((l) => l.startsWith('Voila les dimensions')) + 1, -1);
    const printed = optimal.slice(0, 3).map((l) => l.slice(25).trim());
    assert.deepEqual(dimensions, printed);

    if (origin === 'served') {
      mkdirSync(WEB_DIR, { recursive: true });
      await page.screenshot({ path: join(WEB_DIR, 'screenshot.png'), fullPage: true });
      assert.deepEqual(requests, [origins.served], 'the page asks for nothing beyond itself');
    } else {
      assert.ok(requests.every((u) => u.startsWith('file:')), `no network request: ${requests.join(' ')}`);
    }
    assert.deepEqual(errors, []);
    await page.close();
  });
}

for (const c of WRONG_ANSWER_CASES) {
  test(`"12.5mm" typed ${c.name} gives the report with its position mark and status 4`, async () => {
    const { page } = await openPage('served', { table: WORKED_TABLE });
    for (const answer of c.before) await typeLine(page, answer);
    await typeLine(page, '12.5mm');
    const screen = await savedSession(page);
    assert.ok(screen.endsWith(wrongAnswerTail(c.prompt, c.line)), screen);
    await typeLine(page, '');
    assert.equal(await finishedStatus(page), '4');
    assert.equal(await page.locator('#result').isHidden(), true, 'no chart after a failed run');
    await page.close();
  });
}

// The page's screen for an empty table equals what the program writes on
// standard error under the node launcher with the same empty file.
test('an empty table gives the program\'s own end-of-file report; the table is kept between visits and restored', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'bocal-web-empty-'));
  let expected;
  try {
    writeFileSync(join(dir, 'quenvartis.dat'), '');
    let stderr = '';
    try {
      execFileSync(process.execPath, [join(ROOT, 'web', 'bocal-node.mjs'), WASM], { cwd: dir, input: '', stdio: ['pipe', 'pipe', 'pipe'] });
    } catch (e) {
      assert.equal(e.status, 12);
      stderr = e.stderr.toString('latin1');
    }
    expected = stderr.replace(/\n/g, '\r\n');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  assert.match(expected, /\(unit= 7\)\.\r\n Error occurs at or near line 28 of _MAIN__   \r\n/);

  const { page } = await openPage('served', { table: WORKED_TABLE });
  await page.fill('#table', '');
  await page.reload();
  await page.waitForSelector('body[data-ready]');
  assert.equal(await page.inputValue('#table'), '', 'the edited table is kept in local storage');
  assert.equal(await savedSession(page), expected);
  await typeLine(page, '');
  assert.equal(await finishedStatus(page), '12');

  await page.click('#restore-table');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-table')]);
  assert.equal(download.suggestedFilename(), 'quenvartis.dat');
  assert.equal(readFileSync(await download.path(), 'utf8'), readFileSync(join(ROOT, 'examples', 'quenvartis.dat'), 'utf8'));
  await page.click('#new-run');
  await settle(page);
  assert.match(await savedSession(page), /^donner les ecarts/);
  await page.close();
});

// The end of input typed at the first question, as on each console: the
// report of message 21 for the keyboard, then at the closing prompt the
// other way of ending the input, which is not reported again.
const END_OF_INPUT_KEYS = [
  { name: 'Ctrl-D', first: ['Control+D'], second: ['Control+Z', 'Enter'] },
  { name: 'Ctrl-Z then Enter', first: ['Control+Z', 'Enter'], second: ['Control+D'] },
];
for (const c of END_OF_INPUT_KEYS) {
  test(`${c.name} at a question ends the input: message 21 for the keyboard, status 12`, async () => {
    const { page } = await openPage('served', { table: WORKED_TABLE });
    for (const key of c.first) await page.keyboard.press(key);
    await settle(page);
    const screen = await savedSession(page);
    assert.match(screen, /\(unit= 5\)\.\r\n Error occurs at or near line 38 of _MAIN__   \r\nProgram Completed\r\nPress Enter to Continue\.\r\n$/);
    for (const key of c.second) await page.keyboard.press(key);
    await settle(page);
    assert.equal(await finishedStatus(page), '12');
    await page.close();
  });
}

// Ctrl-C ends the run at once, as the console's interrupt does: no report,
// no closing prompt. A paste of every answer at once (and an Enter too
// many) runs to the end.
test('Ctrl-C interrupts the run; a pasted dialogue runs as typed', async () => {
  const { page } = await openPage('served', { table: WORKED_TABLE });
  await page.keyboard.type('1 2');
  await page.keyboard.press('Control+C');
  await settle(page);
  assert.equal(await finishedStatus(page), 'interrupted');
  const screen = await savedSession(page);
  assert.ok(screen.endsWith('avec le bocal initial 1 2^C\r\n'), screen);

  await page.click('#new-run');
  await settle(page);
  await page.evaluate((answers) => window.bocalTerminal.paste(`${answers.join('\n')}\n\n\n`), WORKED_ANSWERS);
  assert.equal(await finishedStatus(page), '0');
  await settle(page);
  // As on a console, lines typed ahead are echoed at once, before the
  // questions that read them; the report follows, then the closing prompt.
  const echoed = `avec le bocal initial ${WORKED_ANSWERS.join('\r\n')}\r\n\r\n\r\n`;
  const report = WORKED_GOLDEN.slice(WORKED_GOLDEN.indexOf('B1, B2, B3'));
  const screen2 = await savedSession(page);
  assert.ok(screen2.includes(echoed), screen2);
  assert.ok(screen2.endsWith(`${report}Program Completed\r\nPress Enter to Continue.\r\n`), screen2);
  assert.equal(await page.locator('#chart [class~="predicted"][data-note]').count(), 6);
  await page.close();
});

// The first frame is the console's: when the first prompt is on screen the
// terminal holds it and the introduction and the run bar are not laid out
// yet; showing them afterwards moves the terminal by nothing.
test('the first prompt is on screen before the rest of the page, and the rest moves nothing', async () => {
  const page = await browser.context.newPage();
  await page.addInitScript(() => {
    const mark = performance.mark.bind(performance);
    performance.mark = (name, ...rest) => {
      if (name === 'bocal-first-prompt') {
        const box = document.getElementById('terminal').getBoundingClientRect();
        window.atFirstPrompt = {
          box: [box.x, box.y, box.width, box.height],
          introShown: !document.getElementById('intro').hidden,
          runBarShown: !document.getElementById('run-bar').hidden,
          firstLine: window.bocalTerminal.buffer.active.getLine(0).translateToString(true),
        };
      }
      return mark(name, ...rest);
    };
  });
  await page.goto(origins.served);
  await page.waitForSelector('body[data-ready]');
  const first = await page.evaluate(() => window.atFirstPrompt);
  assert.deepEqual(first && { introShown: first.introShown, runBarShown: first.runBarShown, firstLine: first.firstLine },
    { introShown: false, runBarShown: false, firstLine: 'donner les ecarts de justesse mesures en cents' });
  const after = await page.evaluate(() => {
    const box = document.getElementById('terminal').getBoundingClientRect();
    return [box.x, box.y, box.width, box.height];
  });
  assert.equal(await page.locator('#intro').isVisible(), true);
  assert.equal(await page.locator('#run-bar').isVisible(), true);
  assert.deepEqual(after, first.box);
  await page.close();
});
