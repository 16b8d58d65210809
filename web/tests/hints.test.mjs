// Why nothing is taken, said on the page while the microphone listens, in
// Chromium with a WAV file as its microphone: a room whose noise drowns the
// note, a note held too briefly, and a microphone that gives no sound at all
// (exact zeros, as a muted one does). Each file plays in a loop.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromiumMissing, fakeMicrophone, launchBrowser } from './browser.mjs';
import { reedTone, writeWav } from './tones.mjs';
import { SITE } from './paths.mjs';

const SAMPLE_RATE = 48000;
const PAGE = pathToFileURL(join(SITE, 'index.html')).href;
const skip = chromiumMissing();

let work;
before(() => {
  if (!skip) work = mkdtempSync(join(tmpdir(), 'bocal-hints-'));
});
after(() => {
  if (work) rmSync(work, { recursive: true, force: true });
});

// Every hint the panel shows, in order, from a page whose microphone plays
// `samples` in a loop, until `until` of them are said (or 20 s).
async function hintsHeard(samples, until) {
  const wav = join(work, `${until}-${samples.length}.wav`);
  writeWav(wav, samples, SAMPLE_RATE);
  const browser = await launchBrowser({}, fakeMicrophone(wav));
  try {
    const page = await browser.context.newPage();
    await page.goto(PAGE);
    await page.waitForSelector('body[data-ready]');
    await page.evaluate(() => {
      window.hints = [];
      const hint = document.getElementById('capture-hint');
      new MutationObserver(() => {
        if (!hint.hidden && hint.textContent !== '' && window.hints.at(-1) !== hint.textContent) window.hints.push(hint.textContent);
      }).observe(hint, { attributes: true, childList: true, characterData: true, subtree: true });
    });
    await page.click('#listen');
    await page.waitForFunction((n) => window.hints.length >= n, until, { timeout: 20000 }).catch(() => {});
    return await page.evaluate(() => window.hints);
  } finally {
    await browser.close();
  }
}

test('a noisy room and a note held too briefly are each said', { skip }, async () => {
  // Five seconds of the room's noise (white, 25 dB under the note), then re1
  // (D4) held 1.2 s over it, and two more of noise; where the loop stands
  // when the panel starts listening decides which is said first.
  const samples = reedTone({ frequency: 440 * 2 ** (-7 / 12), sampleRate: SAMPLE_RATE, seconds: 1.2, silence: 5, snrDb: 25, seed: 3 });
  const hints = await hintsHeard(Float32Array.from([...samples, ...samples.subarray(0, 2 * SAMPLE_RATE)]), 2);
  assert.ok(hints.some((h) => /^Nothing steady is heard: the room is too noisy \(\u2212\d+ dB of noise\)\./.test(h)), hints.join(' / '));
  assert.ok(hints.includes('The note ended before it could be taken: hold it for 4 seconds.'), hints.join(' / '));
});

test('a microphone that gives no sound at all is said to', { skip }, async () => {
  const hints = await hintsHeard(new Float32Array(3 * SAMPLE_RATE), 1);
  assert.deepEqual(hints, ['The microphone gives no sound at all: check that it is not muted and that it is the input in use.']);
});
