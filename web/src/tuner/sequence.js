// The six notes measured one after the other, as a plain model: which note
// is asked for next, each note taken several times and its value the mean
// of its takes, a take far from the others named, a note or a take taken
// again, the next bocal started in one step with the last one's values kept
// in view until replaced, the six started afresh when the settings change,
// the octave each note must sound at, the hints when nothing is taken, and
// every word the Measure panel says about them. No DOM: tuner/measure-view.js
// renders it and feeds it the microphone's frames.
import { checkReferenceA, frequencyOf, noteOf, REFERENCE_A_RANGE, soundingSemitones, TRANSPOSITIONS } from './pitch.js';
import { CAPTURE_DEFAULTS, NoteCapture, SIX_NOTES, soundingPitchClass } from './capture.js';
import { INSTRUMENTS, noteName, re1Options, SIX_STEPS } from './instruments.js';
import { TUNER_WORDS } from './words.js';
import { wordsOf } from '../language/words.js';
import { decimalText, numberText } from '../language/numbers.js';

export const SETTINGS_KEY = 'bocal.tuner';
export const TAKES_RANGE = { min: 1, max: 9 };
export const OUTLIER_RANGE = { min: 0.5, max: 20 };
export const DEFAULT_SETTINGS = { referenceA: 440, transposition: 'C', instrument: 'other', takes: 3, outlierCents: 3, blind: false };
const WRITTEN_NAMES = { 2: 'D', 6: 'F#', 9: 'A' };

// The hints: nothing clear heard for this long while listening, ...
const HINT_SECONDS = 4;
// ... the sound louder than this (dB of full scale) is the room's noise;
// below it, the microphone hears next to nothing.
const NOISE_DB = -60;
// A tone shorter than the capture needs, from this long up, is said to be.
const SHORT_TONE = 0.3;
// Clear frames make a tone once they have lasted this long.
const TONE_SECONDS = 0.1;

const validTakes = (n) => Number.isInteger(n) && n >= TAKES_RANGE.min && n <= TAKES_RANGE.max;
const validOutlier = (c) => typeof c === 'number' && c >= OUTLIER_RANGE.min && c <= OUTLIER_RANGE.max;

// The settings kept between visits, or the defaults for any that are
// missing or out of range. storage: a function giving localStorage.
export function readSettings(storage) {
  const out = { ...DEFAULT_SETTINGS };
  try {
    const kept = JSON.parse(storage().getItem(SETTINGS_KEY) ?? 'null');
    if (!kept || typeof kept !== 'object') return out;
    try {
      if (typeof kept.referenceA === 'number') {
        checkReferenceA(kept.referenceA);
        out.referenceA = kept.referenceA;
      }
    } catch {
      // Out of range: the default.
    }
    if (Object.hasOwn(TRANSPOSITIONS, kept.transposition)) out.transposition = kept.transposition;
    if (Object.hasOwn(INSTRUMENTS, kept.instrument)) out.instrument = kept.instrument;
    if (validTakes(kept.takes)) out.takes = kept.takes;
    if (validOutlier(kept.outlierCents)) out.outlierCents = kept.outlierCents;
    if (typeof kept.blind === 'boolean') out.blind = kept.blind;
    const known = INSTRUMENTS[out.instrument];
    if (known.transposition) out.transposition = known.transposition;
  } catch {
    // Storage refused or its text spoilt: the defaults.
  }
  return out;
}

export function keepSettings(storage, settings) {
  try {
    storage().setItem(SETTINGS_KEY, JSON.stringify(settings));
  } catch {
    // Not kept between visits; used while the page is open.
  }
}

