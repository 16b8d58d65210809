// The tuner's figures on real timbres: the six notes of eight instruments
// that carry a bocal, and of a contrabassoon, rendered by fluidsynth from
// the General MIDI sound font (web/tests/timbres.mjs: Debian's fluidsynth
// and fluid-soundfont-gm, scripts/ensure-deps --timbres), in eight
// conditions, and taken by the page's own frame pipeline and NoteCapture
// (the analyser's last 8192 samples sixty times a second, the detector, a
// capture for each note in turn, made as soon as the one before is taken),
// in Node: the sound font's notes played through Chromium would take the
// seventy-two runs' ten minutes of sound in real time, each.
//
// Each run is the six notes played twice (the second time softer: velocity
// 85 instead of 100), every note 6 s long and a second apart, each bent by a
// known amount; the reference of each note is its steady centre over its
// middle three seconds, found offline in the rendered file itself before
// any noise is added (steadyCentre in web/tests/timbres.mjs: the phase of its
// harmonics, over whole periods of its own swing; exact on made-up tones).
//
// Conditions: clean; reverb (send 100 of 127); chorus (send 64); modulation
// vibrato (CC1 at 60); soft (velocity 35); drift (the bend rising 6 cents
// evenly over each note); pink and brown noise 20 dB below the notes.
//
// Printed per condition, over the instruments: the median and largest
// |error| against the steady centre (and, as a check of the estimate
// itself, against the same offline centre over the capture's own window);
// notes taken in the wrong octave, and not taken; the largest difference
// between the two takes of a note; the median and largest time from a
// note's start to its value; then the contrabassoon's and each instrument's
// rows. The exit status is 1 when a figure misses its goal: all notes taken
// in their octave; median ≤ 0.3 and largest ≤ 1 cent clean, largest ≤ 1.5
// cents in the other conditions; two takes within 1 cent; a value ≤ 4 s
// after the note starts; the contrabassoon within 1 cent.
//   node bench/tuner_timbres.mjs [--instruments a,b] [--conditions a,b] [--jobs N]
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { cpus } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const { addNoise, captureSequence, render, steadyCentre, timbresMissing } = await import(join(root, 'web', 'tests', 'timbres.mjs'));
const { expectedNote } = await import(join(root, 'web', 'src', 'tuner', 'capture.js'));
const { frequencyOf } = await import(join(root, 'web', 'src', 'tuner', 'pitch.js'));

// name: program (General MIDI, from 0), re1 as it sounds, transposition.
const INSTRUMENTS = {
  bassoon: { program: 70, re1: 50, transposition: 'C' },
  'English horn': { program: 69, re1: 55, transposition: 'F' },
  oboe: { program: 68, re1: 62, transposition: 'C' },
  clarinet: { program: 71, re1: 60, transposition: 'Bb' },
  'soprano sax': { program: 64, re1: 60, transposition: 'Bb' },
  'alto sax': { program: 65, re1: 53, transposition: 'Eb' },
  'tenor sax': { program: 66, re1: 48, transposition: 'Bb' },
  'baritone sax': { program: 67, re1: 41, transposition: 'Eb' },
  contrabassoon: { program: 70, re1: 26, transposition: 'C' },
};
const CONDITIONS = {
  clean: {},
  reverb: { reverb: 100 },
  chorus: { chorus: 64 },
  vibrato: { vibrato: 60 },
  soft: { velocity: 35 },
  drift: { drift: 6 },
  pink: { noise: 'pink' },
  brown: { noise: 'brown' },
};
const SIX = [0, 4, 7, 12, 16, 19];
const BENDS = [12, -7, 3, -15, 20, -1];
const GOALS = { cleanMedian: 0.3, cleanMax: 1, harshMax: 1.5, twice: 1, time: 4, contra: 1 };

const { values: opts } = parseArgs({
  options: {
    instruments: { type: 'string', default: Object.keys(INSTRUMENTS).join(',') },
    conditions: { type: 'string', default: Object.keys(CONDITIONS).join(',') },
    jobs: { type: 'string', default: String(Math.max(1, Math.min(6, cpus().length - 1))) },
    one: { type: 'string' },
  },
});

// The notes of a run: the six, then the six again softer.
function score(instrument, condition) {
  const { program, re1 } = INSTRUMENTS[instrument];
  const c = CONDITIONS[condition];
  const notes = [100, 85].flatMap((velocity) => SIX.map((step, i) => ({
    midi: re1 + step, cents: BENDS[i], seconds: 6, gap: 1,
    velocity: c.velocity ?? velocity, vibrato: c.vibrato, drift: c.drift,
  })));
  return { program, notes, reverb: c.reverb ?? 0, chorus: c.chorus ?? 0 };
}

