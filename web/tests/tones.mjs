// Made-up instrument tones for the tuner's tests: a reed-like sound of eight
// harmonics whose strength falls with their rank, optionally with white noise
// at a given signal-to-noise ratio and a vibrato, and a writer of 16-bit PCM
// mono WAV files so that the same sounds can be played to a browser as its
// microphone.
import { writeFileSync } from 'node:fs';

// A small seeded generator (mulberry32), so that a failing case comes back
// the same on the next run.
export function seededRandom(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Standard normal values from uniform ones (Box and Muller).
export function gaussian(random) {
  let u = random();
  while (u === 0) u = random();
  return Math.sqrt(-2 * Math.log(u)) * Math.cos(2 * Math.PI * random());
}

// The strength of each of the eight harmonics: a falling spectrum, each
// harmonic about 3.5 dB below the one before, as a double reed's is, loosely.
export const HARMONICS = Array.from({ length: 8 }, (_, k) => 0.67 ** k);

// A tone of `seconds` at `sampleRate`, as a Float32Array with a peak of about
// `amplitude`:
// - frequency: the fundamental in Hz (harmonics above half the sample rate
//   are left out);
// - vibrato: { rate in Hz, depth in cents } for a pitch that swings by
//   ±depth about the fundamental, or null;
// - bend: a function of the time from the tone's start (seconds) giving a
//   further departure from the fundamental in cents (a sagging breath), or
//   null;
// - snrDb: the ratio of the tone's power to that of added white noise, in
//   dB, or null for a clean tone;
// - silence: seconds of silence (or of noise alone, when there is noise)
//   before the tone starts;
// - seed: for the harmonics' phases and the noise.
export function reedTone({ frequency, sampleRate = 48000, seconds = 2, amplitude = 0.5,
  vibrato = null, bend = null, snrDb = null, silence = 0, seed = 1 }) {
  const random = seededRandom(seed);
  const phases = HARMONICS.map(() => 2 * Math.PI * random());
  const total = Math.round((silence + seconds) * sampleRate);
  const start = Math.round(silence * sampleRate);
  const out = new Float64Array(total);
  const norm = HARMONICS.reduce((s, a) => s + a, 0);
  // The phase of the fundamental, in cycles, summed sample by sample so that
  // a vibrato bends the pitch without a jump in the waveform.
  let cycles = 0;
  let power = 0;
  for (let n = start; n < total; n++) {
    const t = (n - start) / sampleRate;
    let cents = bend ? bend(t) : 0;
    if (vibrato) cents += vibrato.depth * Math.sin(2 * Math.PI * vibrato.rate * t);
    const f = frequency * 2 ** (cents / 1200);
    let v = 0;
    for (let k = 0; k < HARMONICS.length; k++) {
      if ((k + 1) * f >= sampleRate / 2) break;
      v += HARMONICS[k] * Math.sin(2 * Math.PI * (k + 1) * cycles + phases[k]);
    }
    out[n] = (amplitude * v) / norm;
    power += out[n] * out[n];
    cycles += f / sampleRate;
  }
  if (snrDb !== null) {
    const sigma = Math.sqrt(power / (total - start) / 10 ** (snrDb / 10));
    for (let n = 0; n < total; n++) out[n] += sigma * gaussian(random);
  }
  return Float32Array.from(out);
}

// The frames a time-domain analyser polled at a steady pace would give: each
// `size` samples long, one every `hop` samples, with the time of its last
// sample in seconds.
export function* frames(samples, { size = 2048, hop = 800, sampleRate = 48000 } = {}) {
  for (let end = size; end <= samples.length; end += hop) {
    yield { time: end / sampleRate, frame: samples.subarray(end - size, end) };
  }
}

// The bytes of a 16-bit PCM mono WAV file of the samples (clipped to ±1).
export function wavBytes(samples, sampleRate) {
  const data = samples.length * 2;
  const buf = Buffer.alloc(44 + data);
  buf.write('RIFF', 0, 'ascii');
  buf.writeUInt32LE(36 + data, 4);
  buf.write('WAVE', 8, 'ascii');
  buf.write('fmt ', 12, 'ascii');
  buf.writeUInt32LE(16, 16);
  buf.writeUInt16LE(1, 20); // PCM
  buf.writeUInt16LE(1, 22); // mono
  buf.writeUInt32LE(sampleRate, 24);
  buf.writeUInt32LE(sampleRate * 2, 28);
  buf.writeUInt16LE(2, 32);
  buf.writeUInt16LE(16, 34);
  buf.write('data', 36, 'ascii');
  buf.writeUInt32LE(data, 40);
  for (let i = 0; i < samples.length; i++) {
    const v = Math.max(-1, Math.min(1, samples[i]));
    // Rounded away from zero at halves, so that a tone and its negative stay
    // mirror images.
    buf.writeInt16LE(Math.sign(v) * Math.round(Math.abs(v) * 32767), 44 + 2 * i);
  }
  return buf;
}

export function writeWav(path, samples, sampleRate) {
  writeFileSync(path, wavBytes(samples, sampleRate));
}
