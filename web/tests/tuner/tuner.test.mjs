// The tuner's core without a browser: made-up reed tones, cut into the frames
// an analyser polled at each animation frame would give, read by pitch.js and
// taken by capture.js; note names under each transposition and reference A;
// the test tones' WAV files.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createPitchDetector, frequencyOf, noteOf, soundingSemitones } from '../../src/tuner/pitch.js';
import { expectedNote, NoteCapture, soundingPitchClass } from '../../src/tuner/capture.js';
import { frames, reedTone, seededRandom, wavBytes } from '../tones.mjs';
import { captureSequence } from '../timbres.mjs';
import { DEFAULT_SETTINGS, fieldText, NoteSequence, readSettings, signed } from '../../src/tuner/sequence.js';

const RATE = 48000;
const SIZE = 2048;
const HOP = 800; // 48 kHz read 60 times a second
const ONSET = 0.3; // seconds of silence (or noise) before each tone

const detect = createPitchDetector(SIZE);

// Plays the samples to a capture frame by frame until it leaves waiting and
// collecting, and gives that state with the tone time it came at.
// `start`: the time of the samples' start, for a capture fed before.
function play(capture, samples, start = 0) {
  let status = capture.status;
  for (const { time, frame } of frames(samples, { size: SIZE, hop: HOP, sampleRate: RATE })) {
    status = capture.feed({ time: start + time, ...detect(frame, RATE) });
    if (status.state === 'captured' || status.state === 'refused') return { status, after: time - ONSET };
  }
  return { status, after: null };
}

// Long enough for the capture's window, from 1.5 s to 3.7 s after the tone starts.
function tone(options) {
  return reedTone({ sampleRate: RATE, seconds: 4, silence: ONSET, ...options });
}

const median = (values) => values.slice().sort((a, b) => a - b)[values.length >> 1];

// Sounding note numbers from about 100 Hz (G#2) to about 950 Hz (A#5) with
// deviations from -40 to +40 cents, each played clean, with noise 20 dB
// below it, and with a 5 Hz vibrato of ±15 cents (and the same noise).
const NOTES = [44, 47, 50, 54, 57, 61, 62, 66, 69, 73, 76, 79, 82];
const DEVIATIONS = [-40, -23, -8, 0, 11, 29, 40];
const KINDS = [
  { kind: 'clean', snrDb: null, vibrato: null, within: 0.5 },
  { kind: '20 dB noise', snrDb: 20, vibrato: null, within: 0.5 },
  { kind: 'vibrato', snrDb: 20, vibrato: { rate: 5, depth: 15 }, within: 1 },
];
const CASES = NOTES.flatMap((note, i) => KINDS.map((k, j) => ({
  ...k, note, cents: DEVIATIONS[(i + 2 * j) % DEVIATIONS.length], seed: 1 + 3 * i + j,
})));

