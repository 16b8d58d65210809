// The six notes measured one after the other, as a plain model: which note
// is asked for next, the captures taken so far, a note taken again, the six
// started afresh when the settings change, and every word the Measure panel
// says about them. No DOM: tuner/measure-view.js renders it and feeds it the
// microphone's frames.
import { checkReferenceA, noteOf, REFERENCE_A_RANGE, TRANSPOSITIONS } from './pitch.js';
import { CAPTURE_DEFAULTS, expectedNote, NoteCapture, SIX_NOTES } from './capture.js';

export const SETTINGS_KEY = 'bocal.tuner';
export const DEFAULT_SETTINGS = { referenceA: 440, transposition: 'C' };
const WRITTEN_NAMES = { 2: 'D', 6: 'F#', 9: 'A' };
const ALL_CAPTURED = 'All six notes are captured: "Use these values" puts them into the answer form.';

// The settings kept between visits, or the defaults for any that are
// missing or out of range. storage: a function giving localStorage.
export function readSettings(storage) {
  try {
    const kept = JSON.parse(storage().getItem(SETTINGS_KEY) ?? 'null');
    if (kept && typeof kept === 'object') {
      const out = { ...DEFAULT_SETTINGS };
      try {
        if (typeof kept.referenceA === 'number') {
          checkReferenceA(kept.referenceA);
          out.referenceA = kept.referenceA;
        }
      } catch {
        // Out of range: the default.
      }
      if (Object.hasOwn(TRANSPOSITIONS, kept.transposition)) out.transposition = kept.transposition;
      return out;
    }
  } catch {
    // Storage refused or its text spoilt: the defaults.
  }
  return { ...DEFAULT_SETTINGS };
}

export function keepSettings(storage, settings) {
  try {
    storage().setItem(SETTINGS_KEY, JSON.stringify(settings));
  } catch {
    // Not kept between visits; used while the page is open.
  }
}

// The settings as the maker typed them: { settings } or, for a reference A
// that is no frequency in range, { error } to say beside its field.
export function settingsFrom(referenceText, transposition) {
  const referenceA = Number(referenceText.replace(',', '.'));
  try {
    checkReferenceA(referenceA);
  } catch {
    return { error: `Write a frequency from ${REFERENCE_A_RANGE.min} to ${REFERENCE_A_RANGE.max} Hz.` };
  }
  return { settings: { referenceA, transposition } };
}

// A deviation as the answer form takes it: one decimal, and no "-0.0".
export function fieldText(cents) {
  const text = cents.toFixed(1);
  return text === '-0.0' ? '0.0' : text;
}

// A deviation as the panel says it: one decimal, with its sign.
export const signed = (cents) => {
  const text = fieldText(cents);
  return cents > 0 && text !== '0.0' ? `+${text}` : text;
};
export const heardName = (heard) => `${heard.name}${heard.octave}`;

// What the panel says while it waits for, hears or refuses a note.
export function captureMessage(label, status, lower = null) {
  switch (status.state) {
    case 'collecting':
      return `Hearing ${label} (${heardName(status.heard)}): hold it steady.`;
    case 'refused':
      if (status.reason === 'octave') {
        return `Heard ${heardName(status.heard)}, not ${label}: ${label} is the octave above ${lower}. Play ${label}.`;
      }
      return `Heard ${heardName(status.heard)}, which is not ${label}. Play ${label}.`;
    case 'captured':
      return `${label} captured: ${signed(status.capture.cents)} cents.`;
    default:
      return `Play ${label} and hold it.`;
  }
}

// The live reading of a frame: the note heard, its deviation and frequency,
// and where the needle stands (in percent of the scale's width); null when
// the frame holds no clear tone.
export function readingOf(frame, settings) {
  if (!(frame.clarity >= CAPTURE_DEFAULTS.clarity && frame.frequency > 0)) return null;
  const n = noteOf(frame.frequency, settings);
  return {
    note: heardName(n),
    cents: `${signed(n.cents)} cents`,
    frequency: `${frame.frequency.toFixed(2)} Hz`,
    needle: 50 + n.cents,
  };
}

export class NoteSequence {
  constructor(settings = DEFAULT_SETTINGS) {
    this.settings = { ...settings };
    this.captures = new Array(6).fill(null);
    // The note asked for, or null once all six are taken.
    this.index = 0;
    this.capture = null;
    // Whether the microphone is open: the words differ.
    this.listening = false;
    this.lastState = null;
    // The note just captured, as it sounds: the maker is often still holding
    // it when the next one is asked for, and that is no wrong note.
    this.justTaken = null;
  }

