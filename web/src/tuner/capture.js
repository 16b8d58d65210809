// Capturing one of the six notes the maker plays, as makers read a strobe
// tuner: fed the pitch of each frame in time order, it follows the tone,
// leaves out its attack until the pitch has settled, judges on that settled
// pitch whether it is the note asked for, then takes it from 1.5 s to 3.7 s
// after its start (two seconds at least) and gives the note's steady centre, in cents from equal temperament, with how
// widely the frames spread about it and how far the pitch drifted while it
// was held.
//
// The attack is over once the tone's running centre has moved less than a
// cent over 0.2 s (or, failing that, once the tone has sounded 1.5 s): a
// scoop into the note, or a first moment a semitone away, is neither judged
// nor taken. The running centre is the mean of the last half second of
// frames near their median, tapered by a Hann window: a running median
// swings with the note's vibrato by several cents, the tapered mean by a
// fraction of one.
//
// The window runs from the end of the attack, and no earlier than 1.5 s
// after the tone's start, to 3.7 s after it, and is at least two seconds
// long: a reed's note (and each of the sound font's, before its sustain
// loops) wanders by a few cents over its first second or two, which its
// steady centre leaves out. A played note carries its own
// vibrato (±4 to ±20 cents, four to seven times a second) and often a slower
// waver (a cycle in one to two seconds); a mean over a part of a cycle keeps
// a part of its swing. So the pitch's own period is looked for in the
// frames (the first clear peak of their autocorrelation) and the centre is
// the time mean over the last whole number of those periods in the window;
// where there is none (the swing is under a cent, or has no period), the
// time mean over the whole window.
// Frames far outside the rest (more than sixteen interquartile ranges, and
// at least 3 cents, beyond the quartiles: a breath that sags for a moment
// on a steady note, a frame misread) are left out first, as a plain mean
// would not. Sixteen, not the three usual for a far outlier: a frame now
// reads the pitch's own advance, and a reed's pitch may dip sharply at one
// point of each swing of its vibrato (the sound font's bassoon's D4, by a
// semitone for a hundredth of a second, its frames by 20 to 45 cents where
// their interquartile range is 3); those dips are the note's, and a tuner
// that left them out would read it 4 cents sharp. A breath's sag of 25
// cents on a steady note (an interquartile range of a cent or less) is
// still left out.
//
// Where the fundamental is weak (a bassoon's A3) the detector reads some of
// the frames an octave high; a tone that sounds at both octaves, a fifth of
// its frames or more at the lower one, is that lower note, and its upper
// frames are taken with their octave-lower reading.
import { checkReferenceA, frequencyOf, noteOf, soundingSemitones, transpositionOffset } from './pitch.js';
import { NOTES } from '../quantities.js';

export const CAPTURE_DEFAULTS = {
  // A frame counts as part of a tone from this clarity up.
  clarity: 0.9,
  // The settled pitch: the running centre of this many seconds of frames ...
  trackSeconds: 0.5,
  // ... moving by less than settleCents over settleSeconds ...
  settleSeconds: 0.2,
  settleCents: 1,
  // ... or the tone sounding this long (its vibrato keeps the median moving).
  attackSeconds: 1.5,
  // A frame farther than this from the settled pitch is not of the tone
  // (room for a vibrato, and for the sharp dip a reed's pitch may take at
  // each of its swings: the bassoon's D4 with the synthesizer's vibrato
  // reads 45 cents below its centre there).
  steadyCents: 50,
  // Then at least this long of it is taken, measured from its first frame to
  // its last, ...
  collectSeconds: 2.0,
  // ... from no earlier than this long after the tone's first clear frame
  // ...
  fromSeconds: 1.5,
  // ... and on until this long after it.
  holdSeconds: 3.7,
  // A tone that is unclear or off its pitch for longer than this has ended.
  gapSeconds: 0.15,
  // A drift over the window from this many cents up is said.
  driftCents: 3,
};

// A frame with a pitch at all, clear or not, from this clarity up; a tone's
// start is looked for among the last VOICED_SECONDS of such frames.
const VOICED = 0.5;
const VOICED_SECONDS = 1;
const VOICED_MISREAD = 2;