// The settings as the maker gave them: typed { referenceA, takes,
// outlierCents } as typed (a comma or a point), { transposition,
// instrument } as chosen, blind as ticked. Returns { settings } or, for a
// field out of range, { errors: { field: sentence } }. An instrument's key
// is its own, whatever the key chosen.
export function settingsFrom(typed, language = 'en') {
  const say = wordsOf(TUNER_WORDS, language);
  const errors = {};
  const number = (text) => {
    const plain = decimalText(text ?? '');
    return plain === null ? NaN : Number(plain);
  };
  const referenceA = number(typed.referenceA);
  try {
    checkReferenceA(referenceA);
  } catch {
    errors.referenceA = say('referenceRange', { min: REFERENCE_A_RANGE.min, max: REFERENCE_A_RANGE.max });
  }
  const takes = typed.takes === undefined ? DEFAULT_SETTINGS.takes : number(typed.takes);
  if (!validTakes(takes)) errors.takes = say('takesRange', { min: TAKES_RANGE.min, max: TAKES_RANGE.max });
  const outlierCents = typed.outlierCents === undefined ? DEFAULT_SETTINGS.outlierCents : number(typed.outlierCents);
  if (!validOutlier(outlierCents)) {
    errors.outlierCents = say('outlierRange', { min: numberText(OUTLIER_RANGE.min, language), max: OUTLIER_RANGE.max });
  }
  if (Object.keys(errors).length) return { errors };
  const instrument = Object.hasOwn(INSTRUMENTS, typed.instrument) ? typed.instrument : 'other';
  const transposition = INSTRUMENTS[instrument].transposition ?? typed.transposition;
  return { settings: { referenceA, transposition, instrument, takes, outlierCents, blind: Boolean(typed.blind) } };
}

// A deviation as the answer form takes it: one decimal, a point, and no
// "-0.0" (what is sent to the program is always written with a point).
export function fieldText(cents) {
  const text = cents.toFixed(1);
  return text === '-0.0' ? '0.0' : text;
}

// A deviation as the panel says it: one decimal, with its sign, in the
// page's language.
export const signed = (cents, language = 'en') => {
  const text = fieldText(cents);
  const shown = language === 'fr' ? text.replace('.', ',') : text;
  return cents > 0 && text !== '0.0' ? `+${shown}` : shown;
};
// A note heard, named as it sounds.
export const heardName = (heard) => noteName(heard.sounding);

// The mean of the takes' deviations and the spread between them (highest
// less lowest), and the take farthest from the others when it is farther
// than `limit` cents from their mean (with two takes, neither can be told
// from the other: both are then named, as differing).
export function takesSummary(cents, limit) {
  const n = cents.length;
  const mean = cents.reduce((a, b) => a + b, 0) / n;
  const spread = n > 1 ? Math.max(...cents) - Math.min(...cents) : 0;
  let outlier = null;
  if (n === 2 && spread > limit) outlier = { take: null, away: spread };
  if (n > 2) {
    for (let k = 0; k < n; k++) {
      const others = (mean * n - cents[k]) / (n - 1);
      const away = Math.abs(cents[k] - others);
      if (away > limit && (outlier === null || away > outlier.away)) outlier = { take: k, away };
    }
  }
  return { mean, spread, outlier };
}

export class NoteSequence {
  constructor(settings = DEFAULT_SETTINGS, { language = 'en' } = {}) {
    this.settings = { ...DEFAULT_SETTINGS, ...settings };
    this.setLanguage(language);
    // Each note's takes, in the order taken: the captures NoteCapture gave.
    this.noteTakes = SIX_NOTES.map(() => []);
    // The bocal measured before this one: its six results, kept in view
    // until each is replaced.
    this.previous = null;
    // The note asked for, or null once all six are taken.
    this.index = 0;
    this.capture = null;
    // Whether the microphone is open: the words differ.
    this.listening = false;
    this.lastState = null;
    // After a take, the held note must end (or another begin) before the
    // next take starts: { semitones, since } while it sounds on.
    this.release = null;
    // The note just completed, as it sounds: the maker is often still
    // holding it when the next one is asked for, and that is no wrong note.
    this.justTaken = null;
    this.hints = { clearSince: null, lastClear: null, runStart: null, runLast: null, levels: [], said: null, collected: false };
  }

  setLanguage(language) {
    this.language = language;
    this.say = wordsOf(TUNER_WORDS, language);
  }

