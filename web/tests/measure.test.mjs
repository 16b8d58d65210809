// The Measure panel end to end. In Chromium the microphone is a WAV file
// the test makes (a wrong note, then the six notes at known deviations, some
// with noise or vibrato, played in a loop): the panel refuses the wrong
// note, captures the six, takes one again, fills the answer form, and the
// run sent from it gives the native program's screen for the same answers,
// and is kept in the history. A bassoon's six notes rendered by fluidsynth
// are captured in order, each in its octave near its steady centre. In
// Firefox and WebKit, which have no microphone here, the panel says so and
// the page still runs the program.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromiumMissing, fakeMicrophone, keepTableBeforeLoad, launchBrowser } from './browser.mjs';
import { reedTone, writeWav } from './tones.mjs';
import { render, steadyCentre, timbresMissing } from './timbres.mjs';
import { frequencyOf } from '../src/tuner/pitch.js';
import { ROOT, SITE, WORKED_ANSWERS, WORKED_TABLE } from './paths.mjs';
import { answeredScreen } from './screens.mjs';
import { runCases } from './drivers.mjs';
import { load, openPage, status, transcript, typeLine, waitFor } from './in-page.mjs';
import { fieldText } from '../src/tuner/sequence.js';
import { screenTranscript } from '../src/console/transcript.js';

const NATIVE = resolve(process.env.BOCAL_NATIVE ?? join(ROOT, 'build', 'ci', 'app', 'bocal'));
const SAMPLE_RATE = 48000;
const PAGE = pathToFileURL(join(SITE, 'index.html')).href;

// The notes as a C instrument sounds them (re1 = D4), each at a known
// deviation, with the conditions the maker's room may give.
const TONES = [
  { midi: 62, cents: 12.3 },
  { midi: 66, cents: -7.4, snrDb: 20 },
  { midi: 69, cents: 3.1, vibrato: { rate: 5, depth: 15 } },
  { midi: 74, cents: -15.6 },
  { midi: 78, cents: 22.2, snrDb: 30 },
  { midi: 81, cents: -0.8 },
];
const WRONG = { midi: 64, cents: 5 }; // E4, played first, while re1 is asked for

function sixNotesWav(path) {
  const parts = [WRONG, ...TONES].map((t, i) => reedTone({
    frequency: 440 * 2 ** ((t.midi - 69) / 12 + t.cents / 1200),
    sampleRate: SAMPLE_RATE,
    // A capture's window runs to 3.5 s after the note's start.
    seconds: 4,
    silence: 0.3,
    snrDb: t.snrDb ?? null,
    vibrato: t.vibrato ?? null,
    seed: i + 1,
  }));
  const all = new Float32Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    all.set(p, at);
    at += p.length;
  }
  writeWav(path, all, SAMPLE_RATE);
}

let work;
let browser;

before(async () => {
  if (chromiumMissing()) return;
  work = mkdtempSync(join(tmpdir(), 'bocal-measure-'));
  const wav = join(work, 'six-notes.wav');
  sixNotesWav(wav);
  browser = await launchBrowser({}, fakeMicrophone(wav));
});

