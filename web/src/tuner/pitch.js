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
// `expectedMargin`). A clarinet's odd harmonics make the same mistake a
// twelfth up (its E5 in a ringing room was read at B6 once its fundamental
// faded): a frame that repeats clearly better at three times the period
// found is read a twelfth down.
//
// Options:
// - longFrameSize: frames of this many samples may be given; the last
//   frameSize of them are read first, and when that reading is below
//   `longBelow` Hz (a contrabassoon's D1 is 37 Hz, a period of 1300 samples
//   at 48 kHz), or the note expected is, the last half of the long frame
//   is read instead, and the whole of it below half longBelow, for a few
//   periods more; no longer than needed, since a long frame of a note with
//   vibrato repeats less well (a baritone saxophone's F2 read on 8192
//   samples is not clear). Once reading long frames the detector
//   goes on with them up to half as high again as longBelow (or while the short
//   reading is unclear): a note whose vibrato swings across longBelow, read
//   long at the bottom of its swing and short at the top, would lean. The
//   long frame's lags beyond a period of `lowest` Hz are not taken: there
//   the frame overlaps itself on a few hundred samples only, which now and
//   then repeat by chance better than the note does (a baritone
//   saxophone's F2 with vibrato was read at 9 Hz); the short frame's
//   period is then read on the long frame.
export function createPitchDetector(frameSize, {
  longFrameSize = frameSize, longBelow = 100, lowest = 30, octaveMargin = 0.04, expectedMargin = 0.002,
} = {}) {
  const detector = PitchDetector.forFloat32Array(frameSize);
  const long = longFrameSize > frameSize ? PitchDetector.forFloat32Array(longFrameSize) : null;
  const halfSize = longFrameSize / 2;
  const half = long && halfSize >= 2 * frameSize ? PitchDetector.forFloat32Array(halfSize) : null;
  const refiners = new Map([[frameSize, periodRefiner(frameSize)]]);
  if (long) refiners.set(longFrameSize, periodRefiner(longFrameSize));
  if (half) refiners.set(halfSize, periodRefiner(halfSize));
  let reading = false; // whether the last frame was read long
  const follow = phaseFollower(longFrameSize);
  return (frame, sampleRate, expected = null) => {
    const found = read(frame, sampleRate, expected);
    return follow(frame, sampleRate, found);
  };
  function read(frame, sampleRate, expected) {
    let samples = frame.length > frameSize ? frame.subarray(frame.length - frameSize) : frame;
    let [frequency, clarity] = detector.findPitch(samples, sampleRate);
    const heard = Number.isFinite(frequency) && frequency > 0 && clarity >= 0.5;
    const wanted = expected !== null ? expected < longBelow
      : (heard && frequency < longBelow) || (reading && (!heard || frequency < 1.5 * longBelow));
    reading = false;
    if (long && frame.length === longFrameSize && wanted) {
      let part = frame;
      let [f, c] = [0, 0];
      if (half) {
        part = frame.subarray(frame.length - halfSize);
        [f, c] = half.findPitch(part, sampleRate);
      }
      if (!half || !(f >= longBelow / 2) || (expected !== null && expected < longBelow / 2)) {
        part = frame;
        [f, c] = long.findPitch(frame, sampleRate);
      }
      if (!(f >= lowest) && heard) {
        const again = repeatNear(part, sampleRate / frequency, sampleRate);
        [f, c] = again ? [again.frequency, again.clarity] : [0, 0];
      }
      if (Number.isFinite(f) && f >= lowest) {
        [frequency, clarity] = [f, c];
        samples = part;
        reading = true;
      }
    }
    if (!Number.isFinite(frequency) || frequency <= 0) return { frequency: 0, clarity: 0, lower: null, length: 0 };
    const refine = refiners.get(samples.length);
    refine.load(samples);
    const twelfth = repeatNear(samples, (3 * sampleRate) / frequency, sampleRate);
    if (twelfth && twelfth.clarity >= clarity + octaveMargin) {
      [frequency, clarity] = [twelfth.frequency, twelfth.clarity];
    }
    const lower = repeatNear(samples, (2 * sampleRate) / frequency, sampleRate);
    if (lower) {
      const nearer = expected !== null && Math.abs(Math.log2(lower.frequency / expected)) < Math.abs(Math.log2(frequency / expected));
      if (lower.clarity >= clarity + octaveMargin || (nearer && lower.clarity >= clarity + expectedMargin)) {
        return { frequency: sampleRate / refine.period(sampleRate / lower.frequency), clarity: lower.clarity, lower: null, length: samples.length };
      }
      lower.frequency = sampleRate / refine.period(sampleRate / lower.frequency);
    }
    return { frequency: sampleRate / refine.period(sampleRate / frequency), clarity, lower, length: samples.length };
  }
}