  // The key the notes are named in: the instrument's, or the one chosen.
  transposition() {
    return INSTRUMENTS[this.settings.instrument]?.transposition ?? this.settings.transposition;
  }

  takesOf(i) {
    return this.noteTakes[i];
  }

  noteComplete(i) {
    return this.noteTakes[i].length >= this.settings.takes;
  }

  complete() {
    return SIX_NOTES.every((_, i) => this.noteComplete(i));
  }

  // Note i's result once all its takes are in, else null: { cents (the mean
  // of the takes), spread (between the takes, cents), frequency (that of
  // the mean), note (as heard), takes (each take's deviation), outlier
  // ({ take, away } or null) }.
  noteResult(i) {
    if (!this.noteComplete(i)) return null;
    const takes = this.noteTakes[i];
    const cents = takes.map((t) => t.cents);
    const { mean, spread, outlier } = takesSummary(cents, this.settings.outlierCents);
    const note = takes[0].note;
    return {
      cents: mean,
      spread,
      frequency: frequencyOf(note.sounding + mean / 100, this.settings.referenceA),
      note,
      takes: cents,
      outlier,
      drift: takes.map((t) => t.drift),
    };
  }

  // What the record keeps of the six: for each note its takes' deviations,
  // their mean and the spread between them, with how they were measured.
  result() {
    return {
      takes: this.settings.takes,
      blind: this.settings.blind,
      instrument: this.settings.instrument,
      notes: SIX_NOTES.map((n, i) => {
        const r = this.noteResult(i);
        return {
          note: n.label,
          takes: this.noteTakes[i].map((t) => t.cents),
          cents: r ? r.cents : null,
          spread: r ? r.spread : null,
        };
      }),
    };
  }

  // What the record keeps of the six (result()) for a run answered with
  // them: deviations, the six the program read (32-bit reals), each the
  // one it reads from fieldTexts()'s text; else null (a run typed by hand,
  // or the six not all captured).
  resultFor(deviations) {
    const texts = this.fieldTexts();
    if (!texts || !Array.isArray(deviations) || deviations.length !== texts.length) return null;
    return texts.every((t, i) => Math.fround(Number(t)) === deviations[i]) ? this.result() : null;
  }

  // Each note's takes' deviations so far.
  takes() {
    return this.noteTakes.map((t) => t.map((c) => c.cents));
  }

  // The six deviations as the answer form takes them, or null until all
  // six are captured.
  fieldTexts() {
    return this.complete() ? SIX_NOTES.map((_, i) => fieldText(this.noteResult(i).cents)) : null;
  }

  // The first note not complete, from `from` on and round again.
  nextIndex(from) {
    for (let k = 0; k < 6; k++) {
      const i = (from + k) % 6;
      if (!this.noteComplete(i)) return i;
    }
    return null;
  }

  // re1's sounding note, from the notes taken (re1 first), or null.
  anchor(except) {
    for (let j = 0; j < 6; j++) {
      if (j !== except && this.noteTakes[j].length) return { from: j, sounding: this.noteTakes[j][0].note.sounding - SIX_STEPS[j] };
    }
    return null;
  }

  // What capture of note i expects, and why it expects that octave (for
  // the words of a refusal): its own first take; the lower note of the
  // same name; re1's octave from the notes taken; the instrument's range.
  expected(i) {
    const { referenceA } = this.settings;
    const pitchClass = soundingPitchClass(SIX_NOTES[i].written, this.transposition());
    const own = this.noteTakes[i][0];
    if (own) return { pitchClass, frequency: own.frequency, why: { kind: 'take', sounding: own.note.sounding } };
    const over = SIX_NOTES[i].over;
    if (over !== null && this.noteTakes[over].length) {
      return { pitchClass, octaveAbove: this.noteTakes[over][0].frequency, why: { kind: 'over', lower: over } };
    }
    const anchor = this.anchor(i);
    if (anchor) {
      const sounding = anchor.sounding + SIX_STEPS[i];
      return { pitchClass, frequency: frequencyOf(sounding, referenceA), why: { kind: 'neighbour', from: anchor.from, sounding } };
    }
    const options = re1Options(this.settings.instrument).map((o) => o + SIX_STEPS[i]);
    if (options.length === 1) return { pitchClass, frequency: frequencyOf(options[0], referenceA), why: { kind: 'instrument', options } };
    if (options.length > 1) return { pitchClass, allowed: options, why: { kind: 'instrument', options } };
    return { pitchClass, why: null };
  }

