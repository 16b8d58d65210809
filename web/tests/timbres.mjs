// Real instrument timbres for the tuner's tests: notes of the General MIDI
// sound font (Debian's fluid-soundfont-gm) rendered by Debian's fluidsynth
// from a MIDI file written here, each detuned by a known pitch bend, with or
// without the synthesizer's reverb and chorus, its modulation vibrato, a
// soft attack, a slow drift; coloured noise may be added afterwards.
//
// The sound font is 148 MB and a render takes a few seconds, so each render
// is kept in build/timbres/ under a hash of everything that goes into it
// (the MIDI bytes, fluidsynth's settings, its version and the sound font's
// size): a second run of the tests reads the files back.
import { createHash } from 'node:crypto';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, renameSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT } from './paths.mjs';
import { frames, gaussian, seededRandom } from './tones.mjs';
import { createPitchDetector } from '../src/tuner/pitch.js';
import { NoteCapture } from '../src/tuner/capture.js';
import { FRAME_SIZE, LONG_FRAME_SIZE } from '../src/tuner/microphone.js';

export const SOUND_FONT = process.env.BOCAL_SOUND_FONT ?? '/usr/share/sounds/sf2/FluidR3_GM.sf2';
export const FLUIDSYNTH = process.env.BOCAL_FLUIDSYNTH ?? 'fluidsynth';
export const TIMBRE_DIR = process.env.BOCAL_TIMBRES ?? join(ROOT, 'build', 'timbres');
export const RATE = 48000;

// General MIDI programs, counted from 0 as the program change sends them
// (the sound font's list counts from 1: bassoon is its 71).
export const INSTRUMENTS = {
  bassoon: { program: 70, transposition: 'C' },
  'English horn': { program: 69, transposition: 'F' },
  oboe: { program: 68, transposition: 'C' },
  clarinet: { program: 71, transposition: 'Bb' },
  'soprano sax': { program: 64, transposition: 'Bb' },
  'alto sax': { program: 65, transposition: 'Eb' },
  'tenor sax': { program: 66, transposition: 'Bb' },
  'baritone sax': { program: 67, transposition: 'Eb' },
};

// Why timbres cannot be rendered here, or null.
export function timbresMissing() {
  if (!existsSync(SOUND_FONT)) return `no sound font at ${SOUND_FONT}: scripts/ensure-deps --timbres installs fluid-soundfont-gm`;
  const probe = spawnSync(FLUIDSYNTH, ['--version'], { encoding: 'utf8' });
  if (probe.error || probe.status !== 0) return `no ${FLUIDSYNTH}: scripts/ensure-deps --timbres installs fluidsynth`;
  return null;
}

let fluidVersion = null;
const version = () => (fluidVersion ??= spawnSync(FLUIDSYNTH, ['--version'], { encoding: 'utf8' }).stdout.split('\n')[0]);

const varLength = (n) => {
  const bytes = [n & 0x7f];
  for (n >>= 7; n > 0; n >>= 7) bytes.unshift((n & 0x7f) | 0x80);
  return bytes;
};

// A pitch bend of `cents` as the 14-bit value (bend range ±2 semitones).
export function bendValue(cents) {
  const value = Math.round(8192 + (cents / 200) * 8192);
  if (value < 0 || value > 16383) throw new RangeError(`a bend of ${cents} cents is beyond ±200`);
  return value;
}
// The bend that value gives, in cents.
export const bentCents = (value) => ((value - 8192) / 8192) * 200;

