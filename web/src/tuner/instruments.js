// The instruments that carry a bocal (or a saxophone's neck), with the key
// they are written in and their written range: from them the octave each of
// the six notes sounds at. The six span from re1 to la2, nineteen semitones
// above it; re1 is the written D of each octave in which all six lie within
// the range. Most instruments have one such octave, and every note's octave
// is then known before any is played; the bassoon and the contrabassoon
// have two, and re1 is then taken in either, the others following it.
// "Other" knows only the key: re1 is taken in the octave it is played in.
import { NOTE_NAMES } from './pitch.js';

// written: the lowest and highest written notes (MIDI numbering, C4 = 60);
// shift: semitones from the written note to the sounding one.
export const INSTRUMENTS = {
  other: { transposition: null },
  contrabassoon: { transposition: 'C', written: [34, 72], shift: -12 },
  bassoon: { transposition: 'C', written: [34, 76], shift: 0 },
  englishHorn: { transposition: 'F', written: [59, 91], shift: -7 },
  oboeDamore: { transposition: 'A', written: [59, 88], shift: -3 },
  sopranoSaxophone: { transposition: 'Bb', written: [58, 89], shift: -2 },
  altoSaxophone: { transposition: 'Eb', written: [58, 89], shift: -9 },
  tenorSaxophone: { transposition: 'Bb', written: [58, 89], shift: -14 },
  baritoneSaxophone: { transposition: 'Eb', written: [58, 89], shift: -21 },
};
export const INSTRUMENT_NAMES = Object.keys(INSTRUMENTS);

// How far above re1 each of the six notes sounds.
export const SIX_STEPS = [0, 4, 7, 12, 16, 19];

// The sounding note numbers re1 may be on the instrument: [] for "other".
export function re1Options(instrument) {
  const known = INSTRUMENTS[instrument];
  if (!known || !known.written) return [];
  const [low, high] = known.written;
  const out = [];
  // The written D's (pitch class 2) from the bottom of the range up.
  for (let d = low + ((2 - (low % 12) + 12) % 12); d + SIX_STEPS[5] <= high; d += 12) out.push(d + known.shift);
  return out;
}

// A note number as a name with its octave (C4 is middle C).
export const noteName = (midi) => `${NOTE_NAMES[((midi % 12) + 12) % 12]}${Math.floor(midi / 12) - 1}`;

// The written range as names, for the instrument's choice: "B♭1–E5".
export function writtenRange(instrument) {
  const known = INSTRUMENTS[instrument];
  if (!known || !known.written) return null;
  return known.written.map(noteName).join('–');
}