  newCapture() {
    if (this.index === null) {
      this.capture = null;
      return;
    }
    const { referenceA } = this.settings;
    const expected = this.expected(this.index);
    this.why = expected.why;
    this.capture = new NoteCapture(expected, { referenceA, transposition: this.transposition() });
    this.lastState = null;
    this.hints.collected = false;
  }

  // The frequency the detector may prefer where a frame's octave is
  // ambiguous, or null.
  expectedFrequency() {
    return this.capture && !this.release ? this.capture.expectedFrequency() : null;
  }

  // The microphone is open: the first note not complete is asked for.
  listen() {
    this.listening = true;
    this.hints = { clearSince: null, lastClear: null, runStart: null, runLast: null, levels: [], said: null, collected: false };
    if (this.index === null) this.index = this.nextIndex(0);
    this.release = null;
    this.newCapture();
  }

  stopListening() {
    this.listening = false;
  }

  // The maker takes note i again: all its takes, or only take k.
  retake(i, k = null) {
    if (k === null) this.noteTakes[i] = [];
    else this.noteTakes[i].splice(k, 1);
    this.index = i;
    this.release = null;
    this.newCapture();
  }

  // The next bocal, with the same settings: the six cleared and re1 asked
  // for; the bocal just measured stays in view, note by note, until each
  // is taken anew.
  nextBocal() {
    const results = SIX_NOTES.map((_, i) => this.noteResult(i));
    if (results.some((r) => r !== null)) this.previous = results;
    this.noteTakes = SIX_NOTES.map(() => []);
    this.index = 0;
    this.release = null;
    this.justTaken = null;
    this.newCapture();
  }

  // The deviations depend on the reference A, and which notes are expected
  // on the key and the instrument: a change of any of them starts the six
  // afresh. The number of takes, the limit for a take far from the others
  // and blind measuring change nothing taken. Returns null when nothing
  // changed, else { cleared } (whether takes were thrown away).
  changeSettings(settings) {
    const next = { ...DEFAULT_SETTINGS, ...settings };
    const same = (keys) => keys.every((k) => next[k] === this.settings[k]);
    if (same(Object.keys(DEFAULT_SETTINGS))) return null;
    const restart = !same(['referenceA', 'transposition', 'instrument']);
    const cleared = restart && this.noteTakes.some((t) => t.length > 0);
    this.settings = next;
    if (restart) {
      this.noteTakes = SIX_NOTES.map(() => []);
      this.index = 0;
      this.release = null;
    } else {
      this.index = this.nextIndex(0);
    }
    this.newCapture();
    return { cleared };
  }

  label(i) {
    return SIX_NOTES[i].label;
  }

  // "take 2 of 3 of re1", or just "re1" when each note is taken once.
  takeLabel(i, k = this.noteTakes[i].length) {
    const { takes } = this.settings;
    return takes > 1 ? this.say('takeOf', { label: this.label(i), take: k + 1, takes }) : this.label(i);
  }

  // What the panel says of the note asked for next.
  prompt() {
    if (this.index === null) {
      return this.listening ? this.say('allCapturedListening') : this.say('allCaptured');
    }
    const note = SIX_NOTES[this.index];
    return this.listening
      ? this.waiting()
      : this.say('next', { what: this.takeLabel(this.index), written: WRITTEN_NAMES[note.written] });
  }

  waiting() {
    return this.say(this.noteTakes[this.index].length ? 'playAgain' : 'play', { what: this.takeLabel(this.index), label: this.label(this.index) });
  }