// The offline centre of a note, kept beside the render (it takes a while
// on the low notes).
// The runs on noise share the clean run's render and so its file of
// centres, and run side by side: the file is written whole under another
// name and renamed, so that a reader never sees half of it, and read again
// just before, so that another run's centres are kept.
// The file's name says how the centres in it were found (the harmonics
// weighted by their mean power over the window): centres found otherwise
// before are not read back.
const CENTRES = 'centres-mean-power';
function centre(rendered, nominal, from, to) {
  const path = `${rendered.path}.${CENTRES}.json`;
  const read = () => (existsSync(path) ? JSON.parse(readFileSync(path, 'utf8')) : {});
  const key = `${nominal.toFixed(6)} ${from.toFixed(4)} ${to.toFixed(4)}`;
  const kept = read();
  if (key in kept) return kept[key];
  const cents = steadyCentre(rendered.samples, { from, to, nominal }).cents;
  const partial = `${path}.${process.pid}.part`;
  writeFileSync(partial, JSON.stringify({ ...read(), [key]: cents }));
  renameSync(partial, path);
  return cents;
}

// One run: each note's outcome.
function runOne(instrument, condition) {
  const s = score(instrument, condition);
  const rendered = render(s);
  const c = CONDITIONS[condition];
  const samples = c.noise ? addNoise(rendered.samples, { colour: c.noise, snrDb: 20, seed: s.program + 7 }) : rendered.samples;
  const { transposition } = INSTRUMENTS[instrument];
  const taken = captureSequence(samples, {
    expectations: (i, sofar) => {
      const pass = sofar.slice(i - (i % 6), i).map((t) => (t.capture ? t.capture.frequency : null));
      return expectedNote(i % 6, transposition, pass);
    },
    count: 12,
    options: { transposition },
  });
  return s.notes.map((n, i) => {
    const t = taken[i];
    const onset = rendered.onsets[i];
    const nominal = frequencyOf(n.midi);
    const reference = centre(rendered, nominal, onset + 1.5, onset + 4.5);
    if (!t || !t.capture) return { index: i, midi: n.midi, taken: false, reference };
    // The frames' times are those of their last samples: the window's
    // frames stand about half a short frame earlier.
    const shift = 1024 / rendered.sampleRate;
    const own = centre(rendered, nominal, t.at - t.capture.seconds - shift, t.at - shift);
    return {
      index: i,
      midi: n.midi,
      taken: true,
      octave: t.capture.note.sounding === n.midi,
      cents: t.capture.cents,
      reference,
      error: t.capture.cents - reference,
      ownError: t.capture.cents - own,
      after: t.at - onset,
      drift: t.capture.drift,
    };
  });
}

if (opts.one) {
  const [instrument, condition] = opts.one.split('/');
  process.stdout.write(JSON.stringify(runOne(instrument, condition)));
  process.exit(0);
}

if (timbresMissing()) {
  console.error(timbresMissing());
  process.exit(1);
}
const instruments = opts.instruments.split(',');
const conditions = opts.conditions.split(',');
for (const i of instruments) if (!INSTRUMENTS[i]) throw new Error(`unknown instrument ${i}: one of ${Object.keys(INSTRUMENTS).join(', ')}`);
for (const c of conditions) if (!CONDITIONS[c]) throw new Error(`unknown condition ${c}: one of ${Object.keys(CONDITIONS).join(', ')}`);

// The runs side by side, each in a Node of its own.
const runs = instruments.flatMap((instrument) => conditions.map((condition) => ({ instrument, condition })));
const results = new Map();
const started = Date.now();
let next = 0;
async function worker() {
  while (next < runs.length) {
    const run = runs[next++];
    const child = spawn(process.execPath, [fileURLToPath(import.meta.url), '--one', `${run.instrument}/${run.condition}`], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (d) => { out += d; });
    const code = await new Promise((resolve) => child.on('close', resolve));
    if (code !== 0) throw new Error(`${run.instrument}/${run.condition} failed`);
    results.set(`${run.instrument}/${run.condition}`, JSON.parse(out));
  }
}
await Promise.all(Array.from({ length: Number(opts.jobs) }, worker));