// The share of a tone's frames at its lower octave that makes it the lower
// note (see above).
const LOWER_OCTAVE_SHARE = 0.2;
// The drift is the slope of the frames smoothed over this long where they
// have no period of their own.
const DRIFT_SMOOTHING = 0.5;

// The sentence said of a capture's drift, or null when it is small.
export function driftMessage(drift, limit = CAPTURE_DEFAULTS.driftCents) {
  if (!(Math.abs(drift) >= limit)) return null;
  return `the pitch ${drift > 0 ? 'rose' : 'fell'} ${Math.round(Math.abs(drift))} cents while you held it: hold it steadier or take it again`;
}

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
export function quantile(sorted, q) {
  const at = (sorted.length - 1) * q;
  const lo = Math.floor(at);
  const hi = Math.min(lo + 1, sorted.length - 1);
  return sorted[lo] + (at - lo) * (sorted[hi] - sorted[lo]);
}

// One note's capture. `expected`: { pitchClass, octaveAbove, frequency },
// the sounding pitch class (0 = C) asked for; when the note must be an
// octave above one already captured, that capture's frequency (octaveAbove,
// or null); when its octave is known otherwise (from the instrument's
// range), a frequency in it (frequency, or null: the note of that pitch
// class nearest to it is asked for); when it may be one of a few octaves
// (an instrument whose range holds the six notes at two octaves), the
// sounding note numbers it may be (allowed, or null). Options: the reference A, the
// transposition used to name what was heard, and any of CAPTURE_DEFAULTS.
//
// feed({ time, frequency, clarity, lower }) takes the next frame's pitch
// (time in seconds, never going back; lower, the frame read an octave down
// as the detector gives it, may be missing) and returns the state:
// - { state: 'waiting' }: no settled tone yet;
// - { state: 'collecting', progress, heard }: a settled tone of the right
//   note is being taken, progress from 0 to 1;
// - { state: 'refused', reason, heard }: the settled tone is not the note
//   asked for, reason 'pitch-class' (another note) or 'octave' (the right
//   note in the wrong octave); it stays refused while that tone lasts at
//   that pitch, is judged again once it settles elsewhere, and waits again
//   once it ends;
// - { state: 'captured', capture }: done; later frames change nothing until
//   reset(). capture: { cents (the steady centre's deviation), spread
//   (interquartile range of the frames' deviations, in cents),
//   standardDeviation (of the frames about the centre over the window
//   it is the mean of, in cents), drift (cents the pitch moved over the window, from its start to
//   its end, signed), driftMessage (the sentence to say of it, or null when
//   it is under driftCents), frequency (that of the centre), frames (how
//   many were taken), seconds (from the first to the last), settledAfter
//   (seconds from the tone's first clear frame to the end of its attack),
//   note ({ name, octave, midi, sounding } of the note the deviation is
//   from, as noteOf names it) }.
// heard is noteOf's answer for the tone's settled frequency, with that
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
    const frequency = expected.frequency ?? null;
    if (frequency !== null && !(frequency > 0 && Number.isFinite(frequency))) throw new RangeError(`expected frequency ${frequency} Hz`);
    const allowed = expected.allowed ?? null;
    if (allowed !== null && !(Array.isArray(allowed) && allowed.length > 0 && allowed.every(Number.isInteger))) throw new RangeError(`allowed notes ${allowed}`);
    this.expected = { pitchClass: expected.pitchClass, octaveAbove: expected.octaveAbove ?? null, frequency, allowed };
    this.naming = { referenceA, transposition };
    this.options = { ...CAPTURE_DEFAULTS, ...options };
    this.reset();
  }

  // The sounding note number asked for when its octave is known, or null.
  expectedSounding() {
    const { pitchClass, octaveAbove, frequency } = this.expected;
    const { referenceA } = this.naming;
    if (octaveAbove !== null) return Math.round(soundingSemitones(octaveAbove, referenceA)) + 12;
    if (frequency === null) return null;
    const near = soundingSemitones(frequency, referenceA);
    return pitchClass + 12 * Math.round((near - pitchClass) / 12);
  }

  // The frequency the detector may prefer where a frame's octave is
  // ambiguous: that of the note asked for, once its octave is known.
  expectedFrequency() {
    const sounding = this.expectedSounding();
    return sounding === null ? null : frequencyOf(sounding, this.naming.referenceA);
  }

  // Forget this note's tone and capture, to take it again.
  reset() {
    this.status = { state: 'waiting' };
    this.lastTime = -Infinity;
    this.tone = null; // the tone being followed: { start, lastClear, frames, medians, settled }
    this.taken = []; // the frames being collected, in cents from `note`
    this.note = null; // sounding note number of the tone being collected
    this.heard = null; // that note, named
    this.reference = null; // the judged tone's settled pitch, fractional semitones
    this.lastGood = -Infinity; // time of the last frame that kept the collected tone going
    this.voiced = []; // the last frames that had a pitch at all: [{ time, semitones }]
  }

  feed({ time, frequency, clarity, lower = null }) {
    if (time < this.lastTime) throw new RangeError(`frame at ${time} s after one at ${this.lastTime} s`);
    this.lastTime = time;
    const clear = clarity >= this.options.clarity && frequency > 0;
    const { referenceA } = this.naming;
    if (frequency > 0 && clarity >= VOICED) {
      this.voiced.push({ time, semitones: soundingSemitones(frequency, referenceA) });
      while (time - this.voiced[0].time > VOICED_SECONDS) this.voiced.shift();
    } else {
      this.voiced = [];
    }
    const frame = clear ? {
      time,
      semitones: soundingSemitones(frequency, referenceA),
      lower: lower && lower.frequency > 0 && lower.clarity >= this.options.clarity ? soundingSemitones(lower.frequency, referenceA) : null,
    } : null;
    switch (this.status.state) {
      case 'captured':
        break;
      case 'collecting':
        this.collect(time, frame);
        break;
      default:
        this.follow(time, frame);
    }
    return this.status;
  }

  // The frame's pitch in the octave of `reference`, or null when it is
  // not within steadyCents of it in any octave.
  fold(frame, reference) {
    const octaves = Math.round((frame.semitones - reference) / 12);
    let semitones = frame.semitones - 12 * octaves;
    if (octaves === 1 && frame.lower !== null && Math.abs(frame.lower - semitones) < 0.3) semitones = frame.lower;
    return Math.abs(semitones - reference) * 100 <= this.options.steadyCents ? semitones : null;
  }

  // When the tone whose first clear frame this is began: the first of the
  // frames just before it that had a pitch, unclear as they were, near its
  // own (within a semitone, in any octave: an attack is often read an
  // octave off; a frame or two read elsewhere between them are passed
  // over). In a noisy room a soft attack stays unclear
  // for half a second, and the window, timed from the tone's start, would
  // end that much later.
  voicedStart(frame) {
    let start = frame.time;
    let misread = 0;
    for (let i = this.voiced.length - 1; i >= 0 && misread <= VOICED_MISREAD; i--) {
      const v = this.voiced[i];
      if (v.time > frame.time) continue;
      const apart = v.semitones - frame.semitones;
      if (Math.abs(apart - 12 * Math.round(apart / 12)) > 1) {
        misread++;
        continue;
      }
      misread = 0;
      start = v.time;
    }
    return start;
  }

  // Follows the tone while waiting or refused, and judges it once settled.
  follow(time, frame) {
    const { gapSeconds, trackSeconds, settleSeconds, settleCents, attackSeconds, steadyCents } = this.options;
    if (frame === null) {
      if (this.tone && time - this.tone.lastClear > gapSeconds) this.endTone();
      return;
    }
    if (!this.tone) this.tone = { start: this.voicedStart(frame), lastClear: time, frames: [], medians: [], settled: null, centre: null, away: [] };
    let tone = this.tone;
    tone.lastClear = time;
    // A frame off the tone's pitch in every octave may be the next note
    // starting (in a room that rings, the last note's sound runs on into
    // it): once such frames have lasted gapSeconds, they are a new tone,
    // from the first of them.
    if (tone.centre !== null && this.fold(frame, tone.centre) === null) {
      tone.away.push(frame);
      if (time - tone.away[0].time <= gapSeconds) return;
      const away = tone.away;
      if (this.status.state === 'refused') this.status = { state: 'waiting' };
      tone = this.tone = { start: this.voicedStart(away[0]), lastClear: time, frames: away.slice(0, -1), medians: [], settled: null, centre: null, away: [] };
    } else {
      tone.away = [];
    }
    tone.frames.push(frame);
    while (time - tone.frames[0].time > trackSeconds) tone.frames.shift();
    if (time - tone.start < trackSeconds) return;
    // The tone's octave: the lower one when a fifth of its frames or more
    // sound there.
    const plain = median(tone.frames.map((f) => f.semitones).sort((a, b) => a - b));
    const below = tone.frames.filter((f) => Math.abs(f.semitones - (plain - 12)) * 100 <= steadyCents).length;
    const octave = below >= LOWER_OCTAVE_SHARE * tone.frames.length ? plain - 12 : plain;
    const folded = tone.frames.map((f) => ({ time: f.time, value: this.fold(f, octave) })).filter((f) => f.value !== null);
    if (folded.length < 0.9 * tone.frames.length) {
      tone.medians = [];
      return;
    }
    const sorted = folded.map((f) => f.value).sort((a, b) => a - b);
    const [low, high] = fences(sorted);
    let sum = 0;
    let weights = 0;
    for (const f of folded) {
      if (f.value < low || f.value > high) continue;
      const w = Math.sin((Math.PI * (f.time - time + trackSeconds)) / trackSeconds) ** 2;
      sum += w * f.value;
      weights += w;
    }
    const centre = weights > 0 ? sum / weights : median(sorted);
    tone.centre = centre;
    tone.medians.push({ time, centre });
    while (time - tone.medians[0].time > settleSeconds) tone.medians.shift();
    const centres = tone.medians.map((m) => m.centre);
    const moved = (Math.max(...centres) - Math.min(...centres)) * 100;
    const settled = (time - tone.medians[0].time >= settleSeconds - 1e-9 && moved < settleCents)
      || time - tone.start >= attackSeconds;
    if (!settled) return;
    if (this.status.state === 'refused' && Math.abs(centre - this.reference) * 100 <= steadyCents) return;
    tone.settled ??= time;
    this.judge(time, centre);
  }

  endTone() {
    this.tone = null;
    if (this.status.state === 'refused') this.status = { state: 'waiting' };
  }

  judge(time, centre) {
    const { referenceA, transposition } = this.naming;
    const frequency = frequencyOf(centre, referenceA);
    const heard = { frequency, ...noteOf(frequency, { referenceA, transposition }) };
    this.reference = centre;
    const pitchClass = ((heard.sounding % 12) + 12) % 12;
    const sounding = this.expectedSounding();
    let reason = null;
    if (pitchClass !== this.expected.pitchClass) reason = 'pitch-class';
    else if (sounding !== null && heard.sounding !== sounding) reason = 'octave';
    else if (this.expected.allowed !== null && !this.expected.allowed.includes(heard.sounding)) reason = 'octave';
    if (reason) {
      this.status = { state: 'refused', reason, heard };
      return;
    }
    this.note = heard.sounding;
    this.heard = heard;
    this.taken = [];
    this.lastGood = time;
    this.judgedAt = time;
    this.status = { state: 'collecting', progress: 0, heard };
  }

  collect(time, frame) {
    const { gapSeconds, collectSeconds, fromSeconds, holdSeconds } = this.options;
    const semitones = frame === null ? null : this.fold(frame, this.reference);
    if (semitones === null) {
      if (time - this.lastGood > gapSeconds) {
        // The tone broke off before a full take: start over.
        this.status = { state: 'waiting' };
        this.tone = null;
      }
      return;
    }
    this.lastGood = time;
    const from = Math.max(this.judgedAt, this.tone.start + fromSeconds);
    const end = Math.max(from + collectSeconds, this.tone.start + holdSeconds);
    if (time >= from) this.taken.push({ time, cents: (semitones - this.note) * 100 });
    const seconds = this.taken.length ? time - this.taken[0].time : 0;
    if (!this.taken.length || seconds < end - this.taken[0].time) {
      this.status = { ...this.status, progress: Math.max(0, Math.min(1, (time - this.judgedAt) / (end - this.judgedAt))) };
      return;
    }
    const centre = steadyCentre(this.taken);
    const frequency = frequencyOf(this.note + centre.cents / 100, this.naming.referenceA);
    const { name, octave, midi, sounding } = this.heard;
    this.status = {
      state: 'captured',
      capture: {
        ...centre,
        driftMessage: driftMessage(centre.drift, this.options.driftCents),
        frequency,
        frames: this.taken.length,
        seconds,
        settledAfter: this.tone.settled - this.tone.start,
        note: { name, octave, midi, sounding },
      },
    };
  }
}

