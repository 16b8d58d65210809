// The Measure panel's model as makers measure: several takes of each note,
// averaged, with the spread between them and a take far from the others
// named; blind measuring; the octave of every note from the instrument or
// from re1; the next bocal in one step; the hints when nothing is taken;
// its words in French; the screen kept on while listening.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { frequencyOf } from '../../src/tuner/pitch.js';
import { DEFAULT_SETTINGS, NoteSequence, readSettings, settingsFrom, takesSummary } from '../../src/tuner/sequence.js';
import { re1Options } from '../../src/tuner/instruments.js';
import { TUNER_WORDS } from '../../src/tuner/words.js';
import { missingWords } from '../../src/language/words.js';
import { appliedProcessing, wakeKeeper } from '../../src/tuner/wake.js';

const RATE = 60;
const IN_C = [50, 54, 57, 62, 66, 69];

// `seconds` of a steady tone (sounding note, cents; bend(t) added cents at
// t seconds into the tone), then `rest` seconds of silence.
function play(sequence, clock, note, cents, { seconds = 4, rest = 0.4, bend = () => 0, level = -20 } = {}) {
  const steps = [];
  const start = clock.t;
  for (; clock.t < start + seconds; clock.t += 1 / RATE) {
    const frequency = frequencyOf(note + (cents + bend(clock.t - start)) / 100);
    const step = sequence.feed({ time: clock.t, frequency, clarity: 0.99, level });
    if (step) steps.push(step);
  }
  steps.push(...silence(sequence, clock, rest));
  return steps;
}
function silence(sequence, clock, seconds, { clarity = 0, level = -90 } = {}) {
  const steps = [];
  for (const end = clock.t + seconds; clock.t < end; clock.t += 1 / RATE) {
    const step = sequence.feed({ time: clock.t, frequency: clarity ? 300 : 0, clarity, level });
    if (step) steps.push(step);
  }
  return steps;
}
const prompts = (steps) => steps.filter((s) => s.prompt !== undefined).map((s) => s.prompt);
const hints = (steps) => steps.filter((s) => s.hint).map((s) => s.hint);

test('takes: three takes of each note, the value their mean, the spread between them kept for the run', () => {
  const sequence = new NoteSequence();
  assert.equal(sequence.settings.takes, 3, 'three takes by default');
  sequence.listen();
  const clock = { t: 0 };
  const takes = [[10, 11, 12.6], [-3, -2.5, -2], [0, 0.4, 0.2], [5, 5, 5], [1, 2, 3], [-8, -7, -9]];
  const said = [];
  IN_C.forEach((note, i) => takes[i].forEach((c) => said.push(...prompts(play(sequence, clock, note, c)))));
  assert.ok(said.includes('re1 take 1/3 captured: +10.0 cents. Let the note end, then play re1 take 2/3 and hold it.'), said.join(' / '));
  assert.ok(said.includes('re1 captured: +11.2 cents, the mean of 3 takes, 2.6 cents apart. Play fa#1 take 1/3 and hold it.'), said.join(' / '));
  const result = sequence.result();
  assert.equal(result.takes, 3);
  result.notes.forEach((n, i) => {
    const mean = takes[i].reduce((a, b) => a + b, 0) / 3;
    assert.ok(Math.abs(n.cents - mean) < 0.02, `${n.note}: ${n.cents} against ${mean}`);
    assert.ok(Math.abs(n.spread - (Math.max(...takes[i]) - Math.min(...takes[i]))) < 0.03, `${n.note}: spread ${n.spread}`);
    n.takes.forEach((t, k) => assert.ok(Math.abs(t - takes[i][k]) < 0.02));
  });
  assert.deepEqual(sequence.takes().map((t) => t.length), [3, 3, 3, 3, 3, 3]);
  assert.deepEqual(sequence.fieldTexts(), ['11.2', '-2.5', '0.2', '5.0', '2.0', '-8.0']);
  const rows = sequence.rows();
  assert.deepEqual(rows.map((r) => r.spread), ['2.6', '1.0', '0.4', '0.0', '2.0', '2.0']);
  assert.equal(rows[0].takes, '+10.0 · +11.0 · +12.6');
});