  complete() {
    return this.captures.every((c) => c !== null);
  }

  // The six deviations as the answer form takes them, or null until all
  // six are captured.
  fieldTexts() {
    return this.complete() ? this.captures.map((c) => fieldText(c.cents)) : null;
  }

  // The first note not yet captured, from `from` on and round again.
  nextIndex(from) {
    for (let k = 0; k < 6; k++) {
      const i = (from + k) % 6;
      if (this.captures[i] === null) return i;
    }
    return null;
  }

  newCapture() {
    if (this.index === null) {
      this.capture = null;
      return;
    }
    const frequencies = this.captures.map((c) => (c ? c.frequency : null));
    this.capture = new NoteCapture(expectedNote(this.index, this.settings.transposition, frequencies), this.settings);
    this.lastState = null;
  }

  // The microphone is open: the first note not captured is asked for.
  listen() {
    this.listening = true;
    if (this.index === null) this.index = this.nextIndex(0);
    this.newCapture();
  }

  stopListening() {
    this.listening = false;
  }

  // The maker takes note i again.
  retake(i) {
    this.captures[i] = null;
    this.index = i;
    this.newCapture();
  }

  // The deviations depend on the reference A, and which notes are expected
  // on the transposition: a change of either starts the six notes afresh.
  // Returns null when nothing changed, else { cleared } (whether captures
  // were thrown away).
  changeSettings(settings) {
    if (settings.referenceA === this.settings.referenceA && settings.transposition === this.settings.transposition) return null;
    const cleared = this.captures.some((c) => c !== null);
    this.settings = { ...settings };
    this.captures.fill(null);
    this.index = 0;
    this.newCapture();
    return { cleared };
  }

  // What the panel says of the note asked for next.
  prompt() {
    if (this.index === null) return ALL_CAPTURED;
    const note = SIX_NOTES[this.index];
    return this.listening
      ? captureMessage(note.label, { state: 'waiting' })
      : `Next: ${note.label} (written ${WRITTEN_NAMES[note.written]}). Start the microphone to measure it.`;
  }

  // The prompt after a change of settings (changeSettings's answer).
  promptAfterChange(change) {
    return change.cleared ? `The captured values were cleared: they were measured with other settings. ${this.prompt()}` : this.prompt();
  }

  // The table's six rows as shown.
  rows() {
    return this.captures.map((c, i) => ({
      current: i === this.index && this.listening,
      cents: c ? signed(c.cents) : (i === this.index ? 'next' : ''),
      value: c ? c.cents : null,
      spread: c ? c.spread.toFixed(1) : '',
      heard: c ? `${heardName(c.note)}, ${c.frequency.toFixed(2)} Hz` : '',
      retake: c !== null,
    }));
  }

  // One frame of the microphone's pitch. Returns null when nothing is to
  // be shown; else { progress } (the capture's progress, or null when it is
  // not collecting) and, when the state changed, { prompt, collecting } and
  // { captured: true } when a note was just taken, { finished: true } when
  // it was the last (the view then stops the microphone).
  feed(frame) {
    if (!this.capture) return null;
    const status = this.capture.feed(frame);
    if (status.state === 'refused' && status.heard.sounding === this.justTaken) return null;
    if (status.state !== 'refused' && status.state !== 'waiting') this.justTaken = null;
    const out = { progress: status.state === 'collecting' ? status.progress : null };
    const key = status.state === 'refused' ? `refused ${status.heard.sounding}` : status.state;
    if (key === this.lastState) return out;
    this.lastState = key;
    out.collecting = status.state === 'collecting';
    const note = SIX_NOTES[this.index];
    out.prompt = captureMessage(note.label, status, note.over === null ? null : SIX_NOTES[note.over].label);
    if (status.state === 'captured') Object.assign(out, this.taken(status));
    return out;
  }

  // A note was captured: the next one not captured is asked for.
  taken(status) {
    const label = SIX_NOTES[this.index].label;
    this.captures[this.index] = status.capture;
    this.justTaken = status.capture.note.sounding;
    this.index = this.nextIndex(this.index);
    this.newCapture();
    const done = captureMessage(label, status);
    if (this.index === null) return { captured: true, finished: true, prompt: `${done} ${ALL_CAPTURED}` };
    this.lastState = 'waiting';
    return { captured: true, prompt: `${done} ${captureMessage(SIX_NOTES[this.index].label, { state: 'waiting' })}` };
  }
}