// The bounds beyond which a value of the sorted ones is far outside the
// rest: FAR_OUT interquartile ranges beyond the quartiles, and at least 3
// cents (`unit`: how many of the values make a semitone, 1 or 100).
const FAR_OUT = 16;
function fences(sorted, unit = 1) {
  const q1 = quantile(sorted, 0.25);
  const q3 = quantile(sorted, 0.75);
  const fence = Math.max(FAR_OUT * (q3 - q1), (3 * unit) / 100);
  return [q1 - fence, q3 + fence];
}

// The steady centre of frames [{ time, cents }] in time order: { cents,
// spread, standardDeviation, drift, period } as NoteCapture gives them
// (period: the seconds of a cycle of the pitch's own swing, or null).
export function steadyCentre(frames) {
  const sorted = frames.map((f) => f.cents).sort((a, b) => a - b);
  const [low, high] = fences(sorted, 100);
  // Each frame stands for half the time to each neighbour; a frame left
  // out leaves its time out too, rather than lending it to its neighbours
  // (often half in the sag that was left out).
  const timed = frames.map((f, i) => ({
    ...f,
    span: ((i + 1 < frames.length ? frames[i + 1].time : f.time) - (i > 0 ? frames[i - 1].time : f.time)) / 2,
  }));
  const kept = timed.filter((f) => f.cents >= low && f.cents <= high);
  const t1 = kept.at(-1).time;
  const period = periodOf(kept);
  let window = kept;
  if (period !== null) {
    const cycles = Math.floor((t1 - kept[0].time) / period + 1e-9);
    window = kept.filter((f) => f.time >= t1 - cycles * period - 1e-9);
  }
  const { mean, variance } = timeMean(window);
  return {
    cents: mean,
    spread: quantile(sorted, 0.75) - quantile(sorted, 0.25),
    standardDeviation: Math.sqrt(variance),
    drift: period === null ? driftOf(kept, DRIFT_SMOOTHING) : swingingDriftOf(kept, period),
    period,
  };
}

