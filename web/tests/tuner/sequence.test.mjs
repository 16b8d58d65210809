// The six-note sequence of the Measure panel, fed steady tones as the pitch
// detector would report them (60 frames a second): the order of the notes,
// the words said, a note still held when the next is asked for, a wrong
// octave, a note taken again, and the six started afresh on a change of
// settings.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { frequencyOf } from '../../src/tuner/pitch.js';
import { DEFAULT_SETTINGS, NoteSequence, settingsFrom } from '../../src/tuner/sequence.js';

const RATE = 60;
// The tests of the order and the words take each note once; several takes
// are tested on their own below.
const ONCE = { ...DEFAULT_SETTINGS, takes: 1 };
// Sounding notes of re1 fa#1 la1 re2 fa#2 la2 on an instrument in C.
const IN_C = [50, 54, 57, 62, 66, 69];

// Feeds `seconds` of a steady tone (sounding note number, cents; long
// enough by default for a capture, which takes the steady part of a held
// note from 1.5 s to 3.7 s after it starts) from
// `clock.t` on; gives every step the sequence answered, nulls left out.
function play(sequence, clock, note, cents, { seconds = 4, referenceA = 440 } = {}) {
  const steps = [];
  const frequency = frequencyOf(note + cents / 100, referenceA);
  for (let end = clock.t + seconds; clock.t < end; clock.t += 1 / RATE) {
    const step = sequence.feed({ time: clock.t, frequency, clarity: 0.99 });
    if (step) steps.push(step);
  }
  return steps;
}
const prompts = (steps) => steps.filter((s) => s.prompt !== undefined).map((s) => s.prompt);

test('sequence: the six notes in order, each said as it is heard and taken, then put in the form', () => {
  const sequence = new NoteSequence(ONCE);
  assert.equal(sequence.prompt(), 'Next: re1 (written D). Start the microphone to measure it.');
  assert.equal(sequence.feed({ time: 0, frequency: 147, clarity: 1 }), null, 'no capture before the microphone opens');
  sequence.listen();
  assert.equal(sequence.prompt(), 'Play re1 and hold it.');
  const clock = { t: 0 };
  const cents = [-12.34, 3.96, 0.04, 20, -7.5, 41];
  const said = [];
  IN_C.forEach((note, i) => {
    const steps = play(sequence, clock, note, cents[i]);
    said.push(...prompts(steps));
    const progress = steps.filter((s) => s.progress !== null).map((s) => s.progress);
    assert.ok(progress.length > 30 && progress.every((p, k) => p >= 0 && p < 1 && (k === 0 || p >= progress[k - 1])), `note ${i}: progress`);
    assert.equal(steps.filter((s) => s.captured).length, 1, `note ${i} taken once`);
    assert.equal(steps.some((s) => s.finished), i === 5, `note ${i}: finished only at the last`);
  });
  // The first frame of a fresh capture says what it waits for; after a
  // capture, the next note was already asked for in the same words.
  assert.deepEqual(said, [
    'Play re1 and hold it.', 'Hearing re1 (D3): hold it steady.', 're1 captured: -12.3 cents. Play fa#1 and hold it.',
    'Hearing fa#1 (F#3): hold it steady.', 'fa#1 captured: +4.0 cents. Play la1 and hold it.',
    'Hearing la1 (A3): hold it steady.', 'la1 captured: 0.0 cents. Play re2 and hold it.',
    'Hearing re2 (D4): hold it steady.', 're2 captured: +20.0 cents. Play fa#2 and hold it.',
    'Hearing fa#2 (F#4): hold it steady.', 'fa#2 captured: -7.5 cents. Play la2 and hold it.',
    'Hearing la2 (A4): hold it steady.', 'la2 captured: +41.0 cents. All six notes are captured: "Use these values" puts them into the answer form.',
  ]);
  assert.deepEqual(sequence.fieldTexts(), ['-12.3', '4.0', '0.0', '20.0', '-7.5', '41.0']);
  const rows = sequence.rows();
  assert.deepEqual(rows.map((r) => r.cents), ['-12.3', '+4.0', '0.0', '+20.0', '-7.5', '+41.0']);
  assert.ok(rows.every((r) => r.retake && !r.current));
  assert.match(rows[5].heard, /^A4, 45\d\.\d\d Hz$/);
  assert.ok(Math.abs(rows[0].value + 12.34) < 0.01);
});