after(async () => {
  await browser?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

const captured = () => [...document.querySelectorAll('#captures tbody tr')].map((r) => (r.cells[1].dataset.cents === undefined ? null : Number(r.cells[1].dataset.cents)));

test('six notes heard through the microphone become a run of the program', { skip: chromiumMissing() }, async () => {
  assert.ok(existsSync(NATIVE), `no native program at ${NATIVE}: scripts/test-web builds it, BOCAL_NATIVE names another`);
  const page = browser.context.pages()[0] ?? await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await keepTableBeforeLoad(page, WORKED_TABLE);
  await page.goto(PAGE);
  await page.waitForSelector('body[data-ready]');
  // Every sentence the panel says, in order.
  await page.evaluate(() => {
    window.prompts = [];
    new MutationObserver(() => window.prompts.push(document.getElementById('capture-prompt').textContent))
      .observe(document.getElementById('capture-prompt'), { childList: true, characterData: true, subtree: true });
  });
  await page.click('#listen');
  await page.waitForFunction(() => !document.getElementById('use-captures').disabled, null, { timeout: 60000 });

  const values = await page.evaluate(captured);
  values.forEach((v, i) => assert.ok(Math.abs(v - TONES[i].cents) <= 0.2, `note ${i + 1}: captured ${v} cents, played ${TONES[i].cents}`));
  const prompts = await page.evaluate(() => window.prompts);
  assert.ok(prompts.includes('Heard E4, which is not re1. Play re1.'), `the wrong note is refused: ${prompts.join(' / ')}`);
  assert.match(prompts.at(-1), /^la2 captured: -0\.[78] cents\. All six notes are captured/);
  assert.equal(await page.textContent('#listen'), 'Start the microphone', 'the microphone is let go once the six are in');

  // la1 again: its value is cleared, the microphone comes back, and the
  // next la1 of the loop gives it anew.
  await page.click('#captures tbody tr:nth-child(3) button');
  assert.equal((await page.evaluate(captured))[2], null);
  await page.waitForFunction(() => document.getElementById('listen').textContent === 'Stop the microphone');
  await page.waitForFunction(() => !document.getElementById('use-captures').disabled, null, { timeout: 30000 });
  const again = (await page.evaluate(captured))[2];
  assert.ok(Math.abs(again - TONES[2].cents) <= 0.2, `la1 taken again: ${again}`);

  await page.click('#use-captures');
  const fields = await page.evaluate(() => [1, 2, 3, 4, 5, 6].map((i) => document.getElementById(`dev-${i}`).value));
  const final = await page.evaluate(captured);
  assert.deepEqual(fields, final.map(fieldText));
  assert.equal(await page.evaluate(() => document.activeElement.id), 'dim-d0', 'the first empty field takes the focus');

  await page.fill('#run-note', 'bocal 1, as made');
  await page.fill('#dim-d0', WORKED_ANSWERS[1]);
  await page.fill('#dim-dL', WORKED_ANSWERS[2]);
  await page.fill('#dim-l', WORKED_ANSWERS[3]);
  await page.click('#send-answers');
  // The form takes the run to its end, the closing prompt's Enter included.
  await page.waitForFunction(() => document.getElementById('status').dataset.status === '0', null, { timeout: 10000 });

  const sent = await page.evaluate(() => window.bocalSent());
  assert.deepEqual(sent, [fields.join(' '), ...WORKED_ANSWERS.slice(1), ''].map((l) => `${l}\n`));
  const dir = mkdtempSync(join(work, 'native-'));
  writeFileSync(join(dir, 'quenvartis.dat'), WORKED_TABLE);
  const native = spawnSync(NATIVE, [], { cwd: dir, input: sent.join(''), encoding: 'latin1' });
  assert.equal(native.status, 0, native.stderr);
  const screen = await page.evaluate(`(${screenTranscript})(window.bocalTerminal.buffer.active)`);
  assert.equal(screen, answeredScreen(native.stdout, sent.slice(0, 4).map((l) => l.slice(0, -1))));

  // The run kept in the record, with the tuner's settings as its conditions.
  await page.waitForFunction(() => document.querySelectorAll('#runs tbody tr').length === 1);
  const kept = await page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('bocal-record');
    open.onsuccess = () => {
      const get = open.result.transaction('runs').objectStore('runs').getAll();
      get.onsuccess = () => resolve(get.result);
    };
  }));
  assert.equal(kept.length, 1);
  assert.equal(kept[0].note, 'bocal 1, as made');
  assert.deepEqual(kept[0].deviations, fields.map((f) => Math.fround(Number(f))));
  assert.deepEqual([kept[0].conditions.reference, kept[0].conditions.transposition], [440, 'C']);
  assert.deepEqual(errors, []);
});

// A bassoon's six notes (D3 to A4, its A3 with a weak fundamental) as
// fluidsynth renders them, each 6 s long and a second apart, played in a
// loop as the microphone: the panel captures the six in order, wherever in
// the loop it joins, each in its octave and within a cent and a half of the
// note's steady centre found offline in the file.
const BASSOON = [50, 54, 57, 62, 66, 69];
const BASSOON_BENDS = [12, -7, 3, -15, 20, -1];

