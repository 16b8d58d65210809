// The tuner's figures through the browser's real audio path: its error in
// cents and the time it takes to a captured value, over a grid of tones.
// Each tone is an equal-tempered note played off by a deviation: twelve
// notes spread evenly, by semitones, from D1 to E6, the lowest and highest
// notes whose tones stay within 35.8 to 1400 Hz at every deviation (35.9 to
// 1349 Hz: a contrabassoon's D1 to the top of an English horn), each at
// -40, -20, 0, +20 and +40 cents; the made-up reed tones
// of web/tests/tones.mjs, in three conditions: clean, with white noise 20 dB
// below the tone, and with a 5 Hz vibrato of ±15 cents and the same noise.
//
// For each condition one WAV file holds the whole grid in sequence (a
// lead-in of silence, then each tone for 4.5 s with 0.5 s of silence
// between; the noise, when there is some, runs through the silences too),
// and one headless Chromium takes it as its microphone. In the page
// (bench/tuner_harness.js, bundled with esbuild) the tuner's own
// openMicrophone reads it through an AnalyserNode at each animation frame
// and a NoteCapture is fed, for each tone in turn, set for that tone's
// pitch class. The time to a value runs from the tone's onset, taken as
// its first clear frame after the silence, to the frame that captured it.
// The page joins the file wherever it stands and the file loops, so the
// page waits for the lead-in (longer than any gap) before the first tone;
// where it joined, and how far the onsets it found stray from the file's
// schedule, are printed with the figures.
//
// Printed: per condition the median and largest |error|, the notes heard
// wrong (another pitch class or octave), the median and largest time, the
// targets beside them; then each tone's error and time, notes by
// deviations, and the tones outside the limits. The exit status is 1 when
// any figure misses its target.
//   node bench/tuner_grid.mjs [--short] [--notes N] [--sequential]
//     [--conditions clean,noise,vibrato]
// --short: six notes at three deviations (-40, 0, +40); --notes N: N notes
// instead of twelve; the three conditions' browsers run side by side
// unless --sequential.
import { createRequire } from 'node:module';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const requireWeb = createRequire(join(root, 'web', 'package.json'));
const { build } = requireWeb('esbuild');
const { launchBrowser, fakeMicrophone, chromiumMissing } = await import(join(root, 'web', 'tests', 'browser.mjs'));
const { serveFolder } = await import(join(root, 'web', 'tests', 'static-server.mjs'));
const { reedTone, writeWav } = await import(join(root, 'web', 'tests', 'tones.mjs'));
const { frequencyOf, soundingSemitones, noteOf } = await import(join(root, 'web', 'src', 'tuner', 'pitch.js'));

const { values: opts } = parseArgs({
  options: {
    short: { type: 'boolean', default: false },
    notes: { type: 'string' },
    sequential: { type: 'boolean', default: false },
    conditions: { type: 'string', default: 'clean,noise,vibrato' },
  },
});

const RATE = 48000;
const TIMING = { leadIn: 3, tone: 4.5, gap: 0.5 };
// A capture's window runs to 3.5 s after the tone's first clear frame.
const TIME_TARGET = 4;

const CONDITIONS = {
  clean: { label: 'clean', snrDb: null, vibrato: null, median: 0.1, within: 0.5 },
  noise: { label: '20 dB noise', snrDb: 20, vibrato: null, median: 0.1, within: 0.5 },
  vibrato: { label: 'vibrato 5 Hz ±15 c + 20 dB noise', snrDb: 20, vibrato: { rate: 5, depth: 15 }, median: null, within: 1 },
};
const conditions = opts.conditions.split(',').map((name) => {
  if (!Object.hasOwn(CONDITIONS, name)) throw new Error(`unknown condition ${name}: one of ${Object.keys(CONDITIONS).join(', ')}`);
  return { name, ...CONDITIONS[name] };
});

const noteCount = Number(opts.notes ?? (opts.short ? 6 : 12));
if (!(Number.isInteger(noteCount) && noteCount >= 2)) throw new Error('--notes wants a whole number from 2 up');
const DEVIATIONS = opts.short ? [-40, 0, 40] : [-40, -20, 0, 20, 40];
// The lowest note whose flattest tone is still at 35.8 Hz or above, the
// highest whose sharpest is at 1400 Hz or below, and notes evenly spread
// between them (once each, should two round to the same note).
const LOWEST = Math.ceil(soundingSemitones(35.8) + 0.4);
const HIGHEST = Math.floor(soundingSemitones(1400) - 0.4);
const NOTES = [...new Set(Array.from({ length: noteCount }, (_, i) => Math.round(LOWEST + (i * (HIGHEST - LOWEST)) / (noteCount - 1))))];
// Notes change fastest, so that neighbouring tones differ in pitch class
// and a tone taken for its neighbour would show as a wrong note.
const GRID = DEVIATIONS.flatMap((cents) => NOTES.map((note) => ({ note, cents, frequency: frequencyOf(note + cents / 100) })));

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const nameOf = (note) => { const n = noteOf(frequencyOf(note)); return `${n.name}${n.octave}`; };

