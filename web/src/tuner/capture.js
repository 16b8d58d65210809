// Capturing one of the six notes the maker plays: fed the pitch of each
// frame in time order, it waits for a steady tone, checks that it is the note
// asked for, then takes one second of it and gives its deviation in cents
// from equal temperament and how widely the frames spread about it.
//
// The deviation is the median of the means of every pair of frames (the
// Hodges-Lehmann estimate). A plain median of the frames would be thrown by a
// vibrato: the frames sample the swing at a few fixed points of its cycle
// (twelve a cycle for a 5 Hz vibrato read 60 times a second), and the middle
// one of those can lie cents away from the centre of the swing. The pairs'
// means cluster at that centre, while the median over them still leaves
// aside a breath that sags for a moment or a frame misread, as a plain mean
// would not.
import { checkReferenceA, frequencyOf, noteOf, soundingSemitones, transpositionOffset } from './pitch.js';
import { NOTES } from '../quantities.js';

export const CAPTURE_DEFAULTS = {
  // A frame counts as part of a tone from this clarity up.
  clarity: 0.9,
  // A tone is steady once its clear frames have stayed this long ...
  settleSeconds: 0.2,
  // ... within this many cents of their median (room for a vibrato).
  steadyCents: 35,
  // Then this long of it is taken, measured from its first frame to its last.
  collectSeconds: 1.0,
  // A tone that is unclear or off its pitch for longer than this has ended.
  gapSeconds: 0.15,
};

// The six notes as the player reads them; each of the upper three must sound
// an octave above the lower note of the same name (index `over`).
export const SIX_NOTES = [
  { written: 2, over: null },
  { written: 6, over: null },
  { written: 9, over: null },
  { written: 2, over: 0 },
  { written: 6, over: 1 },
  { written: 9, over: 2 },
].map((note, i) => ({ label: NOTES[i], ...note }));

// The sounding pitch class (0 = C) of a note the player reads as pitch class
// `written` on an instrument of the given transposition.
export function soundingPitchClass(written, transposition = 'C') {
  return (((written - transpositionOffset(transposition)) % 12) + 12) % 12;
}

