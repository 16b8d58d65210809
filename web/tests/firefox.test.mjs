// The built page in headless Firefox, opened as a file and served by a plain
// static server: the same dialogue as in Chromium, typed key by key through
// Firefox's own keyboard events, read back with the page's own transcript.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { FIREFOX, KEY, launchFirefox } from './firefox.mjs';
import { serveFolder } from './static-server.mjs';
import { SITE, WORKED_ANSWERS } from './paths.mjs';
import { WRONG_ANSWER_CASES, reportPredicted, workedExampleScreen, wrongAnswerTail } from './screens.mjs';
import { screenTranscript } from '../src/transcript.js';

const skip = existsSync(FIREFOX) ? false
  : `no Firefox at ${FIREFOX}: scripts/test-web installs Debian's firefox-esr where it may, BOCAL_FIREFOX names another`;
let firefox;
let server;

before(async () => {
  if (skip) return;
  firefox = await launchFirefox();
  server = await serveFolder(SITE);
  console.log(`Firefox ${firefox.version}`);
});

after(async () => {
  await firefox?.close();
  await server?.close();
});

// Functions run in the page.
const ready = () => new Promise((resolve) => {
  const poll = setInterval(() => {
    if (document.body.dataset.ready) {
      clearInterval(poll);
      resolve(true);
    }
  }, 10);
});
const settled = () => new Promise((resolve) => window.bocalTerminal.write('', () => requestAnimationFrame(() => resolve(true))));
const status = () => document.getElementById('status').dataset.status;
const chartPredicted = () => [...document.querySelectorAll('#chart [class~="predicted"][data-note]')].map((e) => e.dataset.printed);
const transcript = `() => (${screenTranscript})(window.bocalTerminal.buffer.active)`;

async function open(url) {
  await firefox.goto(url);
  await firefox.evaluate(ready);
}

async function typeLine(text, { slip = false } = {}) {
  await firefox.type(slip ? `${text}7` : text);
  if (slip) await firefox.press(KEY.Backspace);
  await firefox.press(KEY.Enter);
  await firefox.evaluate(settled);
}

test('Firefox: the worked example typed key by key, opened as a file: the console\'s screen, status 0, the chart of the report\'s values', { skip }, async () => {
  await open(pathToFileURL(join(SITE, 'index.html')).href);
  for (const [i, answer] of WORKED_ANSWERS.entries()) await typeLine(answer, { slip: i === WORKED_ANSWERS.length - 1 });
  assert.equal(await firefox.evaluate(status), 'running', 'the closing prompt waits');
  const screen = await firefox.evaluate(transcript);
  assert.equal(screen, workedExampleScreen(), `in Firefox ${firefox.version}`);
  await typeLine('');
  assert.equal(await firefox.evaluate(status), '0');
  assert.deepEqual(await firefox.evaluate(chartPredicted), reportPredicted(screen));
});

test('Firefox: "12.5mm" typed as a deviation on the served page gives the report with its position mark and status 4', { skip }, async () => {
  const c = WRONG_ANSWER_CASES[0];
  await open(server.url);
  await typeLine('12.5mm');
  const screen = await firefox.evaluate(transcript);
  assert.ok(screen.endsWith(wrongAnswerTail(c.prompt, c.line)), screen);
  await typeLine('');
  assert.equal(await firefox.evaluate(status), '4');
});