  // The prompt after a change of settings (changeSettings's answer).
  promptAfterChange(change) {
    return change.cleared ? `${this.say('cleared')} ${this.prompt()}` : this.prompt();
  }

  // Whether the live deviation is hidden now: blind measuring, while a
  // take is being captured (after it, while the note still sounds, the
  // take's result is shown instead).
  blindNow() {
    return this.settings.blind && this.listening && this.capture !== null && this.release === null;
  }

  // The live reading of a frame: the note heard (one of the six when it is
  // one, with the note it sounds), its deviation and frequency, where the
  // needle stands (in percent of the scale's width), and whether the
  // deviation is hidden; null when the frame holds no clear tone.
  reading(frame) {
    if (!(frame.clarity >= CAPTURE_DEFAULTS.clarity && frame.frequency > 0)) return null;
    const n = noteOf(frame.frequency, { referenceA: this.settings.referenceA, transposition: this.transposition() });
    const sounding = noteName(n.sounding);
    const pitchClass = ((n.sounding % 12) + 12) % 12;
    const which = this.index !== null && soundingPitchClass(SIX_NOTES[this.index].written, this.transposition()) === pitchClass
      ? this.index
      : SIX_NOTES.findIndex((s) => soundingPitchClass(s.written, this.transposition()) === pitchClass);
    const note = which >= 0 ? this.say('soundingAs', { label: SIX_NOTES[which].label, sounding }) : this.say('sounding', { sounding });
    if (this.blindNow()) return { note, cents: this.say('hidden'), frequency: '', needle: null, hidden: true };
    return {
      note,
      cents: this.say('cents', { cents: signed(n.cents, this.language) }),
      frequency: `${numberText(frame.frequency, this.language, 2)} Hz`,
      needle: 50 + n.cents,
      hidden: false,
    };
  }

  // The table's six rows as shown: the value (the mean of the takes), the
  // spread between the takes, the takes themselves, the note heard, the
  // drift said, the take far from the others; where a note is not yet
  // taken for this bocal, the last bocal's value, marked as such.
  rows() {
    const n = (x) => numberText(x, this.language, 1);
    return SIX_NOTES.map((_, i) => {
      const r = this.noteResult(i);
      const takes = this.noteTakes[i];
      const last = r === null && takes.length === 0 && this.previous ? this.previous[i] : null;
      const drift = takes.map((t) => t.drift).find((d) => Math.abs(d) >= CAPTURE_DEFAULTS.driftCents);
      let cents = '';
      if (r) cents = signed(r.cents, this.language);
      else if (last) cents = this.say('previousValue', { cents: signed(last.cents, this.language) });
      else if (i === this.index) cents = takes.length ? this.say('takesSoFar', { done: takes.length, takes: this.settings.takes }) : this.say('nextCell');
      return {
        current: i === this.index && this.listening,
        cents,
        value: r ? r.cents : null,
        previous: last ? last.cents : null,
        spread: r && this.settings.takes > 1 ? n(r.spread) : (r ? n(takes[0].spread) : ''),
        takes: takes.map((t) => signed(t.cents, this.language)).join(' · '),
        heard: r ? `${heardName(r.note)}, ${numberText(r.frequency, this.language, 2)} Hz` : '',
        drift: drift === undefined ? '' : this.driftSentence(drift),
        outlier: r && r.outlier ? this.outlierSentence(i, r.outlier) : '',
        outlierTake: r && r.outlier ? r.outlier.take : null,
        retake: takes.length > 0,
      };
    });
  }

  driftSentence(drift) {
    return this.say(drift > 0 ? 'driftRose' : 'driftFell', { cents: Math.round(Math.abs(drift)) });
  }

  outlierSentence(i, outlier) {
    const away = numberText(outlier.away, this.language, 1);
    if (outlier.take === null) return this.say('takesDiffer', { away, limit: numberText(this.settings.outlierCents, this.language) });
    return this.say('takeAway', { take: outlier.take + 1, label: this.label(i), away, limit: numberText(this.settings.outlierCents, this.language) });
  }