// A one-track MIDI file (format 0, 1000 ticks a second) of `notes`, played
// one after the other on channel 0 with `program`:
// { midi, cents, seconds, gap (silence before it), velocity, vibrato (CC1,
//   0 to 127), drift (cents the bend moves by, evenly, over the note),
//   attack ({ cents, seconds }: the note starts that many cents off and
//   slides to its pitch over those seconds) }.
// reverb and chorus: the effects' send levels (CC91, CC93).
export function midiFile({ program, notes, reverb = 0, chorus = 0 }) {
  const events = []; // [tick, bytes]
  const at = (tick, ...bytes) => events.push([Math.round(tick), bytes]);
  at(0, 0xff, 0x51, 3, 0x07, 0xa1, 0x20); // 500000 µs a quarter note
  at(0, 0xc0, program);
  at(0, 0xb0, 91, reverb);
  at(0, 0xb0, 93, chorus);
  at(0, 0xb0, 1, 0);
  let tick = 0;
  for (const n of notes) {
    tick += 1000 * (n.gap ?? 0.5);
    const bend = (cents) => {
      const v = bendValue(cents);
      return [0xe0, v & 0x7f, v >> 7];
    };
    at(tick - 20, ...bend(n.cents + (n.attack ? n.attack.cents : 0)));
    at(tick - 10, 0xb0, 1, n.vibrato ?? 0);
    at(tick, 0x90, n.midi, n.velocity ?? 100);
    if (n.attack) {
      const steps = Math.round(n.attack.seconds * 100);
      for (let s = 1; s <= steps; s++) at(tick + 10 * s, ...bend(n.cents + n.attack.cents * (1 - s / steps)));
    }
    if (n.drift) {
      // The bend moves every 50 ms from the note's start to its end.
      const steps = Math.round(n.seconds * 20);
      for (let s = 1; s <= steps; s++) at(tick + 50 * s, ...bend(n.cents + (n.drift * s) / steps));
    }
    tick += 1000 * n.seconds;
    at(tick, 0x80, n.midi, 0);
  }
  at(tick + 1000, 0xff, 0x2f, 0);
  events.sort((a, b) => a[0] - b[0]);
  const track = [];
  let last = 0;
  for (const [t, bytes] of events) {
    track.push(...varLength(t - last), ...bytes);
    last = t;
  }
  const header = [0x4d, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xf4]; // 500 ticks a quarter note
  const length = track.length;
  return Buffer.from([...header, 0x4d, 0x54, 0x72, 0x6b, length >>> 24, (length >> 16) & 0xff, (length >> 8) & 0xff, length & 0xff, ...track]);
}

// The samples of one channel (the first, by default) of a 16-bit PCM WAV
// file. The sound font's instruments are stereo recordings whose two sides
// differ: mixed, their harmonics beat.
export function readWav(bytes, channel = 0) {
  if (bytes.toString('ascii', 0, 4) !== 'RIFF' || bytes.toString('ascii', 8, 12) !== 'WAVE') throw new Error('not a WAV file');
  let at = 12;
  let format = null;
  while (at + 8 <= bytes.length) {
    const id = bytes.toString('ascii', at, at + 4);
    const size = bytes.readUInt32LE(at + 4);
    if (id === 'fmt ') {
      format = { channels: bytes.readUInt16LE(at + 10), sampleRate: bytes.readUInt32LE(at + 12), bits: bytes.readUInt16LE(at + 22) };
    } else if (id === 'data') {
      if (!format || format.bits !== 16) throw new Error('only 16-bit PCM is read');
      const count = Math.floor(size / 2 / format.channels);
      const out = new Float32Array(count);
      for (let i = 0; i < count; i++) {
        out[i] = bytes.readInt16LE(at + 8 + 2 * (i * format.channels + channel)) / 32768;
      }
      return { samples: out, sampleRate: format.sampleRate };
    }
    at += 8 + size + (size & 1);
  }
  throw new Error('no data in the WAV file');
}