const median = (xs) => {
  if (!xs.length) return NaN;
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const max = (xs) => (xs.length ? Math.max(...xs) : NaN);
const f = (x, d = 2) => (Number.isFinite(x) ? x.toFixed(d) : '-');

function figures(notes) {
  const taken = notes.filter((n) => n.taken && n.octave);
  const abs = taken.map((n) => Math.abs(n.error));
  const twice = [];
  for (const n of notes) {
    const other = notes.find((m) => m !== n && m.run === n.run && m.index === n.index + 6);
    if (other && n.taken && other.taken && n.octave && other.octave) twice.push(Math.abs(n.cents - other.cents));
  }
  return {
    notes: notes.length,
    median: median(abs),
    max: max(abs),
    ownMedian: median(taken.map((n) => Math.abs(n.ownError))),
    ownMax: max(taken.map((n) => Math.abs(n.ownError))),
    octave: notes.filter((n) => n.taken && !n.octave).length,
    missed: notes.filter((n) => !n.taken).length,
    twice: max(twice),
    timeMedian: median(taken.map((n) => n.after)),
    timeMax: max(taken.map((n) => n.after)),
  };
}

const header = `${'condition'.padEnd(14)}${'notes'.padStart(6)}${'median'.padStart(8)}${'max'.padStart(7)}${'own med'.padStart(9)}${'own max'.padStart(9)}`
  + `${'octave'.padStart(8)}${'missed'.padStart(8)}${'twice'.padStart(7)}${'t med'.padStart(7)}${'t max'.padStart(7)}   goals`;
const row = (label, g, goals) => `${label.padEnd(14)}${String(g.notes).padStart(6)}${f(g.median).padStart(8)}${f(g.max).padStart(7)}`
  + `${f(g.ownMedian).padStart(9)}${f(g.ownMax).padStart(9)}${String(g.octave).padStart(8)}${String(g.missed).padStart(8)}`
  + `${f(g.twice).padStart(7)}${f(g.timeMedian, 1).padStart(7)}${f(g.timeMax, 1).padStart(7)}   ${goals}`;
const notesOf = (filter) => [...results.entries()].filter(([key]) => filter(key)).flatMap(([key, notes]) => notes.map((n) => ({ ...n, run: key })));

console.log(`${runs.length} runs (${instruments.length} instruments x ${conditions.length} conditions), 12 notes each, in ${((Date.now() - started) / 1000).toFixed(0)} s`);
console.log('|error| in cents against the steady centre over the note\'s middle 3 s; "own": against the same offline centre over the capture\'s window;');
console.log('octave: taken in the wrong octave; missed: not taken; twice: largest difference between the two takes of a note; t: seconds from the note\'s start to its value');
console.log('');
console.log(header);
let failed = false;
for (const condition of conditions) {
  const g = figures(notesOf((key) => key.endsWith(`/${condition}`)));
  const clean = condition === 'clean';
  const ok = g.octave === 0 && g.missed === 0 && g.twice <= GOALS.twice && g.timeMax <= GOALS.time
    && (clean ? g.median <= GOALS.cleanMedian && g.max <= GOALS.cleanMax : g.max <= GOALS.harshMax);
  failed ||= !ok;
  console.log(row(condition, g, `${clean ? `median <= ${GOALS.cleanMedian}, max <= ${GOALS.cleanMax}` : `max <= ${GOALS.harshMax}`}, twice <= ${GOALS.twice}, t <= ${GOALS.time}: ${ok ? 'met' : 'MISSED'}`));
}
if (instruments.includes('contrabassoon')) {
  const g = figures(notesOf((key) => key.startsWith('contrabassoon/')));
  const ok = g.max <= GOALS.contra && g.octave === 0 && g.missed === 0;
  failed ||= !ok;
  console.log('');
  console.log(row('contrabassoon', g, `D1 to A2 within ${GOALS.contra} c, all conditions: ${ok ? 'met' : 'MISSED'}`));
}
console.log('');
console.log('Each instrument over the conditions, and its notes\' |error| in the clean run (cents, re1 fa#1 la1 re2 fa#2 la2, first take):');
console.log(header.replace('condition', 'instrument'));
for (const instrument of instruments) {
  const g = figures(notesOf((key) => key.startsWith(`${instrument}/`)));
  const clean = results.get(`${instrument}/clean`);
  console.log(row(instrument, g, clean ? clean.slice(0, 6).map((n) => (n.taken ? `${n.octave ? '' : 'octave '}${f(n.error)}` : 'none')).join(' ') : ''));
}
process.exitCode = failed ? 1 : 0;