  // What the panel says while it waits for, hears or refuses a note.
  captureMessage(status) {
    const label = this.label(this.index);
    switch (status.state) {
      case 'collecting':
        return this.say('hearing', { what: this.takeLabel(this.index), heard: heardName(status.heard) });
      case 'refused':
        return status.reason === 'octave' ? this.octaveMessage(status.heard) : this.say('otherNote', { heard: heardName(status.heard), label });
      default:
        return this.waiting();
    }
  }

  octaveMessage(heard) {
    const label = this.label(this.index);
    const why = this.why ?? { kind: null };
    const values = { heard: heardName(heard), label };
    switch (why.kind) {
      case 'over':
        return this.say('octaveOver', { ...values, lower: this.label(why.lower) });
      case 'take':
        return this.say('octaveTake', { ...values, expected: noteName(why.sounding) });
      case 'neighbour':
        return this.say('octaveNeighbour', { ...values, expected: noteName(why.sounding), from: this.label(why.from) });
      case 'instrument':
        return this.say('octaveInstrument', {
          ...values,
          instrument: this.say(`instrument.${this.settings.instrument}`),
          expected: why.options.map(noteName).join(this.say('or')),
        });
      default:
        return this.say('otherNote', values);
    }
  }

  // One frame of the microphone's pitch ({ time, frequency, clarity, level },
  // level the frame's loudness in dB of full scale, when known). Returns
  // null when nothing is to be shown; else { progress } (the capture's
  // progress, or null when it is not collecting) and, when the state
  // changed, { prompt, collecting }; { taken: true } when a take was just
  // captured, { captured: true } when a note is complete, { finished: true }
  // when it was the last (the view then stops the microphone); { hint }
  // when nothing is being taken and the panel can say why.
  feed(frame) {
    if (!this.capture) return null;
    const hint = this.hint(frame);
    if (this.release && !this.released(frame)) return hint ? { progress: null, hint } : null;
    const status = this.capture.feed(frame);
    if (status.state === 'collecting') this.hints.collected = true;
    if (status.state === 'refused' && status.heard.sounding === this.justTaken) return null;
    if (status.state !== 'refused' && status.state !== 'waiting') this.justTaken = null;
    const out = { progress: status.state === 'collecting' ? status.progress : null };
    if (hint) out.hint = hint;
    const key = status.state === 'refused' ? `refused ${status.heard.sounding}` : status.state;
    if (key === this.lastState) return out;
    // A note that broke off while being taken was held too briefly.
    if (this.lastState === 'collecting' && status.state === 'waiting') out.hint = this.say('holdLonger', { seconds: Math.ceil(CAPTURE_DEFAULTS.holdSeconds) });
    this.lastState = key;
    out.collecting = status.state === 'collecting';
    if (status.state === 'captured') return Object.assign(out, this.taken(status));
    out.prompt = this.captureMessage(status);
    return out;
  }

  // While the take just captured still sounds, the next take waits: until
  // the frames have left its pitch (silence, or another note in any octave)
  // for longer than the capture's gap.
  released(frame) {
    const { gapSeconds, clarity, steadyCents } = CAPTURE_DEFAULTS;
    const clear = frame.clarity >= clarity && frame.frequency > 0;
    let on = false;
    if (clear) {
      const d = soundingSemitones(frame.frequency, this.settings.referenceA) - this.release.semitones;
      on = Math.abs(d - 12 * Math.round(d / 12)) * 100 <= steadyCents;
    }
    if (on) {
      this.release.since = null;
      return false;
    }
    this.release.since ??= frame.time;
    if (frame.time - this.release.since <= gapSeconds) return false;
    this.release = null;
    return true;
  }