// Renders { program, notes, reverb, chorus } (see midiFile), or reads the
// render kept from before; gives { samples, sampleRate, path, onsets } with
// each note's start in seconds.
export function render(score) {
  const midi = midiFile(score);
  const effects = score.reverb || score.chorus;
  const args = ['-n', '-i', '-q', '-g', '0.6', '-r', String(RATE), '-R', effects ? '1' : '0', '-C', effects ? '1' : '0',
    '-o', 'synth.polyphony=16', '-T', 'wav', '-O', 's16'];
  const key = createHash('sha256').update(midi).update(JSON.stringify(args)).update(version())
    .update(String(statSync(SOUND_FONT).size)).digest('hex').slice(0, 20);
  mkdirSync(TIMBRE_DIR, { recursive: true });
  const path = join(TIMBRE_DIR, `${key}.wav`);
  if (!existsSync(path)) {
    const mid = join(TIMBRE_DIR, `${key}.mid`);
    writeFileSync(mid, midi);
    const partial = `${path}.${process.pid}.part`;
    const run = spawnSync(FLUIDSYNTH, [...args, '-F', partial, SOUND_FONT, mid], { encoding: 'utf8' });
    if (run.status !== 0 || !existsSync(partial)) throw new Error(`fluidsynth failed: ${run.stderr || run.stdout}`);
    renameSync(partial, path);
  }
  const { samples, sampleRate } = readWav(readFileSync(path));
  const onsets = [];
  let t = 0;
  for (const n of score.notes) {
    t += n.gap ?? 0.5;
    onsets.push(t);
    t += n.seconds;
  }
  return { samples, sampleRate, path, onsets };
}

// Noise of a colour added to the samples at `snrDb` below the power of the
// signal where it sounds (its loudest second): white, pink (-3 dB an
// octave, Kellet's filter) or brown (-6 dB an octave, a leaky integral).
export function addNoise(samples, { colour, snrDb, seed = 1, sampleRate = RATE }) {
  const random = seededRandom(seed);
  const noise = new Float64Array(samples.length);
  let b0 = 0; let b1 = 0; let b2 = 0; let b3 = 0; let b4 = 0; let b5 = 0; let b6 = 0;
  let brown = 0;
  for (let i = 0; i < samples.length; i++) {
    const w = gaussian(random);
    if (colour === 'white') noise[i] = w;
    else if (colour === 'pink') {
      b0 = 0.99886 * b0 + w * 0.0555179; b1 = 0.99332 * b1 + w * 0.0750759; b2 = 0.969 * b2 + w * 0.153852;
      b3 = 0.8665 * b3 + w * 0.3104856; b4 = 0.55 * b4 + w * 0.5329522; b5 = -0.7616 * b5 - w * 0.016898;
      noise[i] = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362;
      b6 = w * 0.115926;
    } else if (colour === 'brown') {
      brown = 0.998 * brown + w;
      noise[i] = brown;
    } else throw new RangeError(`unknown noise colour ${colour}`);
  }
  const power = (a, from, to) => {
    let s = 0;
    for (let i = from; i < to; i++) s += a[i] * a[i];
    return s / (to - from);
  };
  let loudest = 0;
  for (let at = 0; at + sampleRate <= samples.length; at += sampleRate / 2) loudest = Math.max(loudest, power(samples, at, at + sampleRate));
  const gain = Math.sqrt(loudest / 10 ** (snrDb / 10) / power(noise, 0, noise.length));
  return Float32Array.from(samples, (v, i) => v + gain * noise[i]);
}