// The pitch of a frame as the mean over the time since the frame before.
// A frame's period, however well refined, is that of the whole frame
// weighted by its loudness: where a reed's vibrato swings its pitch and
// its loudness together (as the sound font's alto saxophone does), the
// frame reads a little low or high on every swing, the more so the longer
// the frame (a cent and a half on 2048 samples, four on 8192), and a mean
// of such readings keeps the lean. The phase of each harmonic, though,
// moves on by its frequency times the time, whatever the loudness: so the
// phase of each of the note's harmonics is taken in the part of the frame
// that was read (a Hann window over it, the phase that of its middle), and
// again in the next frame; the advance between them, over the samples the
// analyser moved on by, is the harmonic's mean frequency over that time,
// and a mean of those over a held note is the note's mean pitch, exactly
// (the advances add up, end to end). The samples moved on by are found by
// matching the frame against the one before (the analyser gives the very
// samples again, shifted): where no shift matches one way only (the first
// frame of a sound, a frame dropped, silence), or the harmonics are not
// those of the frame before, or the advance is far from the frame's own
// reading, the frame's reading is kept. follow(frame, sampleRate, found)
// takes the reading found and gives it with its frequency (and its lower
// reading's) from the phases; `length`, the number of samples read, is
// left out.
const HARMONIC_SHARE = 0.1; // of the strongest harmonic's power, to be followed
const HARMONICS = 8; // the first eight ...
const HARMONICS_UP_TO = 3000; // ... up to this many Hz
const PHASE_AGREES = 1; // semitones between the advance and the frame's reading
const SPAN_FRAMES = 2; // links over which the advance is taken
const LEADS = 0.01; // of the strongest harmonic's power, to lead the count of turns
const POWER_FRAMES = 30; // frames over which a harmonic's power is smoothed
function phaseFollower(size) {
  const before = new Float32Array(size);
  let beforeLength = 0; // samples in the frame before; 0 for none
  let last = null; // { frequency, length, harmonics: [{ re, im }] } of the frame before
  let power = []; // each harmonic's power, smoothed over the frames of this pitch
  let chain = []; // the last links' advances: [{ cycles, samples }]
  const windows = new Map();
  const hann = (n) => {
    if (!windows.has(n)) windows.set(n, Float64Array.from({ length: n }, (_, i) => 0.5 - 0.5 * Math.cos((2 * Math.PI * (i + 0.5)) / n)));
    return windows.get(n);
  };
  // The shift by which the frame is the one before moved on, or 0 when
  // there is no single one.
  const shiftOf = (frame) => {
    const n = frame.length;
    if (beforeLength !== n) return 0;
    let shift = 0;
    const probes = 16;
    for (let d = 1; d < n - 64; d++) {
      if (frame[0] !== before[d]) continue;
      let same = true;
      let heard = frame[0] !== 0;
      for (let p = 1; p <= probes && same; p++) {
        const i = Math.floor(((n - d - 1) * p) / probes);
        same = frame[i] === before[i + d];
        heard ||= frame[i] !== 0;
      }
      if (!same || !heard) continue;
      if (shift !== 0) return 0;
      shift = d;
    }
    return shift;
  };
  // The first harmonics of `frequency` in the last `length` samples of the
  // frame: each one's heterodyne, its phase that of the window's middle.
  const harmonicsOf = (frame, length, frequency, sampleRate) => {
    const window = hann(length);
    const start = frame.length - length;
    const middle = (length - 1) / 2;
    const out = [];
    for (let k = 1; k <= HARMONICS && k * frequency <= Math.min(HARMONICS_UP_TO, 0.45 * sampleRate); k++) {
      const w = (2 * Math.PI * k * frequency) / sampleRate;
      // e^{-i w (n - middle)} by turning one step at a time.
      const cw = Math.cos(w);
      const sw = Math.sin(w);
      let c = Math.cos(w * middle);
      let s = Math.sin(w * middle);
      let re = 0;
      let im = 0;
      for (let n = 0; n < length; n++) {
        const v = window[n] * frame[start + n];
        re += v * c;
        im += v * s;
        const c1 = c * cw + s * sw;
        s = s * cw - c * sw;
        c = c1;
      }
      out.push({ re, im });
    }
    return out;
  };
  return (frame, sampleRate, found) => {
    const { length, ...reading } = found;
    const shift = shiftOf(frame);
    before.set(frame);
    beforeLength = frame.length;
    if (!(reading.frequency > 0)) {
      last = null;
      return reading;
    }
    // A frame read an octave or two away from the one before is of the
    // same note, read wrong (a contrabassoon's A2 is read at A4 now and
    // then): its harmonics are those of the pitch the frame before was read
    // at, and its own reading keeps its octave. Not a twelfth: the next note
    // of the six may start a twelfth from the last one's ringing (la2 to
    // re1), and would be read as that one.
    const previous = last;
    let factor = 1;
    if (previous !== null) {
      const ratio = reading.frequency / previous.frequency;
      for (const m of [2, 4]) {
        if (Math.abs(ratio / m - 1) < 0.02) factor = m;
        else if (Math.abs(ratio * m - 1) < 0.02) factor = 1 / m;
      }
    }
    const base = reading.frequency / factor;
    const harmonics = harmonicsOf(frame, length, base, sampleRate);
    last = { frequency: base, length, harmonics };
    const same = previous !== null && Math.abs(base / previous.frequency - 1) < 0.02;
    // The harmonics' powers are smoothed over a few frames, and so are their
    // weights below: where the sound font's loop joins, some harmonics dip
    // for a moment while the note jumps by a part of a period, and weights
    // that dipped with them would leave the jump out of the mean.
    if (!same) power = [];
    if (!same || shift === 0) chain = [];
    harmonics.forEach((h, k) => {
      const p = h.re * h.re + h.im * h.im;
      power[k] = power[k] === undefined ? p : power[k] + (p - power[k]) / POWER_FRAMES;
    });
    // From the middle of the window before to the middle of this one.
    const apart = shift + (same ? (previous.length - length) / 2 : 0);
    if (!same || shift === 0 || apart <= 0) return reading;
    const strongest = Math.max(...power.slice(0, harmonics.length));
    // The harmonics from the lowest up, each one's advance counted in whole
    // turns from the pitch the ones below it gave.
    // The lowest harmonic heard at all (a hundredth of the strongest's
    // power) leads, though too weak to be counted: its jump is the least.
    let sum = 0;
    let weights = 0;
    let frequency = base;
    let led = false;
    harmonics.forEach((h, k) => {
      const b = previous.harmonics[k];
      const counted = power[k] >= HARMONIC_SHARE * strongest && power[k] > 0;
      if (!b || !(counted || (!led && power[k] >= LEADS * strongest && power[k] > 0))) return;
      const w = (2 * Math.PI * (k + 1) * frequency) / sampleRate;
      // The phase advance beyond what that pitch gives, in (-pi, pi].
      let turn = Math.atan2(h.im * b.re - h.re * b.im, h.re * b.re + h.im * b.im) - w * apart;
      turn -= 2 * Math.PI * Math.round(turn / (2 * Math.PI));
      const heard = frequency * (1 + turn / (w * apart));
      led = true;
      if (!counted) {
        frequency = heard;
        return;
      }
      sum += power[k] * heard;
      weights += power[k];
      frequency = sum / weights;
    });
    if (!(weights > 0)) return reading;
    if (!(Math.abs(12 * Math.log2(frequency / base)) < PHASE_AGREES)) {
      chain = [];
      return reading;
    }
    // The advance over the last few links: the note's own pitch may dip
    // sharply for a hundredth of a second (the sound font's bassoon does, at
    // the same point of each swing of its vibrato, by a semitone), which the
    // mean must keep but which one link alone shows as a frame far off the
    // rest, left out of the mean as a misreading would be.
    chain.push({ cycles: (frequency * apart) / sampleRate, samples: apart });
    if (chain.length > SPAN_FRAMES) chain.shift();
    frequency = (factor * sampleRate * chain.reduce((t, l) => t + l.cycles, 0)) / chain.reduce((t, l) => t + l.samples, 0);
    const ratio = frequency / reading.frequency;
    return {
      ...reading,
      frequency,
      lower: reading.lower ? { ...reading.lower, frequency: reading.lower.frequency * ratio } : null,
    };
  };
}

