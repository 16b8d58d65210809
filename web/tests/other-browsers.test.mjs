// The built page in headless Firefox and in WebKit (the engine of Safari),
// opened as a file and served by a plain static server: the same dialogue
// as in Chromium, typed key by key through each browser's own keyboard
// events, read back with the page's own transcript.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { firefoxMissing, launchFirefox } from './firefox.mjs';
import { webkitMissing, launchWebKit } from './webkit.mjs';
import { KEY } from './remote-browser.mjs';
import { serveFolder } from './static-server.mjs';
import { SITE, WORKED_ANSWERS } from './paths.mjs';
import { WRONG_ANSWER_CASES, reportPredicted, workedExampleScreen, wrongAnswerTail } from './screens.mjs';
import { screenTranscript } from '../src/transcript.js';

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

const BROWSERS = [
  { name: 'Firefox', missing: firefoxMissing(), launch: launchFirefox },
  { name: 'WebKit', missing: webkitMissing(), launch: launchWebKit },
];

for (const { name, missing, launch } of BROWSERS) {
  describe(name, { skip: missing }, () => {
    let browser;
    let server;
    before(async () => {
      browser = await launch();
      server = await serveFolder(SITE);
      console.log(`${browser.name} ${browser.version}`);
    });
    after(async () => {
      await browser?.close();
      await server?.close();
    });

    const open = async (url) => {
      await browser.goto(url);
      await browser.evaluate(ready);
    };
    const typeLine = async (text, { slip = false } = {}) => {
      await browser.type(slip ? `${text}7` : text);
      if (slip) await browser.press(KEY.Backspace);
      await browser.press(KEY.Enter);
      await browser.evaluate(settled);
    };

    test('the worked example typed key by key, opened as a file: the console\'s screen, status 0, the chart of the report\'s values', async () => {
      await open(pathToFileURL(join(SITE, 'index.html')).href);
      for (const [i, answer] of WORKED_ANSWERS.entries()) await typeLine(answer, { slip: i === WORKED_ANSWERS.length - 1 });
      assert.equal(await browser.evaluate(status), 'running', 'the closing prompt waits');
      const screen = await browser.evaluate(transcript);
      assert.equal(screen, workedExampleScreen(), `in ${browser.name} ${browser.version}`);
      await typeLine('');
      assert.equal(await browser.evaluate(status), '0');
      assert.deepEqual(await browser.evaluate(chartPredicted), reportPredicted(screen));
    });

    test('"12.5mm" typed as a deviation on the served page gives the report with its position mark and status 4', async () => {
      const c = WRONG_ANSWER_CASES[0];
      await open(server.url);
      await typeLine('12.5mm');
      const screen = await browser.evaluate(transcript);
      assert.ok(screen.endsWith(wrongAnswerTail(c.prompt, c.line)), screen);
      await typeLine('');
      assert.equal(await browser.evaluate(status), '4');
    });
  });
}