// The steady centre of a note in the samples from `from` to `to` seconds,
// found offline, independently of the tuner's detector. The pitch is
// followed through the window by the phase of the note's harmonics: each
// harmonic of the first eight below 3 kHz that holds a tenth of the
// strongest one's power or more (their mean powers over the window) is heterodyned by a Hann window of eight
// periods of the fundamental, in steps of a few milliseconds; the advance of
// its phase from step to step is its frequency there (on a steady tone the
// tone's frequency itself, not a peak interpolated between bins). Their
// pitches, in cents from `nominal` and weighted by their power, make the
// note's pitch at each step. Where that pitch swings with a period of its
// own (a vibrato, a slow waver: the first peak of its autocorrelation from
// 0.3 up, 0.1 to 2 s), the centre is its mean over the most whole periods
// that fit, centred in the window; otherwise its mean over the window.
// ranks: the harmonics to follow instead (their ranks, 1 the fundamental).
// Gives { cents (from nominal), frequency, harmonics (the ranks used),
// period (seconds, or null), drift (cents over the window, least squares),
// swing (standard deviation of the pitch, cents), track (the pitch at each
// step: { cents, step, start } in cents and seconds) }.
export function steadyCentre(samples, { sampleRate = RATE, from, to, nominal, ranks = null }) {
  const length = Math.round((8 / nominal) * sampleRate);
  const window = Float64Array.from({ length }, (_, n) => 0.5 - 0.5 * Math.cos((2 * Math.PI * (n + 0.5)) / length));
  const heterodyne = (start, f) => {
    let re = 0;
    let im = 0;
    const w = (2 * Math.PI * f) / sampleRate;
    for (let n = 0; n < length; n++) {
      const v = window[n] * samples[start + n];
      const p = w * (start + n);
      re += v * Math.cos(p);
      im -= v * Math.sin(p);
    }
    return [re, im];
  };
  const first = Math.round(from * sampleRate);
  const last = Math.round(to * sampleRate) - length;
  if (first < 0 || last <= first || last + length > samples.length) throw new RangeError('the window does not fit in the samples');
  // The pitch of harmonic k heterodyned at f, in cents from nominal, at
  // steps of `hop` samples.
  const track = (k, f, hop) => {
    const pitches = [];
    let before = null;
    for (let start = first; start <= last; start += hop) {
      const [re, im] = heterodyne(start, f);
      const phase = Math.atan2(im, re);
      if (before !== null) {
        let step = phase - before;
        step -= 2 * Math.PI * Math.round(step / (2 * Math.PI));
        pitches.push(1200 * Math.log2((f + (step * sampleRate) / (2 * Math.PI * hop)) / k / nominal));
      }
      before = phase;
    }
    return pitches;
  };
  // Each harmonic's power is its mean over the window (at sixteen points
  // spread through it), not its power at one point: a reed's harmonic may
  // swing a hundredfold in power with its vibrato (the sound font's bassoon's
  // F#4 has its second do so), and its weight, read at one point, would
  // depend on where in the swing that point fell.
  const powers = [];
  for (let k = 1; k <= 8 && k * nominal <= 3000; k++) {
    let power = 0;
    for (let j = 0; j < 16; j++) {
      const [re, im] = heterodyne(Math.round(first + ((last - first) * (j + 0.5)) / 16), k * nominal);
      power += (re * re + im * im) / 16;
    }
    powers.push({ k, power });
  }
  const strongest = powers.reduce((a, b) => (b.power > a.power ? b : a));
  // A first pass on the strongest harmonic, in steps short enough for the
  // phase to move by less than a fifth of a turn up to 70 cents from
  // nominal; then every harmonic strong enough, heterodyned at that pitch.
  const fine = Math.max(1, Math.min(Math.round(0.005 * sampleRate), Math.floor((0.2 / (0.041 * strongest.k * nominal)) * sampleRate)));
  const rough = track(strongest.k, strongest.k * nominal, fine);
  const near = nominal * 2 ** (rough.reduce((a, b) => a + b, 0) / rough.length / 1200);
  const used = powers.filter((p) => (ranks ? ranks.includes(p.k) : p.power >= 0.1 * strongest.power));
  const hop = Math.max(1, Math.min(Math.round(0.005 * sampleRate), Math.floor((0.2 / (0.03 * used.at(-1).k * near)) * sampleRate)));
  const tracks = used.map((p) => track(p.k, p.k * near, hop));
  const total = used.reduce((s, p) => s + p.power, 0);
  const pitch = tracks[0].map((_, i) => used.reduce((s, p, j) => s + p.power * tracks[j][i], 0) / total);
  const step = hop / sampleRate;
  const period = ownPeriod(pitch, step);
  let window0 = 0;
  let window1 = pitch.length;
  if (period !== null) {
    const count = Math.round((Math.floor((pitch.length * step) / period) * period) / step);
    window0 = Math.floor((pitch.length - count) / 2);
    window1 = window0 + count;
  }
  const part = pitch.slice(window0, window1);
  const cents = part.reduce((a, b) => a + b, 0) / part.length;
  const mt = (pitch.length - 1) / 2;
  const all = pitch.reduce((a, b) => a + b, 0) / pitch.length;
  let sxy = 0;
  let sxx = 0;
  let syy = 0;
  pitch.forEach((c, i) => {
    sxy += (i - mt) * (c - all);
    sxx += (i - mt) ** 2;
    syy += (c - all) ** 2;
  });
  return {
    cents,
    frequency: nominal * 2 ** (cents / 1200),
    harmonics: used.map((p) => p.k),
    period,
    drift: (sxy / sxx) * (pitch.length - 1),
    swing: Math.sqrt(syy / pitch.length),
    // The pitch at each step, in cents from nominal, and the time of the
    // first (the middle of the two windows it is the phase advance between).
    track: { cents: pitch, step, start: (first + hop / 2 + length / 2) / sampleRate },
  };
}

