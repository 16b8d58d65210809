// The tuner's ear: the pitch of one frame of the microphone's samples (the
// McLeod pitch method, with a clarity that says how periodic the frame is),
// and the note a frequency is, named as the player of a C, B-flat, E-flat or
// F instrument reads it, with its deviation in cents from equal temperament.
import { PitchDetector } from 'pitchy';

// A detector for frames of `frameSize` samples. Its buffers are made once
// and reused for every frame, so that reading the analyser at each animation
// frame allocates nothing. The function returned takes a Float32Array of
// exactly frameSize samples and the sample rate, and gives { frequency, clarity }:
// the frequency in Hz and a clarity from 0 (noise) to 1 (a steady tone); a
// frame with no pitch at all (silence) gives { frequency: 0, clarity: 0 }.
export function createPitchDetector(frameSize) {
  const detector = PitchDetector.forFloat32Array(frameSize);
  return (frame, sampleRate) => {
    const [frequency, clarity] = detector.findPitch(frame, sampleRate);
    if (!Number.isFinite(frequency) || frequency <= 0) return { frequency: 0, clarity: 0 };
    return { frequency, clarity };
  };
}

export const NOTE_NAMES = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'];

// How many semitones above the sounding note the player reads it. The
// octave is that of the usual instrument of each key among those a bocal
// carries: a bassoon reads as it sounds, a soprano saxophone (B-flat) a major
// second up, an alto saxophone (E-flat) a major sixth up, an English horn
// (F) a fifth up.
export const TRANSPOSITIONS = { C: 0, Bb: 2, Eb: 9, F: 7 };

export const REFERENCE_A_RANGE = { min: 415, max: 466 };

export function checkReferenceA(referenceA) {
  if (!(referenceA >= REFERENCE_A_RANGE.min && referenceA <= REFERENCE_A_RANGE.max)) {
    throw new RangeError(`reference A ${referenceA} Hz is outside ${REFERENCE_A_RANGE.min} to ${REFERENCE_A_RANGE.max} Hz`);
  }
}

export function transpositionOffset(transposition) {
  if (!Object.hasOwn(TRANSPOSITIONS, transposition)) {
    throw new RangeError(`unknown transposition ${transposition}; one of ${Object.keys(TRANSPOSITIONS).join(', ')}`);
  }
  return TRANSPOSITIONS[transposition];
}

// The sounding note number (MIDI numbering: A4 = 69) of a frequency, as a
// real number: its distance from the reference A in equal-tempered semitones.
export function soundingSemitones(frequency, referenceA = 440) {
  return 69 + 12 * Math.log2(frequency / referenceA);
}

// The frequency of a sounding note number, fractional or not.
export function frequencyOf(semitones, referenceA = 440) {
  return referenceA * 2 ** ((semitones - 69) / 12);
}

// The nearest equal-tempered note to `frequency` and the deviation from it:
// - name, octave (C4 is middle C) and midi: the note as the player reads it;
// - sounding: the note number as it sounds, whatever the instrument;
// - cents: from -50 (inclusive) to +50 (exclusive), the same for every
//   transposition, since those move the note by whole semitones.
export function noteOf(frequency, { referenceA = 440, transposition = 'C' } = {}) {
  checkReferenceA(referenceA);
  const offset = transpositionOffset(transposition);
  if (!(frequency > 0) || !Number.isFinite(frequency)) {
    throw new RangeError(`no note for a frequency of ${frequency} Hz`);
  }
  const exact = soundingSemitones(frequency, referenceA);
  const sounding = Math.round(exact);
  const midi = sounding + offset;
  return {
    name: NOTE_NAMES[((midi % 12) + 12) % 12],
    octave: Math.floor(midi / 12) - 1,
    cents: (exact - sounding) * 100,
    midi,
    sounding,
  };
}