test('capture: the deviation of generated tones from 100 to 1000 Hz, clean, noisy and with vibrato', () => {
  const errors = { clean: [], '20 dB noise': [], vibrato: [] };
  for (const c of CASES) {
    const label = `${c.kind} note ${c.note} at ${c.cents} cents`;
    const frequency = frequencyOf(c.note + c.cents / 100);
    assert.ok(frequency > 99 && frequency < 1001, label);
    const capture = new NoteCapture({ pitchClass: c.note % 12 });
    const { status, after } = play(capture, tone({ frequency, snrDb: c.snrDb, vibrato: c.vibrato, seed: c.seed }));
    assert.equal(status.state, 'captured', label);
    const { capture: got } = status;
    // The note itself, octave included, not merely its pitch class.
    assert.equal(got.note.sounding, c.note, label);
    const error = got.cents - c.cents;
    assert.ok(Math.abs(error) <= c.within, `${label}: off by ${error.toFixed(3)} cents`);
    assert.ok(Math.abs(1200 * Math.log2(got.frequency / frequency) - error) < 1e-6, label);
    // The window runs from 1.5 s to 3.7 s after the first clear frame.
    assert.ok(after <= 3.8, `${label}: taken ${after.toFixed(3)} s after the tone started`);
    assert.ok(got.seconds >= 2.1 && got.seconds <= 2.25 && got.frames >= 125, `${label}: ${got.seconds} s, ${got.frames} frames`);
    assert.ok(got.settledAfter >= 0.65 && got.settledAfter <= 0.9, `${label}: settled after ${got.settledAfter} s`);
    assert.ok(Math.abs(got.drift) < 1 && got.driftMessage === null, `${label}: drift ${got.drift}`);
    // The spread tells a steady tone from a swinging one: the middle half of
    // a ±15 cents swing spans 2 x 15 x sin(45°), about 21 cents.
    if (c.vibrato) assert.ok(got.spread > 17 && got.spread < 23, `${label}: spread ${got.spread}`);
    else assert.ok(got.spread < 5, `${label}: spread ${got.spread}`);
    errors[c.kind].push(Math.abs(error));
  }
  for (const kind of ['clean', '20 dB noise']) {
    assert.ok(median(errors[kind]) <= 0.1, `${kind}: median error ${median(errors[kind])}`);
  }
});

test('capture: generated tones over the whole range, a contrabassoon\'s D1 (37 Hz) to 1.4 kHz, through the microphone\'s long frames', () => {
  const lowest = soundingSemitones(37);
  const highest = soundingSemitones(1400);
  const errors = { clean: [], noisy: [] };
  for (let i = 0; i < 14; i++) {
    const exact = lowest + (i * (highest - lowest)) / 13;
    const note = Math.round(exact);
    for (const snrDb of [null, 20]) {
      const label = `${frequencyOf(exact).toFixed(2)} Hz${snrDb ? ' with 20 dB noise' : ''}`;
      const samples = reedTone({ frequency: frequencyOf(exact), sampleRate: RATE, seconds: 4, silence: ONSET, snrDb, seed: 40 + i });
      const [taken] = captureSequence(samples, { expectations: [{ pitchClass: ((note % 12) + 12) % 12 }] });
      assert.ok(taken.capture, `${label}: not taken`);
      assert.equal(taken.capture.note.sounding, note, label);
      assert.ok(taken.at - ONSET <= 4, `${label}: taken after ${taken.at - ONSET} s`);
      errors[snrDb ? 'noisy' : 'clean'].push(Math.abs(taken.capture.cents - (exact - note) * 100));
    }
  }
  assert.ok(Math.max(...errors.clean) <= 0.05, `clean: ${errors.clean.map((e) => e.toFixed(3))}`);
  // White noise 20 dB below scatters the low notes' frames by a cent or
  // more, and three seconds of them leave about a tenth of a cent.
  assert.ok(median(errors.noisy) <= 0.15 && Math.max(...errors.noisy) <= 0.6, `noisy: ${errors.noisy.map((e) => e.toFixed(3))}`);
});

