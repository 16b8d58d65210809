// The tuner on real timbres: notes of the General MIDI sound font rendered
// by fluidsynth (web/tests/timbres.mjs), cut into the frames the page's
// microphone gives and taken by NoteCapture one after the other as the
// panel takes them, each checked against the note's steady centre found
// offline in the rendered file itself; and that offline centre checked
// first on made-up tones whose centre is known exactly.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { expectedNote } from '../../src/tuner/capture.js';
import { frequencyOf } from '../../src/tuner/pitch.js';
import { reedTone } from '../tones.mjs';
import { captureSequence, render, steadyCentre, timbresMissing } from '../timbres.mjs';

const missing = timbresMissing();
const SIX = [0, 4, 7, 12, 16, 19]; // re1 fa#1 la1 re2 fa#2 la2 above re1, sounding
const DEVIATIONS = [12, -7, 3, -15, 20, -1]; // the bend each note is played with, cents
const NOTE = { seconds: 6, gap: 1 };

test('the offline centre: exact on made-up tones, steady, with a vibrato or a slow waver, from 37 Hz to 1.4 kHz', () => {
  const cases = [
    // frequency, vibrato { rate, depth }, within (cents)
    [37, null, 1e-3],
    [73.4, null, 1e-3],
    [220, null, 1e-3],
    [659.3, null, 1e-3],
    [1400, null, 1e-3],
    // The heterodyne's eight periods smooth a fast vibrato of a low note a
    // little, and the mean pitch of a smoothed swing differs from the
    // swing's by a few hundredths of a cent.
    [37, { rate: 5, depth: 15 }, 0.05],
    [110, { rate: 5.5, depth: 19 }, 0.05],
    [440, { rate: 6.3, depth: 8 }, 0.02],
    [1400, { rate: 4.2, depth: 12 }, 0.02],
    // Two cycles of a slow waver in the window: its period is found to
    // within a few milliseconds.
    [233, { rate: 0.7, depth: 3 }, 0.05],
  ];
  for (const [frequency, vibrato, within] of cases) {
    const label = `${frequency} Hz${vibrato ? ` with ${vibrato.rate} Hz ±${vibrato.depth} c` : ''}`;
    const samples = reedTone({ frequency, sampleRate: 48000, seconds: 5, vibrato, seed: Math.round(frequency) });
    // The nominal pitch 13 cents off the tone's, as a note's nominal is.
    const nominal = frequency * 2 ** (13 / 1200);
    const got = steadyCentre(samples, { from: 1, to: 4, nominal });
    assert.ok(Math.abs(got.cents + 13) <= within, `${label}: ${got.cents + 13} cents off`);
    if (vibrato && vibrato.depth > 5) {
      assert.ok(Math.abs(got.period - 1 / vibrato.rate) < 0.01, `${label}: period ${got.period}`);
    } else if (!vibrato) {
      assert.equal(got.period, null, label);
      assert.ok(got.swing < 0.1 && Math.abs(got.drift) < 0.01, `${label}: swing ${got.swing}, drift ${got.drift}`);
    }
    // Each harmonic alone gives the same centre.
    const ranks = [1, 2, 3].filter((k) => k * nominal <= 3000);
    for (const k of ranks) {
      const alone = steadyCentre(samples, { from: 1, to: 4, nominal, ranks: [k] });
      assert.ok(Math.abs(alone.cents - got.cents) <= within, `${label}, harmonic ${k}: ${alone.cents} against ${got.cents}`);
    }
  }
  // A drift of 2 cents a second is measured as such, over the pitch's span
  // (the window less one heterodyne's length, 41 ms here).
  const drifting = reedTone({ frequency: 196, sampleRate: 48000, seconds: 5, bend: (t) => 2 * t, seed: 3 });
  const got = steadyCentre(drifting, { from: 1, to: 4, nominal: 196 });
  assert.ok(Math.abs(got.drift - 2 * (3 - 8 / 196)) < 0.02 && Math.abs(got.cents - 5) < 0.05, `drift ${got.drift}, centre ${got.cents}`);
});

// The six notes of an instrument, sounding from `base` (re1), played at the
// deviations above; each note's reference is its steady centre over its
// middle three seconds.
function sixNotes(program, base, extra = {}) {
  const notes = SIX.map((step, i) => ({ midi: base + step, cents: DEVIATIONS[i], ...NOTE, ...extra }));
  const rendered = render({ program, notes });
  const references = notes.map((n, i) => steadyCentre(rendered.samples, {
    from: rendered.onsets[i] + 1.5, to: rendered.onsets[i] + 4.5, nominal: frequencyOf(n.midi),
  }));
  return { notes, rendered, references };
}

// Takes the six notes in order as the panel does: each upper note held to
// the octave of the lower one already taken.
function takeSix(rendered, transposition) {
  return captureSequence(rendered.samples, {
    expectations: (i, taken) => expectedNote(i, transposition, taken.map((t) => (t.capture ? t.capture.frequency : null))),
    count: 6,
    options: { transposition },
  });
}

const INSTRUMENTS = [
  // name, program, re1 sounding, transposition, largest error (cents)
  ['bassoon', 70, 50, 'C', 1],
  ['English horn', 69, 55, 'F', 3],
  ['alto saxophone', 65, 53, 'Eb', 2],
  ['contrabassoon (the bassoon two octaves down: D1 to A2)', 70, 26, 'C', 2.5],
];