// The mean of the frames over the time each stands for (span), and the
// variance about it.
function timeMean(frames) {
  const weights = frames.map((f) => f.span);
  const total = weights.reduce((a, b) => a + b, 0);
  const mean = frames.reduce((s, f, i) => s + weights[i] * f.cents, 0) / total;
  const variance = frames.reduce((s, f, i) => s + weights[i] * (f.cents - mean) ** 2, 0) / total;
  return { mean, variance };
}

// The pitch is looked at on a grid of this step for its period.
const PERIOD_STEP = 0.01;

// The period of the frames' own swing in seconds, from 0.1 s (a fast
// vibrato) to 2 s (a slow waver) and at most two thirds of their span: the
// first peak of their autocorrelation (a straight line through them taken
// away) from 0.3 up, or null where there is none, or the swing is under a
// cent (whose part left by a tapered mean is a hundredth of a cent; the
// frames' own scatter, in a noisy room, would give a period by chance).
function periodOf(frames) {
  const t0 = frames[0].time;
  const span = frames.at(-1).time - t0;
  const n = Math.floor(span / PERIOD_STEP) + 1;
  const grid = new Float64Array(n);
  let j = 0;
  for (let i = 0; i < n; i++) {
    const t = t0 + i * PERIOD_STEP;
    while (j + 2 < frames.length && frames[j + 1].time <= t) j++;
    const a = frames[j];
    const b = frames[Math.min(j + 1, frames.length - 1)];
    grid[i] = b.time > a.time ? a.cents + ((t - a.time) / (b.time - a.time)) * (b.cents - a.cents) : a.cents;
  }
  // The straight line through the grid, taken away.
  const mt = (n - 1) / 2;
  const mc = grid.reduce((s, v) => s + v, 0) / n;
  let sxy = 0;
  let sxx = 0;
  for (let i = 0; i < n; i++) {
    sxy += (i - mt) * (grid[i] - mc);
    sxx += (i - mt) ** 2;
  }
  for (let i = 0; i < n; i++) grid[i] -= mc + (sxy / sxx) * (i - mt);
  const energy = grid.reduce((s, v) => s + v * v, 0);
  if (energy / n < 1) return null;
  const correlation = (lag) => {
    let sum = 0;
    for (let i = 0; i + lag < n; i++) sum += grid[i] * grid[i + lag];
    return (sum / (n - lag)) / (energy / n);
  };
  const first = Math.round(0.1 / PERIOD_STEP);
  const last = Math.min(Math.round(2 / PERIOD_STEP), Math.floor((2 * n) / 3));
  let before = correlation(first - 1);
  let here = correlation(first);
  for (let lag = first; lag < last; lag++) {
    const after = correlation(lag + 1);
    if (here >= 0.3 && here >= before && here > after) {
      const curve = before - 2 * here + after;
      const shift = curve < 0 ? (0.5 * (before - after)) / curve : 0;
      return (lag + shift) * PERIOD_STEP;
    }
    [before, here] = [here, after];
  }
  return null;
}