test('detector: a weak fundamental read at its own period, an ambiguous one left to the octave expected, a clear one kept', () => {
  const detectLong = createPitchDetector(SIZE, { longFrameSize: 8192 });
  const harmonics = (frequency, amplitudes) => Float32Array.from({ length: 8192 }, (_, n) => amplitudes
    .reduce((v, a, k) => v + 0.3 * a * Math.sin((2 * Math.PI * (k + 1) * frequency * n) / RATE + k), 0));
  const cents = (a, b) => 1200 * Math.log2(a / b);
  const cases = [
    // fundamental, harmonics' amplitudes, expected (Hz), read, lower reading
    // Odd harmonics, the third strongest: the method alone reads 1503 Hz.
    [500, [0.28, 0, 1, 0, 0, 0.5], null, 500, 250],
    // A bassoon's A3, loosely: the method alone reads A4.
    [220, [0.1, 1, 0.15, 0.6, 0.1, 0.4], null, 220, null],
    // Fainter still: A4 repeats nearly as well, so the frame says both ...
    [220, [0.03, 1, 0.05, 0.6, 0.05, 0.4], null, 440, 220],
    // ... and the octave expected decides.
    [220, [0.03, 1, 0.05, 0.6, 0.05, 0.4], 220, 220, null],
    // A plain A4 stays A4 when A3 is expected: the octave error is caught.
    [440, [1, 0.5, 0.3, 0.2], 220, 440, 220],
    // A contrabassoon's D1 on the long frame.
    [36.71, [0.5, 1, 0.7, 0.5, 0.3], null, 36.71, null],
  ];
  for (const [frequency, amplitudes, expected, read, lower] of cases) {
    const label = `${frequency} Hz ${amplitudes.join(',')}${expected ? `, ${expected} Hz expected` : ''}`;
    const got = detectLong(harmonics(frequency, amplitudes), RATE, expected);
    assert.ok(Math.abs(cents(got.frequency, read)) < 0.05, `${label}: read ${got.frequency}`);
    assert.ok(got.clarity > 0.95, `${label}: clarity ${got.clarity}`);
    if (lower === null) assert.ok(got.lower === null || got.lower.clarity < got.clarity + 0.04, label);
    else assert.ok(Math.abs(cents(got.lower.frequency, lower)) < 0.05, `${label}: lower ${JSON.stringify(got.lower)}`);
  }
});

test('capture: a breath that sags now and then leaves the deviation at the steady pitch', () => {
  // A tenth of the time 25 cents flat: an average of the frames would read
  // the note about 2.5 cents flat.
  const sag = (t) => (t % 0.5 >= 0.45 ? -25 : 0);
  for (const [note, cents, snrDb] of [[57, 12, null], [69, -30, 20], [50, 0, 20]]) {
    const frequency = frequencyOf(note + cents / 100);
    const { status } = play(new NoteCapture({ pitchClass: note % 12 }), tone({ frequency, bend: sag, snrDb, seed: note }));
    assert.equal(status.state, 'captured', `note ${note}`);
    assert.ok(Math.abs(status.capture.cents - cents) <= 0.5, `note ${note}: ${status.capture.cents} for ${cents}`);
  }
});

test('capture: a wrong note or octave is refused with what was heard; the right one is taken', () => {
  const re1 = frequencyOf(50.1); // D3, 10 cents sharp
  const cases = [
    // expected, played (sounding note, cents), transposition, outcome, heard as read
    [{ pitchClass: 2 }, [52, 5], 'C', 'pitch-class', ['E', 3]],
    [{ pitchClass: 2 }, [51, -20], 'C', 'pitch-class', ['D#', 3]],
    [{ pitchClass: 9 }, [70, -45], 'C', 'pitch-class', ['A#', 4]],
    [{ pitchClass: 0 }, [62, 0], 'Bb', 'pitch-class', ['E', 4]],
    [{ pitchClass: 2, octaveAbove: re1 }, [50, 5], 'C', 'octave', ['D', 3]],
    [{ pitchClass: 2, octaveAbove: re1 }, [74, 5], 'C', 'octave', ['D', 5]],
    [{ pitchClass: 2, octaveAbove: re1 }, [62, -30], 'C', 'captured', ['D', 4]],
    [{ pitchClass: 2 }, [74, 5], 'C', 'captured', ['D', 5]],
    [{ pitchClass: 0, octaveAbove: frequencyOf(48) }, [60, 0], 'Bb', 'captured', ['D', 4]],
  ];
  for (const [expected, [note, cents], transposition, outcome, [name, octave]] of cases) {
    const label = `${JSON.stringify(expected)} played ${note}${cents >= 0 ? '+' : ''}${cents} (${transposition})`;
    const capture = new NoteCapture(expected, { transposition });
    const { status } = play(capture, tone({ frequency: frequencyOf(note + cents / 100), snrDb: 20, seed: note }));
    if (outcome === 'captured') {
      assert.equal(status.state, 'captured', label);
      assert.deepEqual([status.capture.note.name, status.capture.note.octave], [name, octave], label);
      assert.ok(Math.abs(status.capture.cents - cents) <= 0.5, label);
    } else {
      assert.equal(status.state, 'refused', label);
      assert.equal(status.reason, outcome, label);
      assert.deepEqual([status.heard.name, status.heard.octave, status.heard.sounding], [name, octave, note], label);
      assert.ok(Math.abs(status.heard.cents - cents) <= 3, `${label}: heard ${status.heard.cents}`);
    }
  }
});