// The period in seconds of a pitch track sampled every `step` seconds: the
// first peak from 0.3 up of its autocorrelation (a straight line through it
// taken away) between 0.1 and 2 s, or null.
function ownPeriod(pitch, step) {
  const n = pitch.length;
  const mt = (n - 1) / 2;
  const mc = pitch.reduce((a, b) => a + b, 0) / n;
  let sxy = 0;
  let sxx = 0;
  pitch.forEach((c, i) => {
    sxy += (i - mt) * (c - mc);
    sxx += (i - mt) ** 2;
  });
  const rest = pitch.map((c, i) => c - mc - (sxy / sxx) * (i - mt));
  const energy = rest.reduce((s, v) => s + v * v, 0) / n;
  if (energy < 0.25 ** 2) return null;
  const correlation = (lag) => {
    let sum = 0;
    for (let i = 0; i + lag < n; i++) sum += rest[i] * rest[i + lag];
    return sum / (n - lag) / energy;
  };
  const lo = Math.round(0.1 / step);
  const hi = Math.min(Math.round(2 / step), Math.floor((2 * n) / 3));
  for (let lag = lo; lag < hi; lag++) {
    const [a, b, c] = [correlation(lag - 1), correlation(lag), correlation(lag + 1)];
    if (b >= 0.3 && b >= a && b > c) {
      const curve = a - 2 * b + c;
      return (lag + (curve < 0 ? (0.5 * (a - c)) / curve : 0)) * step;
    }
  }
  return null;
}

// The notes of a recording taken one after the other as the page takes
// them: its microphone's frames (the analyser's last LONG_FRAME_SIZE samples
// at each of sixty animation frames a second, read by the page's detector),
// fed to a NoteCapture for each note in turn, the next one made as soon as
// one is captured. expectations: [{ pitchClass, octaveAbove, frequency }]
// as NoteCapture takes them, or a function (index, captures so far) giving
// them. Gives for each note its capture, or null, with the time it was
// captured at and the states it passed through.
export function captureSequence(samples, { sampleRate = RATE, expectations, count = expectations.length, options = {}, preferOctave = false }) {
  const detect = createPitchDetector(FRAME_SIZE, { longFrameSize: LONG_FRAME_SIZE });
  const expect = typeof expectations === 'function' ? expectations : (i) => expectations[i];
  const out = [];
  let capture = null;
  const arm = () => {
    capture = new NoteCapture(expect(out.length, out), options);
    out.push({ capture: null, at: null, refusals: [] });
  };
  arm();
  const hop = Math.round(sampleRate / 60);
  for (const { time, frame } of frames(samples, { size: LONG_FRAME_SIZE, hop, sampleRate })) {
    const expected = preferOctave ? capture.expectedFrequency() : null;
    const status = capture.feed({ time, ...detect(frame, sampleRate, expected) });
    const note = out.at(-1);
    if (status.state === 'refused' && note.refusals.at(-1)?.heard.sounding !== status.heard.sounding) {
      note.refusals.push({ time, reason: status.reason, heard: status.heard });
    }
    if (status.state === 'captured') {
      note.capture = status.capture;
      note.at = time;
      if (out.length === count) break;
      arm();
    }
  }
  return out;
}