export function median(sorted) {
  const n = sorted.length;
  const mid = n >> 1;
  return n % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// The q-quantile of sorted values, interpolated between neighbours.
// The median of the means of all pairs of values, each value with itself
// included.
export function pairMeanMedian(values) {
  const means = [];
  for (let i = 0; i < values.length; i++) {
    for (let j = i; j < values.length; j++) means.push((values[i] + values[j]) / 2);
  }
  return median(means.sort((a, b) => a - b));
}

export function quantile(sorted, q) {
  const at = (sorted.length - 1) * q;
  const lo = Math.floor(at);
  const hi = Math.min(lo + 1, sorted.length - 1);
  return sorted[lo] + (at - lo) * (sorted[hi] - sorted[lo]);
}

// One note's capture. `expected`: { pitchClass, octaveAbove }, the sounding
// pitch class (0 = C) asked for and, when the note must be an octave above
// one already captured, that capture's frequency (or null). Options: the
// reference A, the transposition used to name what was heard, and any of
// CAPTURE_DEFAULTS.
//
// feed({ time, frequency, clarity }) takes the next frame's pitch (time in
// seconds, never going back) and returns the state:
// - { state: 'waiting' }: no steady tone yet;
// - { state: 'collecting', progress, heard }: a steady tone of the right note
//   is being taken, progress from 0 to 1;
// - { state: 'refused', reason, heard }: the steady tone is not the note asked
//   for, reason 'pitch-class' (another note) or 'octave' (the right note in
//   the wrong octave); it stays refused while that tone lasts, and waits
//   again once the tone ends or moves;
// - { state: 'captured', capture }: done; later frames change nothing until
//   reset(). capture: { cents (the deviation), spread (interquartile range
//   of the frames' deviations, in cents), frequency (that of the median
//   deviation), frames (how many), seconds (from the first to the last),
//   note ({ name, octave, midi, sounding } of the note the deviation is
//   from, as noteOf names it) }.
// heard is noteOf's answer for the tone's median frequency, with that
// frequency.
export class NoteCapture {
  constructor(expected, { referenceA = 440, transposition = 'C', ...options } = {}) {
    checkReferenceA(referenceA);
    transpositionOffset(transposition);
    if (!Number.isInteger(expected.pitchClass) || expected.pitchClass < 0 || expected.pitchClass > 11) {
      throw new RangeError(`pitch class ${expected.pitchClass} is not one of 0 to 11`);
    }
    for (const key of Object.keys(options)) {
      if (!Object.hasOwn(CAPTURE_DEFAULTS, key)) throw new RangeError(`unknown capture option ${key}`);
    }
    this.expected = { pitchClass: expected.pitchClass, octaveAbove: expected.octaveAbove ?? null };
    this.naming = { referenceA, transposition };
    this.options = { ...CAPTURE_DEFAULTS, ...options };
    this.reset();
  }

  // Forget this note's tone and capture, to take it again.
  reset() {
    this.status = { state: 'waiting' };
    this.lastTime = -Infinity;
    this.recent = []; // clear frames of the tone being judged, in cents
    this.taken = []; // the frames being collected, in cents from `note`
    this.note = null; // sounding note number of the tone being collected
    this.heard = null; // that note, named
    this.reference = null; // the collected tone's settled pitch, fractional semitones
    this.lastGood = -Infinity; // time of the last frame that kept the tone going
  }

  feed({ time, frequency, clarity }) {
    if (time < this.lastTime) throw new RangeError(`frame at ${time} s after one at ${this.lastTime} s`);
    this.lastTime = time;
    const clear = clarity >= this.options.clarity && frequency > 0;
    const semitones = clear ? soundingSemitones(frequency, this.naming.referenceA) : null;
    switch (this.status.state) {
      case 'captured':
        break;
      case 'collecting':
        this.collect(time, semitones);
        break;
      case 'refused':
        if (semitones !== null && Math.abs(semitones - this.reference) * 100 <= this.options.steadyCents) {
          this.lastGood = time;
        } else if (time - this.lastGood > this.options.gapSeconds || semitones !== null) {
          // The refused tone has stopped or moved: judge afresh.
          this.status = { state: 'waiting' };
          this.recent = [];
          this.wait(time, semitones);
        }
        break;
      default:
        this.wait(time, semitones);
    }
    return this.status;
  }

  wait(time, semitones) {
    if (semitones === null) {
      this.recent = [];
      return;
    }
    this.recent.push({ time, semitones });
    const first = this.recent[0].time;
    if (time - first < this.options.settleSeconds) return;
    // Only the last settleSeconds count: an attack that slides into the note
    // is left behind instead of holding the tone unsteady for ever.
    while (this.recent.length > 1 && time - this.recent[1].time >= this.options.settleSeconds) this.recent.shift();
    const sorted = this.recent.map((f) => f.semitones).sort((a, b) => a - b);
    const centre = median(sorted);
    if ((sorted.at(-1) - centre) * 100 > this.options.steadyCents
      || (centre - sorted[0]) * 100 > this.options.steadyCents) return;
    this.judge(time, centre);
  }

  judge(time, centre) {
    const { referenceA, transposition } = this.naming;
    const frequency = frequencyOf(centre, referenceA);
    const heard = { frequency, ...noteOf(frequency, { referenceA, transposition }) };
    this.reference = centre;
    this.lastGood = time;
    const pitchClass = ((heard.sounding % 12) + 12) % 12;
    let reason = null;
    if (pitchClass !== this.expected.pitchClass) {
      reason = 'pitch-class';
    } else if (this.expected.octaveAbove !== null) {
      const lower = Math.round(soundingSemitones(this.expected.octaveAbove, referenceA));
      if (heard.sounding - lower !== 12) reason = 'octave';
    }
    if (reason) {
      this.status = { state: 'refused', reason, heard };
      return;
    }
    this.note = heard.sounding;
    this.heard = heard;
    this.taken = [];
    this.status = { state: 'collecting', progress: 0, heard };
  }

  collect(time, semitones) {
    const { steadyCents, gapSeconds, collectSeconds } = this.options;
    if (semitones === null || Math.abs(semitones - this.reference) * 100 > steadyCents) {
      if (time - this.lastGood > gapSeconds) {
        // The tone broke off before a full take: start over.
        this.status = { state: 'waiting' };
        this.recent = [];
      }
      return;
    }
    this.lastGood = time;
    this.taken.push({ time, cents: (semitones - this.note) * 100 });
    const seconds = time - this.taken[0].time;
    if (seconds < collectSeconds) {
      this.status = { ...this.status, progress: seconds / collectSeconds };
      return;
    }
    const sorted = this.taken.map((f) => f.cents).sort((a, b) => a - b);
    const cents = pairMeanMedian(sorted);
    const frequency = frequencyOf(this.note + cents / 100, this.naming.referenceA);
    const { name, octave, midi, sounding } = this.heard;
    this.status = {
      state: 'captured',
      capture: {
        cents,
        spread: quantile(sorted, 0.75) - quantile(sorted, 0.25),
        frequency,
        frames: sorted.length,
        seconds,
        note: { name, octave, midi, sounding },
      },
    };
  }
}

// What capture of SIX_NOTES[index] expects on an instrument of the given
// transposition, `captured` holding the frequencies of the six notes taken
// so far (null for one not taken): an upper note is held to the octave of
// its lower one once that one is known.
export function expectedNote(index, transposition = 'C', captured = []) {
  const { written, over } = SIX_NOTES[index];
  return {
    pitchClass: soundingPitchClass(written, transposition),
    octaveAbove: over === null ? null : captured[over] ?? null,
  };
}