test('capture: a refused tone stays refused while it lasts; after reset a note is taken again', () => {
  const capture = new NoteCapture({ pitchClass: 9 });
  const wrong = tone({ frequency: frequencyOf(67), seed: 5 });
  let refusals = 0;
  for (const { time, frame } of frames(wrong, { size: SIZE, hop: HOP, sampleRate: RATE })) {
    const status = capture.feed({ time, ...detect(frame, RATE) });
    if (status.state === 'refused') refusals++;
    else assert.ok(refusals === 0, `left refused at ${time} s while the wrong tone went on`);
  }
  assert.ok(refusals > 60, 'refused for the rest of the tone');

  const first = play(new NoteCapture({ pitchClass: 9 }), tone({ frequency: frequencyOf(69.2), seed: 6 }));
  assert.equal(first.status.state, 'captured');
  const again = new NoteCapture({ pitchClass: 9 });
  play(again, tone({ frequency: frequencyOf(69.2), seed: 6 }));
  const taken = again.status.capture;
  // Once captured, another tone changes nothing ...
  assert.equal(play(again, tone({ frequency: frequencyOf(68.6), seed: 7 }), 10).status.capture, taken);
  // ... until the note is taken again.
  again.reset();
  assert.deepEqual(again.status, { state: 'waiting' });
  const retaken = play(again, tone({ frequency: frequencyOf(68.6), seed: 7 }), 20);
  assert.equal(retaken.status.state, 'captured');
  assert.ok(Math.abs(retaken.status.capture.cents + 40) <= 0.5, `retaken at ${retaken.status.capture.cents}`);
  assert.ok(Math.abs(first.status.capture.cents - 20) <= 0.5);
});

test('capture: noise alone, or a tone broken off before its two seconds, is not taken', () => {
  const random = seededRandom(2);
  const noise = Float32Array.from({ length: 3 * RATE }, () => 0.6 * random() - 0.3);
  assert.equal(play(new NoteCapture({ pitchClass: 7 }), noise).status.state, 'waiting');
  // 0.8 s of tone, 0.4 s of silence, then the tone again: the take starts over.
  const note = frequencyOf(55.15);
  const broken = tone({ frequency: note, seconds: 0.8, seed: 8 });
  const rest = reedTone({ frequency: note, sampleRate: RATE, seconds: 4, silence: 0.4, seed: 8 });
  const samples = new Float32Array(broken.length + rest.length);
  samples.set(broken);
  samples.set(rest, broken.length);
  const { status, after } = play(new NoteCapture({ pitchClass: 7 }), samples);
  assert.equal(status.state, 'captured');
  assert.ok(after > 0.8 + 0.4 + 3.4, `taken ${after} s after the first start, across the break`);
  assert.ok(Math.abs(status.capture.cents - 15) <= 0.5);
});

