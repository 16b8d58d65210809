// What only Chromium's driver shows of the built page, through playwright:
// the requests it makes (none beyond itself), its downloads ("Save the
// session", the table editor's), a table kept between visits, and when its
// first prompt shows. The dialogue itself is tested in every browser by
// dialogue.test.mjs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { keepTableBeforeLoad, launchBrowser } from './browser.mjs';
import { serveFolder } from './static-server.mjs';
import { ROOT, SITE, WASM, WEB_DIR, WORKED_ANSWERS, WORKED_GOLDEN, WORKED_TABLE } from './paths.mjs';
import { workedExampleScreen } from './screens.mjs';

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
// must need nothing beyond its own document. table: the table the page finds
// kept on its first load; init: a function run before the page's script.
async function openPage(origin, { table, init } = {}) {
  const page = await browser.context.newPage();
  if (init) await page.addInitScript(init);
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  if (table !== undefined) {
    await keepTableBeforeLoad(page, table);
  }
  await page.goto(origins[origin]);
  await page.waitForSelector('body[data-ready]');
  return { page, requests, errors };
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

// The worked example pasted (the keys are typed in dialogue.test.mjs): the
// page asks for nothing beyond itself, served or opened as a file, throws no
// error, and "Save the session" downloads the screen, CR LF line ends.
for (const origin of ['served', 'file']) {
  test(`the worked example (${origin}): no request beyond the page, and "Save the session" downloads the screen`, async () => {
    const { page, requests, errors } = await openPage(origin, { table: WORKED_TABLE });
    await page.evaluate((answers) => window.bocalTerminal.paste(`${answers.join('\n')}\n\n`), WORKED_ANSWERS);
    assert.equal(await finishedStatus(page), '0');
    await settle(page);
    assert.equal(await savedSession(page), workedExampleScreen());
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

// The page's screen for an empty table equals what the program writes on
// standard error under the node launcher with the same empty file.
test('an empty table gives the program\'s own end-of-file report; the table is kept between visits and restored', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'bocal-web-empty-'));
  let expected;
  try {
    writeFileSync(join(dir, 'quenvartis.dat'), '');
    let stderr = '';
    try {
      execFileSync(process.execPath, [join(ROOT, 'web', 'tools', 'bocal-node.mjs'), WASM], { cwd: dir, input: '', stdio: ['pipe', 'pipe', 'pipe'] });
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
  await page.evaluate(() => window.bocalTerminal.focus());
  await page.keyboard.press('Enter');
  await settle(page);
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

// The first frame is the console's: when the first prompt is on screen the
// terminal holds it and the introduction and the run bar are neither shown
// nor laid out yet; showing them afterwards moves the terminal by nothing.
test('the first prompt is on screen before the rest of the page, and the rest moves nothing', async () => {
  const { page } = await openPage('served', {
    table: WORKED_TABLE,
    init: () => {
      const mark = performance.mark.bind(performance);
      performance.mark = (name, ...rest) => {
        if (name === 'bocal-first-prompt') {
          const box = document.getElementById('terminal').getBoundingClientRect();
          window.atFirstPrompt = {
            box: [box.x, box.y, box.width, box.height],
            // Not built yet, or built and hidden.
            introShown: document.getElementById('intro')?.hidden === false,
            runBarShown: !document.getElementById('run-bar').hidden,
            firstLine: window.bocalTerminal.buffer.active.getLine(0).translateToString(true),
          };
        }
        return mark(name, ...rest);
      };
    },
  });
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

// The first screen shown before the program has run (console/first-screen.js):
// the build's for the example table, the last visit's for another table,
// each the program's own, shown before the module is compiled; one kept
// that is not the program's own is drawn again from what the program wrote.
test('the first screen known before the program runs: shown before the module is compiled, and only if it is the program\'s own', async () => {
  // When the page first compiles the module, in either of its two ways.
  const init = () => {
    const noted = () => { window.bocalCompiledAt ??= performance.now(); };
    WebAssembly.Module = new Proxy(WebAssembly.Module, {
      construct: (target, args) => {
        noted();
        return Reflect.construct(target, args);
      },
    });
    const compile = WebAssembly.compile;
    WebAssembly.compile = (...args) => {
      noted();
      return compile(...args);
    };
  };
  const promptAt = (page) => page.evaluate(() => performance.getEntriesByName('bocal-first-prompt')[0].startTime);
  const early = async (page) => (await promptAt(page)) < (await page.evaluate(() => window.bocalCompiledAt));
  const screen = async (page) => (await savedSession(page)).split('\r\n');
  const prompt = WORKED_GOLDEN.split('\r\n').slice(0, 3);

  const { page } = await openPage('served', { table: WORKED_TABLE, init });
  assert.equal(await early(page), true, 'the build\'s screen for the example table');
  assert.deepEqual((await screen(page)).slice(0, 3), prompt);

  const other = WORKED_TABLE.replace('48.5', '48.25');
  await page.fill('#table', other);
  await page.reload();
  await page.waitForSelector('body[data-ready]');
  assert.equal(await early(page), false, 'a table not seen before: the program runs first');
  await page.reload();
  await page.waitForSelector('body[data-ready]');
  assert.equal(await early(page), true, 'the screen kept by the last visit');
  assert.deepEqual((await screen(page)).slice(0, 3), prompt);

  // A kept screen that the program does not write.
  await page.evaluate(() => {
    const kept = JSON.parse(localStorage.getItem('bocal.first-screen'));
    kept.output = [[1, btoa('not the program\'s screen\r\n')]];
    localStorage.setItem('bocal.first-screen', JSON.stringify(kept));
  });
  await page.reload();
  await page.waitForSelector('body[data-ready]');
  assert.equal(await early(page), true);
  const shown = await screen(page);
  assert.deepEqual(shown.slice(0, 3), prompt, 'drawn again from the program\'s output');
  assert.ok(!shown.join('\n').includes('not the program'), shown.join('\n'));
  assert.equal(await page.locator('#status').getAttribute('data-status'), 'running');
  assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem('bocal.first-screen'))).output[0][0], 1);
  assert.ok(!(await page.evaluate(() => localStorage.getItem('bocal.first-screen'))).includes(Buffer.from('not the program').toString('base64').slice(0, 12)), 'the false screen replaced');
  await page.close();
});
