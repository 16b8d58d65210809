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

// Tones one after the other, each after 0.3 s of silence, into a WAV file.
function tonesWav(path, tones) {
  const parts = tones.map((t, i) => reedTone({
    frequency: 440 * 2 ** ((t.midi - 69) / 12 + t.cents / 1200),
    sampleRate: SAMPLE_RATE,
    // A capture's window runs to 3.5 s after the note's start.
    seconds: t.seconds ?? 4,
    silence: 0.3,
    snrDb: t.snrDb ?? null,
    vibrato: t.vibrato ?? null,
    bend: t.bend ?? null,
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
  tonesWav(wav, [WRONG, ...TONES]);
  browser = await launchBrowser({}, fakeMicrophone(wav));
});

after(async () => {
  await browser?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

// The tuner's settings set as the maker sets them: each field changed.
async function setTuner(page, fields) {
  await page.evaluate((f) => {
    for (const [id, value] of Object.entries(f)) {
      const e = document.getElementById(id);
      if (e.type === 'checkbox') e.checked = value;
      else e.value = value;
      e.dispatchEvent(new Event('change'));
    }
  }, fields);
}

const captured = () => [...document.querySelectorAll('#captures tbody tr')].map((r) => (r.cells[1].dataset.cents === undefined ? null : Number(r.cells[1].dataset.cents)));

// Every sentence the panel says from now on, in order, in window.prompts.
const recordPrompts = (page) => page.evaluate(() => {
  window.prompts = [];
  new MutationObserver(() => window.prompts.push(document.getElementById('capture-prompt').textContent))
    .observe(document.getElementById('capture-prompt'), { childList: true, characterData: true, subtree: true });
});

// fn({ page, errors }) on the page, ready, in a browser of its own whose
// microphone plays the WAV file at `wav` in a loop; errors: what the page
// threw meanwhile. The browser is closed after.
async function withMicrophone(wav, fn) {
  const browser = await launchBrowser({}, fakeMicrophone(wav));
  try {
    const page = await browser.context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(PAGE);
    await page.waitForSelector('body[data-ready]');
    await fn({ page, errors });
  } finally {
    await browser.close();
  }
}

test('six notes heard through the microphone become a run of the program', { skip: chromiumMissing() }, async () => {
  assert.ok(existsSync(NATIVE), `no native program at ${NATIVE}: scripts/test-web builds it, BOCAL_NATIVE names another`);
  const page = browser.context.pages()[0] ?? await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await keepTableBeforeLoad(page, WORKED_TABLE);
  await page.goto(PAGE);
  await page.waitForSelector('body[data-ready]');
  // The loop plays each note once: one take of each (three takes are
  // tested below).
  await setTuner(page, { takes: '1' });
  await recordPrompts(page);
  await page.click('#listen');
  await page.waitForFunction(() => !document.getElementById('use-captures').disabled, null, { timeout: 60000 });

  const values = await page.evaluate(captured);
  values.forEach((v, i) => assert.ok(Math.abs(v - TONES[i].cents) <= 0.2, `note ${i + 1}: captured ${v} cents, played ${TONES[i].cents}`));
  const prompts = await page.evaluate(() => window.prompts);
  assert.ok(prompts.includes('Heard E4, which is not re1. Play re1.'), `the wrong note is refused: ${prompts.join(' / ')}`);
  assert.match(prompts.at(-1), /^la2 captured: -0\.[78] cents\. All six notes are captured/);
  assert.equal(await page.textContent('#listen'), 'Start the microphone', 'the microphone is let go once the six are in');
  assert.equal(await page.textContent('#tuner-message'), 'The microphone is stopped: all six notes are captured.', 'no "Listening" left once stopped');
  assert.equal(await page.getAttribute('#wake-lock', 'data-state'), 'off', 'the screen let go');
  // Started again with the six taken, the microphone only listens, and
  // says so.
  await page.click('#listen');
  await page.waitForFunction(() => document.getElementById('listen').textContent === 'Stop the microphone');
  assert.match(await page.textContent('#capture-prompt'), /^All six notes are captured, so the microphone only shows what it hears\./);
  await page.click('#listen');
  assert.equal(await page.textContent('#tuner-message'), 'The microphone is stopped.');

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

  // The next bocal in one action: the six cleared, the microphone
  // listening for re1 with the screen kept on, the last bocal's values in
  // view until each is taken anew.
  await page.click('#next-bocal');
  await page.waitForFunction(() => document.getElementById('listen').textContent === 'Stop the microphone');
  assert.equal(await page.textContent('#capture-prompt'), 'Play re1 and hold it.');
  assert.equal(await page.$eval('#use-captures', (b) => b.disabled), true);
  const previous = await page.$$eval('#captures tbody tr', (rows) => rows.map((r) => [r.cells[1].dataset.cents ?? null, Number(r.cells[1].dataset.previous)]));
  assert.deepEqual(previous.map((p) => p[0]), [null, null, null, null, null, null]);
  previous.forEach((p, i) => assert.ok(Math.abs(p[1] - final[i]) < 1e-9, `note ${i + 1}: the last bocal's ${p[1]} shown`));
  await page.waitForFunction(() => document.getElementById('wake-lock').dataset.state === 'on', null, { timeout: 5000 });
  await page.waitForFunction(() => document.querySelector('#captures tbody tr').cells[1].dataset.cents !== undefined, null, { timeout: 40000 });
  const again1 = await page.evaluate(captured);
  assert.ok(Math.abs(again1[0] - TONES[0].cents) <= 0.2, `re1 of the next bocal: ${again1[0]}`);
  assert.match(await page.textContent('#captures tbody tr:nth-child(2) td'), /\(last bocal\)$/, 'fa#1 still shows the last bocal');
  await page.click('#listen');
  assert.equal(await page.getAttribute('#wake-lock', 'data-state'), 'off', 'released on stop');
  assert.deepEqual(errors, []);
});

// Each of the six notes first played an octave away, then right, on a
// bassoon (re1 at D2 or D3): every octave error is refused and said, and
// la1's A3 comes in with a flat attack (starting 90 cents under its -23,
// heard as G#3 for a moment), which does not refuse it.
const FLAT_ATTACK = (t) => (t < 0.4 ? -67 * (1 - t / 0.4) : 0);
const OCTAVES = [
  { midi: 62, cents: 4 }, { midi: 50, cents: 4 },
  { midi: 66, cents: -6 }, { midi: 54, cents: -6 },
  { midi: 69, cents: 2 }, { midi: 57, cents: -23, bend: FLAT_ATTACK, seconds: 5 },
  { midi: 74, cents: 8 }, { midi: 62, cents: 8 },
  { midi: 78, cents: -3 }, { midi: 66, cents: -3 },
  { midi: 81, cents: 1 }, { midi: 69, cents: 1 },
];

test('an octave error on any of the six notes is caught and said; a flat attack does not refuse the note', { skip: chromiumMissing() }, async (t) => {
  const wav = join(work, 'octaves.wav');
  tonesWav(wav, OCTAVES);
  await withMicrophone(wav, async ({ page, errors }) => {
    await setTuner(page, { takes: '1', instrument: 'bassoon' });
    assert.equal(await page.$eval('#transposition', (e) => [e.value, e.disabled].join()), 'C,true', 'the bassoon\'s key is its own');
    await recordPrompts(page);
    await page.click('#listen');
    await page.waitForFunction(() => !document.getElementById('use-captures').disabled, null, { timeout: 120000 });
    const prompts = await page.evaluate(() => window.prompts);
    const said = [
      'Heard D4, not re1: on the bassoon, re1 sounds D2 or D3. Play re1.',
      'Heard F#4, not fa#1: beside re1 as taken, fa#1 sounds F#3. Play fa#1.',
      'Heard A4, not la1: beside re1 as taken, la1 sounds A3. Play la1.',
      'Heard D5, not re2: re2 is the octave above re1. Play re2.',
      'Heard F#5, not fa#2: fa#2 is the octave above fa#1. Play fa#2.',
      'Heard A5, not la2: la2 is the octave above la1. Play la2.',
    ];
    for (const sentence of said) assert.ok(prompts.includes(sentence), `"${sentence}" among: ${prompts.join(' / ')}`);
    assert.deepEqual(prompts.filter((p) => /which is not la1/.test(p)), [], 'the flat attack does not refuse la1');
    const values = await page.evaluate(captured);
    const heard = await page.$$eval('#captures tbody tr', (rows) => rows.map((r) => r.cells[4].textContent.split(',')[0]));
    assert.deepEqual(heard, ['D3', 'F#3', 'A3', 'D4', 'F#4', 'A4']);
    t.diagnostic(`octave refusals said: ${said.length} of 6; captured ${values.map((v) => v.toFixed(2)).join(' ')} cents (played 4 -6 -23 8 -3 1)`);
    [4, -6, -23, 8, -3, 1].forEach((c, i) => assert.ok(Math.abs(values[i] - c) <= 0.3, `note ${i + 1}: ${values[i]} against ${c}`));
    assert.deepEqual(errors, []);
  });
});

// Each of the six notes played three times, blind: while each take is
// captured the needle and the deviation are hidden (the note heard is
// named), the take's value is shown once it is in, and the three are
// averaged, their spread shown. The run answered with the six means keeps
// the takes, and shows them when shown again.
const THREE_CENTS = [[10, 11, 12.6], [-7, -6, -8.5], [3, 3.5, 2.4], [-15, -14.2, -16], [20, 21.5, 20.5], [-1, 0, -0.4]];
const THREE = [62, 66, 69, 74, 78, 81].flatMap((midi, i) => THREE_CENTS[i].map((cents) => ({ midi, cents })));

test('three takes, blind: the reading hidden while each take is captured, the takes averaged with their spread and kept with the run', { skip: chromiumMissing() }, async (t) => {
  const wav = join(work, 'three.wav');
  tonesWav(wav, THREE);
  await withMicrophone(wav, async ({ page, errors }) => {
    await setTuner(page, { takes: '3', blind: true });
    await page.click('#large-reading');
    assert.equal(await page.getAttribute('#large-reading', 'aria-pressed'), 'true');
    // What the reading shows at each frame, while a take is captured or not.
    await page.evaluate(() => {
      window.seen = [];
      const $ = (id) => document.getElementById(id);
      const look = () => {
        window.seen.push({ collecting: !$('capture-progress').hidden, cents: $('tuner-cents').textContent, note: $('tuner-note').textContent, needle: !$('tuner-needle').hidden });
        requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    });
    await page.click('#listen');
    await page.waitForFunction(() => /re1 captured/.test(document.getElementById('capture-prompt').textContent), null, { timeout: 60000 });
    const seen = await page.evaluate(() => window.seen);
    const during = seen.filter((s) => s.collecting);
    assert.ok(during.length > 100, `${during.length} frames seen while taking`);
    assert.ok(during.every((s) => !s.needle && s.cents === 'deviation hidden while the take is captured'), 'nothing of the deviation while taking');
    assert.ok(during.some((s) => s.note === 're1 (sounding D4)'), 'the note heard is named');
    assert.ok(seen.some((s) => /^\+1[01]\.\d cents$/.test(s.note)), 'a take\'s value shown once it is in');
    const row = await page.$eval('#captures tbody tr', (r) => ({ cents: Number(r.cells[1].dataset.cents), spread: r.cells[2].textContent, takes: r.cells[3].textContent }));
    t.diagnostic(`blind: ${during.length} frames while taking, all hidden; re1 takes ${row.takes}, mean ${row.cents.toFixed(3)}, spread ${row.spread}`);
    assert.ok(Math.abs(row.cents - (10 + 11 + 12.6) / 3) <= 0.2, `the mean ${row.cents}`);
    assert.match(row.takes, /^\+10\.\d · \+1[01]\.\d · \+12\.\d$/);
    assert.ok(Math.abs(Number(row.spread) - 2.6) <= 0.3, `spread ${row.spread}`);
    assert.match(await page.textContent('#capture-prompt'), /^re1 captured: \+11\.\d cents, the mean of 3 takes, 2\.\d cents apart\./);

    // The other five, three takes each, then the run answered with the six
    // means.
    await page.waitForFunction(() => !document.getElementById('use-captures').disabled, null, { timeout: 120000 });
    const means = await page.evaluate(captured);
    await page.click('#use-captures');
    await page.fill('#dim-d0', WORKED_ANSWERS[1]);
    await page.fill('#dim-dL', WORKED_ANSWERS[2]);
    await page.fill('#dim-l', WORKED_ANSWERS[3]);
    await page.click('#send-answers');
    await page.waitForFunction(() => document.getElementById('status').dataset.status === '0', null, { timeout: 10000 });
    await page.waitForFunction(() => document.querySelectorAll('#runs tbody tr').length === 1);
    const [kept] = await page.evaluate(() => new Promise((resolve) => {
      const open = indexedDB.open('bocal-record');
      open.onsuccess = () => {
        const get = open.result.transaction('runs').objectStore('runs').getAll();
        get.onsuccess = () => resolve(get.result);
      };
    }));
    const m = kept.measurement;
    assert.deepEqual([m.takes, m.blind, m.instrument, m.notes.length], [3, true, 'other', 6]);
    m.notes.forEach((n, i) => {
      const label = `note ${i + 1}: takes ${n.takes.join(' ')}, mean ${n.mean}, spread ${n.spread}`;
      assert.equal(n.takes.length, 3, label);
      n.takes.forEach((c, k) => assert.ok(Math.abs(c - THREE_CENTS[i][k]) <= 0.3, `${label}: take ${k + 1} played at ${THREE_CENTS[i][k]}`));
      assert.ok(Math.abs(n.mean - (n.takes[0] + n.takes[1] + n.takes[2]) / 3) < 1e-9, label);
      assert.equal(n.mean, means[i], `${label}: the mean the panel showed`);
      assert.equal(n.spread, Math.max(...n.takes) - Math.min(...n.takes), label);
      assert.equal(kept.deviations[i], Math.fround(Number(fieldText(n.mean))), `${label}: the deviation sent`);
    });
    t.diagnostic(`kept with the run: ${m.notes.map((n) => `${n.takes.map((c) => c.toFixed(2)).join('/')} spread ${n.spread.toFixed(2)}`).join('; ')}`);

    // Shown again, the run lists each note's takes, mean and spread.
    await page.check('#runs tbody tr:nth-child(1) input');
    await page.click('#show-runs');
    assert.equal(await page.textContent('.shown-run .run-takes caption'), 'run 1: the tuner\'s takes, 3 of each note, in cents (other, by key, measured blind)');
    assert.deepEqual(await page.$$eval('.shown-run .run-takes thead th', (h) => h.map((x) => x.textContent)), ['note', 'takes (cents)', 'mean (cents)', 'spread (cents)']);
    const shown = await page.$$eval('.shown-run .run-takes tbody tr', (r) => r.map((x) => [...x.cells].map((c) => c.textContent)));
    const tenth = (c) => c.toFixed(1).replace('-', '\u2212');
    assert.deepEqual(shown, m.notes.map((n, i) => [['re1', 'fa#1', 'la1', 're2', 'fa#2', 'la2'][i], n.takes.map(tenth).join(' · '), tenth(n.mean), tenth(n.spread)]));
    assert.match(shown[0][1], /^10\.\d · 1[01]\.\d · 12\.\d$/);
    assert.match(shown[1][1], /^\u22127\.\d · \u22126\.\d · \u22128\.\d$/);
    assert.deepEqual(errors, []);
  });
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
  await withMicrophone(wav, async ({ page, errors }) => {
    // The loop plays each note once: one take of each.
    await setTuner(page, { takes: '1' });
    await page.click('#listen');
    // At worst the page joins just after re1 and hears the loop through twice.
    await page.waitForFunction(() => !document.getElementById('use-captures').disabled, null, { timeout: 150000 });
    const values = await page.evaluate(captured);
    const heard = await page.evaluate(() => [...document.querySelectorAll('#captures tbody tr')].map((r) => r.cells[4].textContent));
    values.forEach((v, i) => {
      const label = `note ${i + 1}: ${v} cents (${heard[i]}), its centre ${references[i].cents.toFixed(2)}`;
      assert.match(heard[i], new RegExp(`^${['D3', 'F#3', 'A3', 'D4', 'F#4', 'A4'][i]},`), label);
      // The panel keeps the unrounded value; the form gets it to a tenth.
      assert.ok(Math.abs(v - references[i].cents) <= 1.5, label);
    });
    assert.deepEqual(errors, []);
  });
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
        JSON.parse(localStorage.getItem('bocal.tuner'))]), ['442.5', 'Eb',
        { referenceA: 442.5, transposition: 'Eb', instrument: 'other', takes: 3, outlierCents: 3, blind: false }]);

      await driver.evaluate(() => window.bocalTerminal.focus());
      for (const answer of [...WORKED_ANSWERS, '']) await typeLine(driver, answer);
      assert.equal(await driver.evaluate(status), '0');
      assert.match(await driver.evaluate(transcript), /longueur du bocal =           116\.181/);
    },
  },
]);