test('note names: the nearest note as the player reads it, and the deviation in cents', () => {
  const cases = [
    // frequency, reference A, transposition, name, octave, midi, cents
    [440, 440, 'C', 'A', 4, 69, 0],
    [frequencyOf(62), 440, 'C', 'D', 4, 62, 0],
    [frequencyOf(62), 440, 'Bb', 'E', 4, 64, 0],
    [frequencyOf(62), 440, 'Eb', 'B', 4, 71, 0],
    [frequencyOf(62), 440, 'F', 'A', 4, 69, 0],
    [frequencyOf(66 - 0.12, 442), 442, 'C', 'F#', 4, 66, -12],
    [frequencyOf(66 - 0.12, 442), 442, 'Bb', 'G#', 4, 68, -12],
    [frequencyOf(38 + 0.499), 440, 'C', 'D', 2, 38, 49.9],
    [frequencyOf(38 + 0.501), 440, 'C', 'D#', 2, 39, -49.9],
    [frequencyOf(83.4), 440, 'Eb', 'G#', 6, 92, 40],
    [415, 415, 'C', 'A', 4, 69, 0],
    [440, 415, 'C', 'A#', 4, 70, 1200 * Math.log2(440 / 415) - 100],
    [466, 466, 'F', 'E', 5, 76, 0],
    [415, 440, 'C', 'G#', 4, 68, 1200 * Math.log2(415 / 440) + 100],
    [frequencyOf(48, 430), 430, 'C', 'C', 3, 48, 0],
    [frequencyOf(48, 430), 440, 'C', 'C', 3, 48, 1200 * Math.log2(430 / 440)],
    [frequencyOf(47.4, 415), 440, 'C', 'A#', 2, 46, 1200 * Math.log2(415 / 440) + 40 + 100],
  ];
  for (const [frequency, referenceA, transposition, name, octave, midi, cents] of cases) {
    const got = noteOf(frequency, { referenceA, transposition });
    const label = `${frequency} Hz at A = ${referenceA} (${transposition})`;
    assert.deepEqual([got.name, got.octave, got.midi], [name, octave, midi], label);
    assert.ok(Math.abs(got.cents - cents) < 1e-6, `${label}: ${got.cents} cents`);
    // Moving the names by whole semitones leaves the deviation as it is.
    for (const other of ['C', 'Bb', 'Eb', 'F']) {
      assert.equal(noteOf(frequency, { referenceA, transposition: other }).cents, got.cents, `${label} as ${other}`);
      assert.equal(noteOf(frequency, { referenceA, transposition: other }).sounding, got.sounding, label);
    }
  }
  assert.deepEqual(noteOf(440), noteOf(440, { referenceA: 440, transposition: 'C' }));
  for (const bad of [414.9, 466.1, NaN]) {
    assert.throws(() => noteOf(440, { referenceA: bad }), RangeError, `reference A ${bad}`);
    assert.throws(() => new NoteCapture({ pitchClass: 2 }, { referenceA: bad }), RangeError, `reference A ${bad}`);
  }
  assert.throws(() => noteOf(440, { transposition: 'G' }), RangeError);
  assert.throws(() => noteOf(0), RangeError);
});

test('the six notes: the sounding pitch class each transposition asks for, and the octave held to', () => {
  const cases = [
    // transposition, sounding pitch classes of re, fa#, la
    ['C', [2, 6, 9]],
    ['Bb', [0, 4, 7]],
    ['Eb', [5, 9, 0]],
    ['F', [7, 11, 2]],
  ];
  for (const [transposition, classes] of cases) {
    assert.deepEqual([2, 6, 9].map((w) => soundingPitchClass(w, transposition)), classes, transposition);
    // The name read back from a sounding note of that class is the written one.
    assert.deepEqual(classes.map((pc) => noteOf(frequencyOf(48 + pc), { transposition }).name), ['D', 'F#', 'A'], transposition);
    assert.deepEqual([0, 1, 2, 3, 4, 5].map((i) => expectedNote(i, transposition).pitchClass), [...classes, ...classes]);
  }
  const taken = [146.9, null, 221.1];
  assert.deepEqual([0, 1, 2, 3, 4, 5].map((i) => expectedNote(i, 'C', taken).octaveAbove), [null, null, null, 146.9, null, 221.1]);
});