for (const [name, program, base, transposition, within] of INSTRUMENTS) {
  test(`real timbres: the six notes of the ${name} captured in order, each in its octave, near its steady centre`, { skip: missing ?? false }, () => {
    const { notes, rendered, references } = sixNotes(program, base);
    const taken = takeSix(rendered, transposition);
    const errors = [];
    taken.forEach((t, i) => {
      const label = `${name} note ${i + 1} (${notes[i].midi})`;
      assert.ok(t.capture, `${label}: not captured`);
      assert.equal(t.capture.note.sounding, notes[i].midi, `${label}: taken in another octave`);
      const error = t.capture.cents - references[i].cents;
      assert.ok(Math.abs(error) <= within, `${label}: ${t.capture.cents.toFixed(2)} c against ${references[i].cents.toFixed(2)} c`);
      assert.ok(t.at - rendered.onsets[i] <= 4, `${label}: taken ${(t.at - rendered.onsets[i]).toFixed(2)} s after it started`);
      errors.push(Math.abs(error));
    });
    errors.sort((a, b) => a - b);
    assert.ok((errors[2] + errors[3]) / 2 <= within / 2, `${name}: median error ${(errors[2] + errors[3]) / 2}`);
  });
}

test('real timbres: the bassoon\'s A3, whose fundamental is weak, is taken as A3, and A4 after it as its octave', { skip: missing ?? false }, () => {
  const { rendered, references } = sixNotes(70, 50);
  const taken = takeSix(rendered, 'C');
  assert.equal(taken[2].capture.note.sounding, 57);
  // While la2 is asked for, fa#2 still sounds for a moment and is refused;
  // la2 itself is not.
  assert.deepEqual(taken[5].refusals.filter((r) => r.heard.name === 'A'), [], 'la2 is not refused');
  assert.equal(taken[5].capture.note.sounding, 69);
  assert.ok(Math.abs(taken[2].capture.cents - references[2].cents) <= 1);
});

test('real timbres: an A2 played 23 cents flat whose attack is heard as G#2 is taken on its steady part', { skip: missing ?? false }, () => {
  // The attack starts 90 cents below the note (G#2 +33) and slides up to
  // it over 0.4 s, then the note holds at A2 -23.
  for (const [program, transposition] of [[70, 'C'], [66, 'Bb']]) {
    const note = { midi: 45, cents: -23, seconds: 6, gap: 1, attack: { cents: -90, seconds: 0.4 } };
    const rendered = render({ program, notes: [note] });
    const reference = steadyCentre(rendered.samples, { from: rendered.onsets[0] + 1.5, to: rendered.onsets[0] + 4.5, nominal: frequencyOf(45) });
    const [taken] = captureSequence(rendered.samples, { expectations: [{ pitchClass: 9 }], options: { transposition } });
    const label = `program ${program}`;
    assert.ok(taken.capture, `${label}: not captured (refused as ${taken.refusals.map((r) => r.heard.name).join(', ')})`);
    assert.equal(taken.capture.note.sounding, 45, label);
    // The bassoon's A2 reads 2 cents from its offline centre with no
    // attack at all (the contrabassoon's la2 below).
    assert.ok(Math.abs(taken.capture.cents - reference.cents) <= 2.5, `${label}: ${taken.capture.cents} against ${reference.cents}`);
    assert.ok(reference.cents < -15, `${label}: the note is flat (${reference.cents})`);
    assert.ok(taken.capture.settledAfter >= 0.4, `${label}: the attack is left out (${taken.capture.settledAfter} s)`);
  }
});

test('real timbres: re2 played an octave away from re1 is refused as the octave, and taken once played right', { skip: missing ?? false }, () => {
  // re1 D3, then D5 where re2 (D4) is asked for, then D4.
  const notes = [50, 74, 62].map((midi) => ({ midi, cents: 5, ...NOTE }));
  const rendered = render({ program: 70, notes });
  const expectations = (i, taken) => (i === 0 ? { pitchClass: 2 } : { pitchClass: 2, octaveAbove: taken[0].capture.frequency });
  const taken = captureSequence(rendered.samples, { expectations, count: 2 });
  assert.equal(taken[0].capture.note.sounding, 50);
  // re1's D3 rings on for a moment, then the D5: both refused as octaves.
  const refusal = taken[1].refusals.find((r) => r.heard.octave === 5);
  assert.ok(refusal, `the D5 is refused: ${JSON.stringify(taken[1].refusals)}`);
  assert.deepEqual([refusal.reason, refusal.heard.name], ['octave', 'D']);
  assert.ok(refusal.time > rendered.onsets[1] && refusal.time < rendered.onsets[1] + 1.5, `refused at ${refusal.time} s`);
  assert.ok(taken[1].refusals.every((r) => r.reason === 'octave'));
  assert.equal(taken[1].capture.note.sounding, 62);
  assert.ok(taken[1].at > rendered.onsets[2], 'taken from the D4 only');
});

test('real timbres: a note that drifts while held is said to', { skip: missing ?? false }, () => {
  // The bend rises 12 cents over the six seconds: 6 over the capture's
  // window or so.
  const rendered = render({ program: 71, notes: [{ midi: 62, cents: 0, seconds: 6, gap: 1, drift: 12 }] });
  const [taken] = captureSequence(rendered.samples, { expectations: [{ pitchClass: 2 }] });
  assert.ok(taken.capture.drift > 3, `drift ${taken.capture.drift}`);
  assert.match(taken.capture.driftMessage, /^the pitch rose \d+ cents while you held it: hold it steadier or take it again$/);
  const steady = captureSequence(render({ program: 71, notes: [{ midi: 62, cents: 0, seconds: 6, gap: 1 }] }).samples, { expectations: [{ pitchClass: 2 }] });
  assert.equal(steady[0].capture.driftMessage, null, `steady note: drift ${steady[0].capture.drift}`);
});