test('sequence: the note just taken, still held, is no wrong note; another note is refused, a wrong octave named', () => {
  const sequence = new NoteSequence(ONCE);
  sequence.listen();
  const clock = { t: 0 };
  play(sequence, clock, 50, 0);
  assert.deepEqual(prompts(play(sequence, clock, 50, 0, { seconds: 1 })), [], 're1 still sounding while fa#1 is asked for');
  assert.deepEqual(prompts(play(sequence, clock, 52, 0, { seconds: 1 })), ['Heard E3, which is not fa#1. Play fa#1.']);
  play(sequence, clock, 0, 0, { seconds: 0.5 }); // silence ends the refused tone
  play(sequence, clock, 54, 0);
  play(sequence, clock, 57, 0);
  const octave = prompts(play(sequence, clock, 74, 0, { seconds: 2 }));
  assert.deepEqual(octave, ['Heard D5, not re2: re2 is the octave above re1. Play re2.']);
  assert.equal(sequence.index, 3);
});

test('sequence: a note taken again is asked for next, and the six are complete again once it is', () => {
  const sequence = new NoteSequence(ONCE);
  sequence.listen();
  const clock = { t: 0 };
  for (const note of IN_C) play(sequence, clock, note, 5);
  assert.equal(sequence.index, null);
  sequence.retake(2);
  assert.equal(sequence.fieldTexts(), null);
  assert.deepEqual(sequence.rows().map((r) => [r.cents, r.current, r.retake]), [
    ['+5.0', false, true], ['+5.0', false, true], ['next', true, false], ['+5.0', false, true], ['+5.0', false, true], ['+5.0', false, true],
  ]);
  assert.equal(sequence.prompt(), 'Play la1 and hold it.');
  sequence.stopListening();
  assert.equal(sequence.prompt(), 'Next: la1 (written A). Start the microphone to measure it.');
  sequence.listen();
  const steps = play(sequence, clock, 57, -3);
  assert.ok(steps.some((s) => s.finished));
  assert.deepEqual(sequence.fieldTexts(), ['5.0', '5.0', '-3.0', '5.0', '5.0', '5.0']);
});

test('sequence: a change of settings starts the six afresh, saying so when values were thrown away', () => {
  const sequence = new NoteSequence({ ...ONCE, referenceA: 440, transposition: 'C' });
  assert.equal(sequence.changeSettings({ ...ONCE, referenceA: 440, transposition: 'C' }), null, 'the same settings change nothing');
  assert.deepEqual(sequence.changeSettings({ ...ONCE, referenceA: 442, transposition: 'C' }), { cleared: false });
  sequence.listen();
  const clock = { t: 0 };
  // At 442 Hz, re1 at 442's equal temperament is taken at 0 cents.
  play(sequence, clock, 50, 0, { referenceA: 442 });
  play(sequence, clock, 54, 0, { referenceA: 442 });
  assert.deepEqual(sequence.rows().map((r) => r.cents), ['0.0', '0.0', 'next', '', '', '']);
  const change = sequence.changeSettings({ ...ONCE, referenceA: 442, transposition: 'Bb' });
  assert.deepEqual(change, { cleared: true });
  assert.deepEqual(sequence.rows().map((r) => r.cents), ['next', '', '', '', '', '']);
  assert.equal(sequence.promptAfterChange(change), 'The captured values were cleared: they were measured with other settings. Play re1 and hold it.');
  // In B-flat, the written D sounds a tone lower: C, named as it sounds.
  const steps = prompts(play(sequence, clock, 48, 0, { referenceA: 442 }));
  assert.deepEqual(steps, ['Play re1 and hold it.', 'Hearing re1 (C3): hold it steady.', 're1 captured: 0.0 cents. Play fa#1 and hold it.']);
});

test('sequence: the reference A as typed, with a point or a comma, within its range', () => {
  const cases = [
    ['442', { settings: { ...DEFAULT_SETTINGS, referenceA: 442, transposition: 'F' } }],
    ['441,5', { settings: { ...DEFAULT_SETTINGS, referenceA: 441.5, transposition: 'F' } }],
    ['400', { errors: { referenceA: 'Write a frequency from 415 to 466 Hz.' } }],
    ['4 40', { errors: { referenceA: 'Write a frequency from 415 to 466 Hz.' } }],
    ['', { errors: { referenceA: 'Write a frequency from 415 to 466 Hz.' } }],
  ];
  for (const [text, expected] of cases) assert.deepEqual(settingsFrom({ referenceA: text, transposition: 'F', instrument: 'other' }), expected, text);
});