  // Why nothing is taken, said once for each reason while it lasts: a
  // clear tone that ended before the capture could take it; nothing clear
  // for HINT_SECONDS, in a room whose noise drowns the note, with a
  // microphone that hears next to nothing, or one that gives no sound at all.
  hint(frame) {
    const h = this.hints;
    // A tone is a run of clear frames lasting TONE_SECONDS: a room's noise
    // gives a clear frame alone now and then, which is no note.
    if (frame.clarity >= CAPTURE_DEFAULTS.clarity && frame.frequency > 0) {
      if (h.runStart === null || frame.time - h.runLast > CAPTURE_DEFAULTS.gapSeconds) h.runStart = frame.time;
      h.runLast = frame.time;
    }
    const clear = h.runLast === frame.time && frame.time - h.runStart >= TONE_SECONDS;
    let said = null;
    // A muted microphone gives exact zeros, whose level is -Infinity: that
    // too is a level, and the quietest.
    if (typeof frame.level === 'number' && !Number.isNaN(frame.level)) {
      h.levels.push({ time: frame.time, level: frame.level });
      while (frame.time - h.levels[0].time > HINT_SECONDS) h.levels.shift();
    }
    if (clear) {
      h.clearSince ??= h.runStart;
      h.lastClear = frame.time;
      return null;
    }
    if (h.clearSince !== null && frame.time - h.lastClear > CAPTURE_DEFAULTS.gapSeconds) {
      const lasted = h.lastClear - h.clearSince;
      h.clearSince = null;
      if (lasted >= SHORT_TONE && !h.collected && !this.release && lasted < CAPTURE_DEFAULTS.holdSeconds) said = 'short';
    }
    const quiet = h.lastClear === null || frame.time - h.lastClear >= HINT_SECONDS;
    if (!said && quiet && h.levels.length && frame.time - h.levels[0].time >= HINT_SECONDS - 0.1) {
      const sorted = h.levels.map((l) => l.level).sort((a, b) => a - b);
      const level = sorted[sorted.length >> 1];
      said = level > NOISE_DB ? 'noisy' : level === -Infinity ? 'muted' : 'silent';
      if (said === h.said) return null;
      h.said = said;
      return this.say(said, { db: numberText(Math.round(level), this.language, 0) });
    }
    if (!said) return null;
    h.said = said;
    return this.say('holdLonger', { seconds: Math.ceil(CAPTURE_DEFAULTS.holdSeconds) });
  }

  // A take was captured: the next take of the note, or, once the note has
  // all its takes, the next note not complete.
  taken(status) {
    const i = this.index;
    const take = status.capture;
    this.noteTakes[i].push(take);
    this.release = { semitones: soundingSemitones(take.frequency, this.settings.referenceA), since: null };
    this.hints.collected = false;
    const drift = Math.abs(take.drift) >= CAPTURE_DEFAULTS.driftCents ? ` ${this.driftSentence(take.drift)}` : '';
    const cents = signed(take.cents, this.language);
    if (!this.noteComplete(i)) {
      const done = this.say('takeCaptured', { what: this.takeLabel(i, this.noteTakes[i].length - 1), cents });
      this.newCapture();
      this.lastState = 'waiting';
      return { taken: true, prompt: `${done}${drift} ${this.waiting()}`, result: cents };
    }
    const r = this.noteResult(i);
    const done = this.settings.takes > 1
      ? this.say('noteCapturedTakes', { label: this.label(i), cents: signed(r.cents, this.language), takes: this.settings.takes, spread: numberText(r.spread, this.language, 1) })
      : this.say('noteCaptured', { label: this.label(i), cents });
    const outlier = r.outlier ? ` ${this.outlierSentence(i, r.outlier)}` : '';
    this.justTaken = take.note.sounding;
    this.index = this.nextIndex(i);
    this.newCapture();
    const result = signed(r.cents, this.language);
    if (this.index === null) return { taken: true, captured: true, finished: true, prompt: `${done}${drift}${outlier} ${this.say('allCaptured')}`, result };
    this.lastState = 'waiting';
    return { taken: true, captured: true, prompt: `${done}${drift}${outlier} ${this.waiting()}`, result };
  }
}