test('takes: a run answered with the six values measured is given their takes; a run typed otherwise, or before all six are in, none', () => {
  const sequence = new NoteSequence({ ...DEFAULT_SETTINGS, takes: 2, blind: true, instrument: 'bassoon' });
  sequence.listen();
  const clock = { t: 0 };
  // The bassoon's re1 sounds D2 or D3: D3 here, and the others above it.
  const takes = [[10, 11], [-3, -2.5], [0, 0.4], [5, 5], [1, 2], [-8, -7]];
  const read = (texts) => texts.map((t) => Math.fround(Number(t)));
  IN_C.slice(0, 5).forEach((note, i) => takes[i].forEach((c) => play(sequence, clock, note, c)));
  assert.equal(sequence.resultFor(read(['10.5', '-2.8', '0.2', '5.0', '1.5', '-7.5'])), null, 'la2 not yet taken');
  takes[5].forEach((c) => play(sequence, clock, IN_C[5], c));
  const texts = sequence.fieldTexts();
  assert.equal(texts.length, 6);
  const cases = [
    ['the six sent as the tuner wrote them', read(texts), true],
    ['the same numbers typed another way', read(texts.map((t) => String(Number(t)))), true],
    ['one changed by a tenth', read(texts.map((t, i) => (i === 3 ? (Number(t) + 0.1).toFixed(1) : t))), false],
    ['the six in another order', read([...texts].reverse()), false],
    ['five of them', read(texts.slice(0, 5)), false],
    ['none read', null, false],
  ];
  for (const [name, deviations, kept] of cases) {
    const result = sequence.resultFor(deviations);
    if (kept) assert.deepEqual(result, sequence.result(), name);
    else assert.equal(result, null, name);
  }
  const result = sequence.resultFor(read(texts));
  assert.deepEqual([result.takes, result.blind, result.instrument], [2, true, 'bassoon']);
  assert.deepEqual(result.notes.map((n) => n.takes.length), [2, 2, 2, 2, 2, 2]);
  // The next bocal started: the six just measured are no longer the tuner's.
  sequence.nextBocal();
  assert.equal(sequence.resultFor(read(texts)), null);
});

test('takes: a held note gives one take; the next take waits for the note to end', () => {
  const sequence = new NoteSequence();
  sequence.listen();
  const clock = { t: 0 };
  const steps = play(sequence, clock, 50, 4, { seconds: 12 });
  assert.equal(steps.filter((s) => s.taken).length, 1, 'twelve seconds of one note are one take');
  play(sequence, clock, 50, 6);
  assert.deepEqual(sequence.takes()[0].map(Math.round), [4, 6]);
});

