// The tuner's ear: the pitch of one frame of the microphone's samples (the
// McLeod pitch method, with a clarity that says how periodic the frame is),
// and the note a frequency is, named as the player of a C, B-flat, E-flat or
// F instrument reads it, with its deviation in cents from equal temperament.
import { PitchDetector } from 'pitchy';

// A detector for frames of `frameSize` samples. Its buffers are made once
// and reused for every frame, so that reading the analyser at each animation
// frame allocates nothing. The function returned takes a Float32Array of
// exactly frameSize samples (or longFrameSize, see below) and the sample
// rate, and gives { frequency, clarity, lower }: the frequency in Hz and a
// clarity from 0 (noise) to 1 (a steady tone); a frame with no pitch at all
// (silence) gives { frequency: 0, clarity: 0, lower: null }.
//
// lower is the frame read an octave down, { frequency, clarity }: how well
// it repeats at twice the period found, or null where twice that period does
// not fit in the frame. The method takes the first period whose repetition
// comes near the best one; where the fundamental is weak (a bassoon's A3)
// the half period comes near enough and the note is read an octave high,
// while the whole period repeats better still. A tone of the period found
// can repeat at twice it only a little less well than at once; so a frame
// that repeats clearly better there is read an octave down (by
// `octaveMargin` in clarity), and, given the frequency expected, one whose
// lower reading is nearer to it and repeats at least as well (by
// `expectedMargin`).
//
// Options:
// - longFrameSize: frames of this many samples may be given; the last
//   frameSize of them are read first, and when that reading is below
//   `longBelow` Hz (a contrabassoon's D1 is 37 Hz, a period of 1300 samples
//   at 48 kHz), the whole long frame is read instead, for a few periods more.
export function createPitchDetector(frameSize, {
  longFrameSize = frameSize, longBelow = 130, octaveMargin = 0.04, expectedMargin = 0.002,
} = {}) {
  const detector = PitchDetector.forFloat32Array(frameSize);
  const long = longFrameSize > frameSize ? PitchDetector.forFloat32Array(longFrameSize) : null;
  return (frame, sampleRate, expected = null) => {
    let samples = frame.length > frameSize ? frame.subarray(frame.length - frameSize) : frame;
    let [frequency, clarity] = detector.findPitch(samples, sampleRate);
    const low = (f) => Number.isFinite(f) && f > 0 && f < longBelow;
    if (long && frame.length === longFrameSize && (low(frequency) || (expected !== null && expected < longBelow))) {
      const [f, c] = long.findPitch(frame, sampleRate);
      if (Number.isFinite(f) && f > 0) {
        [frequency, clarity] = [f, c];
        samples = frame;
      }
    }
    if (!Number.isFinite(frequency) || frequency <= 0) return { frequency: 0, clarity: 0, lower: null };
    const lower = repeatNear(samples, (2 * sampleRate) / frequency, sampleRate);
    if (lower) {
      const nearer = expected !== null && Math.abs(Math.log2(lower.frequency / expected)) < Math.abs(Math.log2(frequency / expected));
      if (lower.clarity >= clarity + octaveMargin || (nearer && lower.clarity >= clarity + expectedMargin)) {
        return { frequency: lower.frequency, clarity: lower.clarity, lower: null };
      }
    }
    return { frequency, clarity, lower };
  };
}

// The normalized square difference of the frame with itself `lag` samples
// on (1 where it repeats exactly), over the samples both overlap.
function repetition(samples, lag) {
  let product = 0;
  let energy = 0;
  for (let i = 0, j = lag; j < samples.length; i++, j++) {
    product += samples[i] * samples[j];
    energy += samples[i] * samples[i] + samples[j] * samples[j];
  }
  return energy > 0 ? (2 * product) / energy : 0;
}

// The best repetition within two samples of `lag`, its lag refined by a
// parabola through its neighbours, as { frequency, clarity }; null where the
// lag leaves less than a quarter of the frame to compare.
function repeatNear(samples, lag, sampleRate) {
  const centre = Math.round(lag);
  if (centre - 3 < 2 || centre + 3 > 0.75 * samples.length) return null;
  let best = centre;
  let value = -Infinity;
  let y0 = 0;
  let y1 = 0;
  let y2 = 0;
  let before = repetition(samples, centre - 3);
  let here = repetition(samples, centre - 2);
  for (let l = centre - 2; l <= centre + 2; l++) {
    const after = repetition(samples, l + 1);
    if (here > value) {
      value = here;
      best = l;
      [y0, y1, y2] = [before, here, after];
    }
    [before, here] = [here, after];
  }
  const curve = y0 - 2 * y1 + y2;
  const shift = curve < 0 ? Math.max(-1, Math.min(1, (0.5 * (y0 - y2)) / curve)) : 0;
  return { frequency: sampleRate / (best + shift), clarity: y1 - 0.25 * (y0 - y2) * shift };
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