test('test tones: the WAV file holds the samples as 16-bit PCM mono at the given rate', () => {
  const samples = Float32Array.from([0, 0.5, -0.5, 1, -1, 2, -2]);
  const bytes = wavBytes(samples, 44100);
  assert.equal(bytes.length, 44 + 2 * samples.length);
  assert.deepEqual([bytes.toString('ascii', 0, 4), bytes.toString('ascii', 8, 16), bytes.toString('ascii', 36, 40)], ['RIFF', 'WAVEfmt ', 'data']);
  assert.deepEqual(
    [bytes.readUInt32LE(4), bytes.readUInt32LE(16), bytes.readUInt16LE(20), bytes.readUInt16LE(22), bytes.readUInt32LE(24), bytes.readUInt32LE(28), bytes.readUInt16LE(32), bytes.readUInt16LE(34), bytes.readUInt32LE(40)],
    [36 + 14, 16, 1, 1, 44100, 88200, 2, 16, 14],
  );
  const read = Array.from({ length: samples.length }, (_, i) => bytes.readInt16LE(44 + 2 * i));
  assert.deepEqual(read, [0, 16384, -16384, 32767, -32767, 32767, -32767]);
  // The tone itself: its noise at the ratio asked for.
  const clean = reedTone({ frequency: 300, seconds: 1, seed: 4 });
  const noisy = reedTone({ frequency: 300, seconds: 1, snrDb: 20, seed: 4 });
  const power = (a) => a.reduce((s, v) => s + v * v, 0) / a.length;
  const noise = clean.map((v, i) => noisy[i] - v);
  assert.ok(Math.abs(10 * Math.log10(power(clean) / power(noise)) - 20) < 0.3);
});

test('the panel\'s words and values: settings kept or defaulted, a deviation for the form, what is said of each state', () => {
  const storage = (text, fail = false) => () => ({
    getItem: () => {
      if (fail) throw new DOMException('refused', 'SecurityError');
      return text;
    },
  });
  const cases = [
    [null, DEFAULT_SETTINGS],
    ['{"referenceA":442,"transposition":"Bb"}', { ...DEFAULT_SETTINGS, referenceA: 442, transposition: 'Bb' }],
    ['{"referenceA":400,"transposition":"G"}', DEFAULT_SETTINGS],
    ['{"referenceA":"442"}', DEFAULT_SETTINGS],
    ['not json', DEFAULT_SETTINGS],
  ];
  for (const [text, expected] of cases) assert.deepEqual(readSettings(storage(text)), expected, String(text));
  assert.deepEqual(readSettings(storage(null, true)), DEFAULT_SETTINGS);

  assert.deepEqual([12.34, 12.35000001, -0.04, -0.06, 0, 39.96].map(fieldText), ['12.3', '12.4', '0.0', '-0.1', '0.0', '40.0']);

  // What the sequence says of each state of a capture (now its method,
  // in the page's language).
  const sequence = new NoteSequence({ ...DEFAULT_SETTINGS, takes: 1 });
  const heard = { name: 'E', octave: 4, sounding: 64 };
  assert.equal(sequence.captureMessage({ state: 'waiting' }), 'Play re1 and hold it.');
  assert.equal(sequence.captureMessage({ state: 'collecting', heard: { ...heard, name: 'D', sounding: 62 } }), 'Hearing re1 (D4): hold it steady.');
  assert.equal(sequence.captureMessage({ state: 'refused', reason: 'pitch-class', heard }), 'Heard E4, which is not re1. Play re1.');
  sequence.index = 3;
  sequence.why = { kind: 'over', lower: 0 };
  assert.equal(sequence.captureMessage({ state: 'refused', reason: 'octave', heard: { name: 'D', octave: 6, sounding: 86 } }),
    'Heard D6, not re2: re2 is the octave above re1. Play re2.');
  assert.deepEqual([3.04, -0.04, -2.5, 0].map((cents) => sequence.say('noteCaptured', { label: 'la1', cents: signed(cents) })),
    ['la1 captured: +3.0 cents.', 'la1 captured: 0.0 cents.', 'la1 captured: -2.5 cents.', 'la1 captured: 0.0 cents.']);
});