test('a bassoon\'s six notes heard through the microphone are captured in order, in their octaves', { skip: chromiumMissing() || timbresMissing() || false }, async () => {
  const rendered = render({ program: 70, notes: BASSOON.map((midi, i) => ({ midi, cents: BASSOON_BENDS[i], seconds: 6, gap: 1 })) });
  const references = BASSOON.map((midi, i) => steadyCentre(rendered.samples, {
    from: rendered.onsets[i] + 1.5, to: rendered.onsets[i] + 4.5, nominal: frequencyOf(midi),
  }));
  const wav = join(work, 'bassoon.wav');
  // A second of silence at the end, as at the start, before the loop.
  const samples = new Float32Array(rendered.samples.length + SAMPLE_RATE);
  samples.set(rendered.samples);
  writeWav(wav, samples, SAMPLE_RATE);
  const bassoon = await launchBrowser({}, fakeMicrophone(wav));
  try {
    const page = await bassoon.context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(PAGE);
    await page.waitForSelector('body[data-ready]');
    await page.click('#listen');
    // At worst the page joins just after re1 and hears the loop through twice.
    await page.waitForFunction(() => !document.getElementById('use-captures').disabled, null, { timeout: 150000 });
    const values = await page.evaluate(captured);
    const heard = await page.evaluate(() => [...document.querySelectorAll('#captures tbody tr')].map((r) => r.cells[3].textContent));
    values.forEach((v, i) => {
      const label = `note ${i + 1}: ${v} cents (${heard[i]}), its centre ${references[i].cents.toFixed(2)}`;
      assert.match(heard[i], new RegExp(`^${['D3', 'F#3', 'A3', 'D4', 'F#4', 'A4'][i]},`), label);
      // The panel keeps the unrounded value; the form gets it to a tenth.
      assert.ok(Math.abs(v - references[i].cents) <= 1.5, label);
    });
    assert.deepEqual(errors, []);
  } finally {
    await bassoon.close();
  }
});

// Where no microphone is given to the page, the panel says so before or
// when it is asked for one, and the program still runs from the console.
// The tuner's settings are kept for the next visit; a reference A out of
// range is refused and the kept one stays.
runCases([
  {
    name: 'without a microphone the panel says so and the page works; the tuner\'s settings are kept',
    async run(driver, site) {
      await openPage(driver, site.file);
      await driver.evaluate(() => document.getElementById('listen').click());
      const said = await waitFor(driver, () => {
        const text = document.getElementById('tuner-message').textContent;
        return /microphone/i.test(text) && !/Opening/.test(text) ? text : null;
      }, 'the panel says why it cannot listen', 15000);
      assert.match(said, /No microphone|refused|no microphone|could not be opened/);
      assert.equal(await driver.evaluate(() => document.getElementById('tuner').hidden), true);

      const settle = (id, value) => {
        const e = document.getElementById(id);
        e.value = value;
        e.dispatchEvent(new Event('change'));
        return [document.getElementById('reference-a').getAttribute('aria-invalid'), document.getElementById('reference-a-error').textContent];
      };
      assert.deepEqual(await driver.evaluate(settle, 'reference-a', '442,5'), ['false', '']);
      assert.deepEqual(await driver.evaluate(settle, 'transposition', 'Eb'), ['false', '']);
      assert.deepEqual(await driver.evaluate(settle, 'reference-a', '470'), ['true', 'Write a frequency from 415 to 466 Hz.']);
      await load(driver, site.file);
      assert.deepEqual(await driver.evaluate(() => [document.getElementById('reference-a').value, document.getElementById('transposition').value,
        JSON.parse(localStorage.getItem('bocal.tuner'))]), ['442.5', 'Eb', { referenceA: 442.5, transposition: 'Eb' }]);

      await driver.evaluate(() => window.bocalTerminal.focus());
      for (const answer of [...WORKED_ANSWERS, '']) await typeLine(driver, answer);
      assert.equal(await driver.evaluate(status), '0');
      assert.match(await driver.evaluate(transcript), /longueur du bocal =           116\.181/);
    },
  },
]);