// The period of a frame to a small fraction of a sample. The method's
// parabola through the three lags about the peak leans toward one side
// wherever the peak is not a parabola, as it is not for a reed's many
// harmonics: a tenth of a sample, a cent at 175 Hz. Here the frame's
// autocorrelation is taken between the lags from its spectrum, as the sum
// of cosines it is (the frame padded to twice its length, so that the
// correlation is not wrapped round), and the overlap's energy linearly
// between lags; the peak of their ratio is found by Newton's method from
// the lag the method gave. load(frame) takes the frame (its spectrum once),
// period(lag) refines a lag near a peak; the buffers are made once.
function periodRefiner(size) {
  const m = 2 * size;
  const re = new Float64Array(m);
  const im = new Float64Array(m);
  const power = new Float64Array(size + 1);
  const energy = new Float64Array(size + 1); // energy[n]: the first n samples' squares summed
  const reversed = new Uint32Array(m);
  const bits = Math.log2(m);
  for (let i = 0; i < m; i++) {
    let r = 0;
    for (let b = 0; b < bits; b++) r |= ((i >> b) & 1) << (bits - 1 - b);
    reversed[i] = r;
  }
  const cos = Float64Array.from({ length: m / 2 }, (_, k) => Math.cos((2 * Math.PI * k) / m));
  const sin = Float64Array.from({ length: m / 2 }, (_, k) => Math.sin((2 * Math.PI * k) / m));
  let n = 0;
  const overlap = (lag) => energy[n - lag] + energy[n] - energy[lag];
  return {
    load(frame) {
      n = frame.length;
      energy[0] = 0;
      for (let i = 0; i < n; i++) energy[i + 1] = energy[i] + frame[i] * frame[i];
      re.fill(0);
      im.fill(0);
      for (let i = 0; i < n; i++) re[reversed[i]] = frame[i];
      for (let half = 1; half < m; half *= 2) {
        const stride = m / (2 * half);
        for (let start = 0; start < m; start += 2 * half) {
          for (let k = 0; k < half; k++) {
            const c = cos[k * stride];
            const s = -sin[k * stride];
            const a = start + k;
            const b = a + half;
            const tr = re[b] * c - im[b] * s;
            const ti = re[b] * s + im[b] * c;
            re[b] = re[a] - tr;
            im[b] = im[a] - ti;
            re[a] += tr;
            im[a] += ti;
          }
        }
      }
      for (let k = 0; k <= size; k++) power[k] = re[k] * re[k] + im[k] * im[k];
    },
    period(lag) {
      let tau = lag;
      for (let step = 0; step < 4; step++) {
        const l = Math.floor(tau);
        if (l < 1 || l + 2 > n) return lag;
        // The correlation and its first two derivatives at tau.
        let r = power[0];
        let r1 = 0;
        let r2 = 0;
        const w = (2 * Math.PI) / m;
        for (let k = 1; k < size; k++) {
          const p = 2 * power[k];
          const c = Math.cos(w * k * tau);
          const s = Math.sin(w * k * tau);
          r += p * c;
          r1 -= p * k * w * s;
          r2 -= p * (k * w) ** 2 * c;
        }
        r += power[size] * Math.cos(Math.PI * tau);
        const e0 = overlap(l);
        const slope = overlap(l + 1) - e0;
        const e = e0 + (tau - l) * slope;
        // The peak of r / e: r' e - r e' = 0, e' being the slope.
        const move = -(r1 * e - r * slope) / (r2 * e);
        if (!Number.isFinite(move)) return lag;
        tau += Math.max(-0.5, Math.min(0.5, move));
        if (Math.abs(move) < 1e-7) break;
      }
      return Math.abs(tau - lag) <= 1.5 ? tau : lag;
    },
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
// (F) a fifth up, an oboe d'amore (A) a minor third up.
export const TRANSPOSITIONS = { C: 0, Bb: 2, Eb: 9, F: 7, A: 3 };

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