// How far the pitch moved over frames that swing with a period of their
// own, in cents: the slope of the straight line fitted together with a
// sine wave of that period (least squares), times the frames' span. A
// slope through a smoothing over one period leaves a part of the swing
// where the window holds less than two of them (a clarinet's slow waver
// of 1.4 s, ±4 cents, read as a 3 cent fall over 2.8 s).
function swingingDriftOf(frames, period) {
  const t0 = frames[0].time;
  const t1 = frames.at(-1).time;
  const mid = (t0 + t1) / 2;
  const w = (2 * Math.PI) / period;
  const a = Array.from({ length: 4 }, () => new Float64Array(5));
  for (const f of frames) {
    const x = [1, f.time - mid, Math.cos(w * (f.time - mid)), Math.sin(w * (f.time - mid))];
    for (let i = 0; i < 4; i++) {
      for (let j = 0; j < 4; j++) a[i][j] += x[i] * x[j];
      a[i][4] += x[i] * f.cents;
    }
  }
  // Gaussian elimination with partial pivoting.
  for (let c = 0; c < 4; c++) {
    let pivot = c;
    for (let r = c + 1; r < 4; r++) if (Math.abs(a[r][c]) > Math.abs(a[pivot][c])) pivot = r;
    [a[c], a[pivot]] = [a[pivot], a[c]];
    if (!(Math.abs(a[c][c]) > 1e-12)) return driftOf(frames, period);
    for (let r = 0; r < 4; r++) {
      if (r === c) continue;
      const m = a[r][c] / a[c][c];
      for (let k = c; k < 5; k++) a[r][k] -= m * a[c][k];
    }
  }
  return (a[1][4] / a[1][1]) * (t1 - t0);
}

// How far the pitch moved over the frames, in cents: the least-squares
// slope of the frames smoothed over `smoothing` seconds (a cycle of their
// own swing, which would tilt a slope through the frames themselves), times
// the frames' span.
function driftOf(frames, smoothing) {
  const half = smoothing / 2;
  const t0 = frames[0].time;
  const t1 = frames.at(-1).time;
  const points = [];
  let lo = 0;
  let hi = 0;
  let sum = 0;
  for (const f of frames) {
    if (f.time - t0 < half - 1e-9 || t1 - f.time < half - 1e-9) continue;
    while (hi < frames.length && frames[hi].time <= f.time + half) sum += frames[hi++].cents;
    while (frames[lo].time < f.time - half) sum -= frames[lo++].cents;
    points.push({ time: f.time, cents: sum / (hi - lo) });
  }
  if (points.length < 2) return 0;
  const mt = points.reduce((s, p) => s + p.time, 0) / points.length;
  const mc = points.reduce((s, p) => s + p.cents, 0) / points.length;
  let sxy = 0;
  let sxx = 0;
  for (const p of points) {
    sxy += (p.time - mt) * (p.cents - mc);
    sxx += (p.time - mt) ** 2;
  }
  return (sxy / sxx) * (t1 - t0);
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