// The grid played in sequence, as one signal.
function gridSignal(condition) {
  const pieces = GRID.map((t, i) => reedTone({
    frequency: t.frequency, sampleRate: RATE, seconds: TIMING.tone,
    silence: i === 0 ? TIMING.leadIn : TIMING.gap,
    snrDb: condition.snrDb, vibrato: condition.vibrato, seed: 1000 * (1 + Object.keys(CONDITIONS).indexOf(condition.name)) + i,
  }));
  const out = new Float32Array(pieces.reduce((s, p) => s + p.length, 0));
  let at = 0;
  for (const p of pieces) { out.set(p, at); at += p.length; }
  return out;
}

async function runCondition(condition, url, work) {
  const wav = join(work, `${condition.name}.wav`);
  const signal = gridSignal(condition);
  writeWav(wav, signal, RATE);
  const fileSeconds = signal.length / RATE;
  const browser = await launchBrowser({}, fakeMicrophone(wav));
  const started = Date.now();
  try {
    const tab = await browser.context.newPage();
    const problems = [];
    tab.on('pageerror', (e) => problems.push(String(e)));
    await tab.goto(url);
    // At worst the page joins the file just after its lead-in and hears it
    // through once before the grid and once for it.
    const limit = (2 * fileSeconds + 30) * 1000;
    let timer;
    const heard = await Promise.race([
      tab.evaluate(([tones, timing]) => window.tunerGrid(tones, timing), [GRID.map((t) => ({ pitchClass: t.note % 12 })), TIMING]),
      new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`${condition.name}: no result after ${limit / 1000} s ${problems.join('; ')}`)), limit);
      }),
    ]).finally(() => clearTimeout(timer));
    if (problems.length) throw new Error(`${condition.name}: ${problems.join('; ')}`);
    return { ...heard, fileSeconds, wallSeconds: (Date.now() - started) / 1000 };
  } finally {
    await browser.close();
  }
}

function judge(condition, heard) {
  // The file's own schedule of onsets, placed at the earliest that every
  // tone's first clear frame allows (the clocks of the file and of the page
  // keep step: see the onsets' stray printed below).
  const period = TIMING.tone + TIMING.gap;
  const start = Math.min(...heard.results.map((r, i) => r.onset - i * period));
  const tones = GRID.map((t, i) => {
    const r = heard.results[i];
    const got = r.captured;
    const row = { ...t, state: r.state, after: r.after, seconds: r.seconds, refused: r.refused,
      afterSchedule: got ? r.capturedAt - (start + i * period) : null };
    // Heard as another note: taken in another octave, or refused (another
    // pitch class) and never taken.
    row.wrongNote = got ? got.note.sounding !== t.note : r.refused !== null;
    if (got) {
      row.error = got.cents - t.cents;
      row.spread = got.spread;
      row.frames = got.frames;
    }
    return row;
  });
  const taken = tones.filter((t) => t.state === 'captured' && !t.wrongNote);
  const errors = taken.map((t) => Math.abs(t.error));
  const times = taken.map((t) => t.after);
  return {
    tones,
    start,
    missed: tones.filter((t) => t.state !== 'captured' && !t.wrongNote),
    wrong: tones.filter((t) => t.wrongNote),
    medianError: errors.length ? median(errors) : NaN,
    maxError: errors.length ? Math.max(...errors) : NaN,
    medianTime: times.length ? median(times) : NaN,
    medianScheduled: times.length ? median(taken.map((t) => t.afterSchedule)) : NaN,
    maxScheduled: times.length ? Math.max(...taken.map((t) => t.afterSchedule)) : NaN,
    maxTime: times.length ? Math.max(...times) : NaN,
    over: taken.filter((t) => Math.abs(t.error) > condition.within || t.after > TIME_TARGET),
  };
}

if (chromiumMissing()) {
  console.error(chromiumMissing());
  process.exit(1);
}
const work = mkdtempSync(join(tmpdir(), 'bocal-tuner-bench-'));
const script = (await build({
  entryPoints: [join(root, 'bench', 'tuner_harness.js')],
  bundle: true, minify: true, format: 'iife', write: false, legalComments: 'none',
  nodePaths: [join(root, 'web', 'node_modules')],
})).outputFiles[0].text;
writeFileSync(join(work, 'index.html'), '<!doctype html><html><head><meta charset="utf-8"><title>tuner grid</title></head>'
  + `<body><script>${script.replace(/<\/script/gi, '<\\/script')}</script></body></html>`);
const server = await serveFolder(work);
console.log(`${GRID.length} tones a condition: ${NOTES.length} notes ${nameOf(NOTES[0])} to ${nameOf(NOTES.at(-1))} at ${DEVIATIONS.join(', ')} cents; `
  + `${TIMING.leadIn} s lead-in, ${TIMING.tone} s tones, ${TIMING.gap} s gaps; ${opts.sequential ? 'one browser after another' : 'the browsers side by side'}`);