test('takes: a take farther than the limit from the others is named and taken again alone', () => {
  const cases = [
    // takes, limit, the take named (index) or null, or 'both' for two
    [[1, 1.5, 6], 3, 2],
    [[1, 1.5, 3], 3, null],
    [[-4, 1, 1.2, 0.8], 3, 0],
    [[0, 4], 3, 'both'],
    [[0, 2], 3, null],
    [[1, 1.5, 6], 5, null],
  ];
  for (const [cents, limit, named] of cases) {
    const { outlier } = takesSummary(cents, limit);
    if (named === null) assert.equal(outlier, null, `${cents} within ${limit}`);
    else if (named === 'both') assert.equal(outlier.take, null, `${cents}`);
    else assert.equal(outlier.take, named, `${cents}`);
  }
  const sequence = new NoteSequence({ ...DEFAULT_SETTINGS, takes: 3 });
  sequence.listen();
  const clock = { t: 0 };
  const said = [];
  for (const c of [2, 2.4, 7.5]) said.push(...prompts(play(sequence, clock, 50, c)));
  assert.match(said.at(-1), /Take 3 of re1 is 5\.3 cents from the others, more than 3: take it again\. Play fa#1/);
  const row = sequence.rows()[0];
  assert.equal(row.outlierTake, 2);
  assert.match(row.outlier, /^Take 3 of re1/);
  sequence.retake(0, 2);
  assert.equal(sequence.index, 0);
  assert.deepEqual(sequence.rows()[0].cents, '2 of 3 takes');
  play(sequence, clock, 50, 2.2);
  assert.ok(Math.abs(sequence.noteResult(0).cents - 2.2) < 0.02);
  assert.equal(sequence.rows()[0].outlier, '');
});

test('takes: the number of takes and the limit are settings, typed with a point or a comma, kept', () => {
  const cases = [
    [{ referenceA: '440', takes: '5', outlierCents: '2,5' }, { settings: { ...DEFAULT_SETTINGS, takes: 5, outlierCents: 2.5 } }],
    [{ referenceA: '440', takes: '0', outlierCents: '3' }, { errors: { takes: 'Write a whole number of takes from 1 to 9.' } }],
    [{ referenceA: '440', takes: '2.5', outlierCents: '3' }, { errors: { takes: 'Write a whole number of takes from 1 to 9.' } }],
    [{ referenceA: '440', takes: '3', outlierCents: '0' }, { errors: { outlierCents: 'Write a number of cents from 0.5 to 20.' } }],
    [{ referenceA: '440', takes: '3', outlierCents: '3', instrument: 'englishHorn', transposition: 'C' },
      { settings: { ...DEFAULT_SETTINGS, instrument: 'englishHorn', transposition: 'F' } }],
    [{ referenceA: '440', takes: '3', outlierCents: '3', blind: true, transposition: 'C' }, { settings: { ...DEFAULT_SETTINGS, blind: true } }],
  ];
  for (const [typed, expected] of cases) assert.deepEqual(settingsFrom({ transposition: 'C', instrument: 'other', ...typed }), expected, JSON.stringify(typed));
  assert.deepEqual(settingsFrom({ referenceA: '4', takes: '3', outlierCents: '3', transposition: 'C' }, 'fr'),
    { errors: { referenceA: 'Écrivez une fréquence de 415 à 466 Hz.' } });
  const kept = (text) => readSettings(() => ({ getItem: () => text }));
  assert.deepEqual(kept(JSON.stringify({ referenceA: 442, takes: 4, outlierCents: 2, blind: true, instrument: 'bassoon', transposition: 'Eb' })),
    { referenceA: 442, transposition: 'C', instrument: 'bassoon', takes: 4, outlierCents: 2, blind: true });
  assert.deepEqual(kept(JSON.stringify({ takes: 40, outlierCents: -1, blind: 'yes', instrument: 'kazoo' })), DEFAULT_SETTINGS);
  // A change of the takes keeps what was taken; a change of instrument does not.
  const sequence = new NoteSequence({ ...DEFAULT_SETTINGS, takes: 1 });
  sequence.listen();
  play(sequence, { t: 0 }, 50, 1);
  assert.deepEqual(sequence.changeSettings({ ...DEFAULT_SETTINGS, takes: 2 }), { cleared: false });
  assert.equal(sequence.index, 0, 're1 has one take of two');
  assert.deepEqual(sequence.changeSettings({ ...DEFAULT_SETTINGS, takes: 2, instrument: 'bassoon' }), { cleared: true });
  assert.deepEqual(sequence.takes()[0], []);
});

test('octaves: the instrument\'s range gives re1\'s octave, and each note is held to re1\'s or its lower note\'s', () => {
  assert.deepEqual(re1Options('contrabassoon'), [26, 38]);
  assert.deepEqual(re1Options('bassoon'), [38, 50]);
  assert.deepEqual(['englishHorn', 'oboeDamore', 'sopranoSaxophone', 'altoSaxophone', 'tenorSaxophone', 'baritoneSaxophone'].map(re1Options),
    [[55], [59], [60], [53], [48], [41]]);
  assert.deepEqual(re1Options('other'), []);
  // An octave error on each of the six notes of an English horn (re1 G3):
  // the five before it played right, then the note an octave up, refused
  // and said, then right.
  const ENGLISH_HORN = [55, 59, 62, 67, 71, 74];
  const why = [
    'Heard G4, not re1: on the English horn, re1 sounds G3. Play re1.',
    'Heard B4, not fa#1: beside re1 as taken, fa#1 sounds B3. Play fa#1.',
    'Heard D5, not la1: beside re1 as taken, la1 sounds D4. Play la1.',
    'Heard G5, not re2: re2 is the octave above re1. Play re2.',
    'Heard B5, not fa#2: fa#2 is the octave above fa#1. Play fa#2.',
    'Heard D6, not la2: la2 is the octave above la1. Play la2.',
  ];
  for (let wrong = 0; wrong < 6; wrong++) {
    const sequence = new NoteSequence({ ...DEFAULT_SETTINGS, takes: 1, instrument: 'englishHorn', transposition: 'F' });
    sequence.listen();
    const clock = { t: 0 };
    for (let i = 0; i < wrong; i++) play(sequence, clock, ENGLISH_HORN[i], 3);
    const said = prompts(play(sequence, clock, ENGLISH_HORN[wrong] + 12, 3));
    assert.ok(said.includes(why[wrong]), `note ${wrong + 1}: ${said.join(' / ')}`);
    assert.equal(sequence.index, wrong, 'not taken');
    play(sequence, clock, ENGLISH_HORN[wrong], 3);
    assert.notEqual(sequence.index, wrong, `note ${wrong + 1} taken once played right`);
  }
  // The bassoon's re1 is taken at D2 or D3, not D4; fa#1 then follows re1
  // (an octave down from it is refused), and the upper notes their lower.
  const bassoon = new NoteSequence({ ...DEFAULT_SETTINGS, takes: 1, instrument: 'bassoon' });
  bassoon.listen();
  const clock = { t: 0 };
  assert.ok(prompts(play(bassoon, clock, 62, 0)).includes('Heard D4, not re1: on the bassoon, re1 sounds D2 or D3. Play re1.'));
  play(bassoon, clock, 38, 0);
  assert.equal(bassoon.index, 1);
  assert.ok(prompts(play(bassoon, clock, 54, 0)).includes('Heard F#3, not fa#1: beside re1 as taken, fa#1 sounds F#2. Play fa#1.'));
  // "Other" takes re1 in any octave; the second take of a note must be in
  // the first one's.
  const other = new NoteSequence({ ...DEFAULT_SETTINGS, takes: 2 });
  other.listen();
  const c2 = { t: 0 };
  play(other, c2, 74, 0);
  assert.ok(prompts(play(other, c2, 62, 0)).includes('Heard D4, not re1: its first take sounded D5. Play re1 in that octave.'));
});

test('octaves: an attack a semitone flat does not refuse the note, the refusal is made on its steady part', () => {
  const sequence = new NoteSequence({ ...DEFAULT_SETTINGS, takes: 1 });
  sequence.listen();
  const clock = { t: 0 };
  // la1 (A3) played 23 cents flat, starting 90 cents below it (G#3 +33)
  // and sliding up over 0.4 s.
  play(sequence, clock, 50, 0);
  play(sequence, clock, 54, 0);
  const steps = play(sequence, clock, 57, -23, { seconds: 5, bend: (t) => (t < 0.4 ? -67 * (1 - t / 0.4) : 0) });
  assert.deepEqual(prompts(steps).filter((p) => /which is not|not la1/.test(p)), []);
  assert.ok(steps.some((s) => s.captured), 'la1 taken');
  assert.ok(Math.abs(sequence.noteResult(2).cents + 23) < 0.3, `la1 ${sequence.noteResult(2).cents}`);
});

test('blind: the deviation is hidden while a take is captured and shown after it', () => {
  const sequence = new NoteSequence({ ...DEFAULT_SETTINGS, takes: 1, blind: true });
  const frame = (cents, time) => ({ time, frequency: frequencyOf(50 + cents / 100), clarity: 0.99 });
  assert.equal(sequence.reading(frame(7, 0)).hidden, false, 'not listening: shown');
  sequence.listen();
  const during = sequence.reading(frame(7, 0));
  assert.deepEqual([during.note, during.cents, during.frequency, during.needle, during.hidden],
    ['re1 (sounding D3)', 'deviation hidden while the take is captured', '', null, true]);
  const clock = { t: 0 };
  play(sequence, clock, 50, 7, { seconds: 4, rest: 0 });
  // Taken, the note still sounding: the reading is shown again.
  assert.equal(sequence.blindNow(), false);
  assert.equal(sequence.reading(frame(7, clock.t)).cents, '+7.0 cents');
  silence(sequence, clock, 0.4);
  assert.equal(sequence.blindNow(), true, 'hidden again for the next note');
  const open = new NoteSequence({ ...DEFAULT_SETTINGS, blind: false });
  open.listen();
  assert.equal(open.reading(frame(-3.26, 0)).cents, '-3.3 cents');
  assert.equal(open.reading(frame(0, 0)).note, 're1 (sounding D3)');
  assert.equal(open.reading({ time: 0, frequency: frequencyOf(52), clarity: 0.99 }).note, 'sounding E3');
});

test('next bocal: one step clears the six and asks for re1 again; the last bocal stays in view until replaced', () => {
  const sequence = new NoteSequence({ ...DEFAULT_SETTINGS, takes: 1, outlierCents: 2, instrument: 'bassoon' });
  sequence.listen();
  const clock = { t: 0 };
  for (const n of IN_C) play(sequence, clock, n, 5);
  assert.equal(sequence.index, null);
  assert.equal(sequence.prompt(), 'All six notes are captured, so the microphone only shows what it hears. "Measure the next bocal" listens for re1 of a new bocal; "Take again" takes one note again.');
  sequence.nextBocal();
  assert.equal(sequence.index, 0);
  assert.equal(sequence.prompt(), 'Play re1 and hold it.');
  assert.deepEqual([sequence.settings.outlierCents, sequence.settings.instrument], [2, 'bassoon'], 'the same settings');
  assert.equal(sequence.fieldTexts(), null);
  assert.ok(sequence.rows().every((r) => r.value === null && /\(last bocal\)$/.test(r.cents)));
  play(sequence, clock, 50, -2);
  const rows = sequence.rows();
  assert.deepEqual([rows[0].previous, Math.round(rows[0].value)], [null, -2], 're1 replaced');
  assert.match(rows[1].cents, /^\+[45]\.\d \(last bocal\)$/);
});

test('after the six: the microphone started again says it only listens, until the next bocal', () => {
  const sequence = new NoteSequence({ ...DEFAULT_SETTINGS, takes: 1 });
  sequence.listen();
  const clock = { t: 0 };
  for (const n of IN_C) play(sequence, clock, n, 1);
  sequence.stopListening();
  assert.match(sequence.prompt(), /^All six notes are captured: "Use these values"/);
  sequence.listen();
  assert.match(sequence.prompt(), /only shows what it hears/);
  assert.deepEqual(play(sequence, clock, 50, 0).filter((s) => s.taken), [], 'nothing is taken');
});

test('hints: a note held too briefly, a noisy room, a silent microphone and a muted one are said', () => {
  const sequence = new NoteSequence();
  sequence.listen();
  const clock = { t: 0 };
  assert.deepEqual(hints(play(sequence, clock, 50, 0, { seconds: 1.2 })), ['The note ended before it could be taken: hold it for 4 seconds.']);
  assert.deepEqual(hints(play(sequence, clock, 50, 0, { seconds: 2.5 })), ['The note ended before it could be taken: hold it for 4 seconds.'], 'broken off while being taken');
  assert.deepEqual(hints(play(sequence, clock, 50, 0, { seconds: 0.1 })), [], 'a blip is no note');
  // The room's noise, with a clear frame alone now and then (as the
  // detector finds in white noise): still no note.
  const noisy = [];
  for (let i = 0; i < 10; i++) {
    noisy.push(...hints(silence(sequence, clock, 0.5, { clarity: 0.5, level: -31.6 })));
    noisy.push(...hints(silence(sequence, clock, 1 / 60, { clarity: 0.95, level: -31.6 })));
  }
  assert.deepEqual(noisy, ['Nothing steady is heard: the room is too noisy (\u221232 dB of noise). Play nearer to the microphone or make the room quieter.']);
  const quiet = new NoteSequence();
  quiet.listen();
  assert.deepEqual(hints(silence(quiet, { t: 0 }, 5, { level: -80 })), ['The microphone hears almost nothing (\u221280 dB): play nearer to it, or check that it is the input in use.']);
  const muted = new NoteSequence();
  muted.listen();
  assert.deepEqual(hints(silence(muted, { t: 0 }, 5, { level: -Infinity })), ['The microphone gives no sound at all: check that it is not muted and that it is the input in use.'], 'exact zeros, as a muted microphone gives');
});

test('words: both languages complete; French with decimal commas and the notes named re1 to la2', () => {
  assert.deepEqual(missingWords(TUNER_WORDS), { en: [], fr: [] });
  const sequence = new NoteSequence({ ...DEFAULT_SETTINGS, takes: 2 }, { language: 'fr' });
  assert.equal(sequence.prompt(), 'Suivante : re1 prise 1/2 (écrite D). Démarrez le micro pour la mesurer.');
  sequence.listen();
  const clock = { t: 0 };
  play(sequence, clock, 50, 1.25);
  const said = prompts(play(sequence, clock, 50, 2.25));
  assert.ok(said.includes('re1 prise : +1,8 cents, moyenne de 2 prises écartées de 1,0 cents. Jouez fa#1 prise 1/2 et tenez-la.'), said.join(' / '));
  assert.equal(sequence.rows()[0].takes, '+1,3 · +2,3');
  assert.deepEqual(sequence.fieldTexts ? sequence.rows()[0].heard.replace(/\d+,\d\d/, 'f') : null, 'D3, f Hz');
  assert.equal(sequence.reading({ time: 9, frequency: frequencyOf(54.031), clarity: 1 }).note, 'fa#1 (son réel F#3)');
});

test('wake lock: taken while listening, released on stop, taken again when the page comes back; said where missing', async () => {
  const events = [];
  const listeners = {};
  const doc = { visibilityState: 'visible', addEventListener: (name, fn) => { listeners[name] = fn; } };
  const locks = [];
  const nav = {
    wakeLock: {
      request: async (type) => {
        events.push(`request ${type}`);
        const lock = {
          released: false,
          handlers: [],
          addEventListener: (name, fn) => lock.handlers.push(fn),
          release: async () => { lock.released = true; events.push('release'); lock.handlers.forEach((f) => f()); },
        };
        locks.push(lock);
        return lock;
      },
    },
  };
  const states = [];
  const keeper = wakeKeeper(nav, doc, (s) => states.push(s));
  await keeper.take();
  assert.equal(keeper.state(), 'on');
  // The page hidden: the browser lets go; shown again, it is taken again.
  doc.visibilityState = 'hidden';
  await locks[0].release();
  doc.visibilityState = 'visible';
  await listeners.visibilitychange();
  assert.equal(keeper.state(), 'on');
  keeper.release();
  assert.equal(locks[1].released, true);
  await listeners.visibilitychange();
  assert.deepEqual(events, ['request screen', 'release', 'request screen', 'release']);
  assert.deepEqual(states, ['on', 'off', 'on', 'off']);
  const missing = [];
  const none = wakeKeeper({}, doc, (s) => missing.push(s));
  await none.take();
  assert.deepEqual(missing, ['unavailable', 'unavailable']);
  const refusing = wakeKeeper({ wakeLock: { request: () => Promise.reject(new Error('NotAllowedError')) } }, doc, (s) => missing.push(s));
  await refusing.take();
  assert.equal(refusing.state(), 'refused');
  assert.deepEqual(appliedProcessing({ echoCancellation: false, noiseSuppression: true, autoGainControl: true }), ['noiseSuppression', 'autoGainControl']);
  assert.deepEqual(appliedProcessing({}), []);
});