let outcome;
try {
  const run = (c) => runCondition(c, `${server.url}index.html`, work).then((heard) => ({ condition: c, heard }));
  outcome = [];
  if (opts.sequential) for (const c of conditions) outcome.push(await run(c));
  else outcome = await Promise.all(conditions.map(run));
} finally {
  await server.close();
  rmSync(work, { recursive: true, force: true });
}

const f = (x, d = 3) => (Number.isFinite(x) ? x.toFixed(d) : '-');
const pad = (s, n) => String(s).padStart(n);
console.log('');
console.log(`${'condition'.padEnd(34)} ${pad('median |err|', 22)} ${pad('max |err|', 22)} ${pad('wrong notes', 12)} ${pad('not taken', 10)} ${pad('median time', 12)} ${pad('max time', 18)}`);
let failed = false;
const judged = outcome.map(({ condition, heard }) => ({ condition, heard, ...judge(condition, heard) }));
for (const j of judged) {
  const c = j.condition;
  const medTarget = c.median === null ? '' : ` (<= ${c.median})`;
  console.log(`${c.label.padEnd(34)} ${pad(`${f(j.medianError)} c${medTarget}`, 22)} ${pad(`${f(j.maxError)} c (<= ${c.within})`, 22)} `
    + `${pad(`${j.wrong.length} (0)`, 12)} ${pad(`${j.missed.length} (0)`, 10)} ${pad(`${f(j.medianTime)} s`, 12)} ${pad(`${f(j.maxTime)} s (<= ${TIME_TARGET})`, 18)}`);
  if (j.wrong.length || j.missed.length || j.over.length || (c.median !== null && !(j.medianError <= c.median))) failed = true;
}
console.log('');
for (const j of judged) {
  const h = j.heard;
  const rate = (h.frameCount - 1) / (h.lastFrame - h.firstFrame);
  const inTone = Math.max(...h.results.map((r) => r.longestFrameGap));
  console.log(`${j.condition.label}: audio at ${h.sampleRate} Hz, ${f(rate, 1)} frames/s for ${f(h.animationFrames / (h.lastFrame - h.firstFrame), 1)} animation frames/s, `
    + `longest wait for a frame ${f(1000 * h.frameInterval.max, 1)} ms (${f(1000 * inTone, 1)} ms within a tone); file ${f(h.fileSeconds, 1)} s, browser ${f(h.wallSeconds, 1)} s`);
  // Where the file stood at the page's first frame, and how far the onsets
  // stray from the file's schedule.
  const at = TIMING.leadIn - (j.start - h.firstFrame);
  const period = TIMING.tone + TIMING.gap;
  const stray = h.results.map((r, i) => 1000 * (r.onset - j.start - i * period));
  console.log(`  first frame ${at >= -0.1 ? `${f(at, 2)} s into the file` : `${f(at + h.fileSeconds, 2)} s into the file (its lead-in came round on the next pass)`}; `
    + `first clear frames ${f(Math.min(...stray), 1)} to ${f(Math.max(...stray), 1)} ms after the schedule's onsets; `
    + `tones heard ${f(Math.min(...h.results.map((r) => r.seconds)), 2)} to ${f(Math.max(...h.results.map((r) => r.seconds)), 2)} s`);
  console.log(`  time to value from the schedule's onsets instead of the first clear frames: median ${f(j.medianScheduled)} s, max ${f(j.maxScheduled)} s`);
  console.log(`  error (cents) / time to value (s), by note and deviation:`);
  console.log(`  ${'note'.padEnd(10)}${DEVIATIONS.map((d) => pad(`${d > 0 ? '+' : ''}${d} c`, 16)).join('')}`);
  for (const note of NOTES) {
    const cells = DEVIATIONS.map((d) => {
      const t = j.tones.find((x) => x.note === note && x.cents === d);
      if (t.wrongNote) return pad(t.state === 'captured' ? 'octave' : 'refused', 16);
      if (t.state !== 'captured') return pad(t.state, 16);
      return pad(`${t.error >= 0 ? '+' : ''}${f(t.error)} / ${f(t.after, 2)}`, 16);
    });
    console.log(`  ${`${nameOf(note)} ${f(frequencyOf(note), 0)}`.padEnd(10)}${cells.join('')}`);
  }
  for (const t of [...j.missed, ...j.wrong, ...j.over]) {
    const outcome = t.state === 'captured' ? 'captured' : t.refused ? 'refused' : `not taken (${t.state})`;
    console.log(`  outside the limits: ${nameOf(t.note)} ${t.cents} c (${f(t.frequency, 2)} Hz): ${outcome}`
      + `${t.refused ? ` (${t.refused.reason}, heard ${t.refused.heard.name}${t.refused.heard.octave} ${f(t.refused.heard.cents, 1)} c)` : ''}`
      + `${t.error !== undefined ? `, error ${f(t.error)} c, spread ${f(t.spread, 2)} c over ${t.frames} frames` : ''}`
      + `${t.after !== null ? `, after ${f(t.after)} s` : ''}, tone heard ${f(t.seconds, 2)} s`);
  }
  console.log('');
}
process.exitCode = failed ? 1 : 0;
