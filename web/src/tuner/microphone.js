// The microphone as the tuner hears it: the browser's raw signal (no echo
// cancellation, noise suppression or automatic gain, each of which bends a
// steady tone), read through an analyser node at every animation frame and
// handed on as the pitch of that frame.
//
// An AnalyserNode rather than an AudioWorklet: a worklet's code must be
// loaded from an address, and the page, a single file whose content policy
// allows no script address at all, has none to give it. Read sixty times a
// second, the analyser's last 2048 samples give frames 0.8 of a window apart
// at 48 kHz, which is what the capture's figures are measured with. The
// analyser keeps 8192 samples, 170 ms at 48 kHz, for the notes below 130 Hz
// down to a contrabassoon's D1 (37 Hz): a few of their periods need more
// than 2048 samples.
import { createPitchDetector } from './pitch.js';

export const FRAME_SIZE = 2048;
export const LONG_FRAME_SIZE = 8192;

export const AUDIO_CONSTRAINTS = {
  audio: { echoCancellation: false, noiseSuppression: false, autoGainControl: false },
};

// Why this browser cannot give the page a microphone at all, or null:
// 'insecure' (no getUserMedia: a browser gives it only to a secure page,
// https or a file opened from disk) or 'noWebAudio'. The panel says it in
// its words (tuner/words.js, missing.*).
export function microphoneMissing(nav = globalThis.navigator) {
  if (!nav || !nav.mediaDevices || typeof nav.mediaDevices.getUserMedia !== 'function') return 'insecure';
  if (typeof globalThis.AudioContext !== 'function') return 'noWebAudio';
  return null;
}

// Whether the browser lists an audio input at all (null when it cannot say).
// Before the maker has allowed the microphone the list names no device, but
// it still holds one entry for each input there is.
export async function hasAudioInput(nav = globalThis.navigator) {
  try {
    const devices = await nav.mediaDevices.enumerateDevices();
    return devices.some((d) => d.kind === 'audioinput');
  } catch {
    return null;
  }
}

// What a refusal of getUserMedia means, by the error's name: { key, message }
// (key one of refused, notFound, busy, other; message the error's own,
// said with 'other').
export function microphoneError(error) {
  const message = error && error.message ? error.message : String(error);
  switch (error && error.name) {
    case 'NotAllowedError':
    case 'SecurityError':
      return { key: 'refused', message };
    case 'NotFoundError':
    case 'OverconstrainedError':
      return { key: 'notFound', message };
    case 'NotReadableError':
    case 'AbortError':
      return { key: 'busy', message };
    default:
      return { key: 'other', message };
  }
}

// The loudness of a frame's samples, in dB of full scale (RMS), or -Infinity
// for silence: the panel's hint that the room is too noisy.
export function levelOf(samples) {
  let sum = 0;
  for (let i = 0; i < samples.length; i++) sum += samples[i] * samples[i];
  return sum > 0 ? 10 * Math.log10(sum / samples.length) : -Infinity;
}

// Opens the microphone and calls onFrame({ time, frequency, clarity, lower,
// level }) for each new frame, time being the audio clock in seconds, level
// the loudness of its last FRAME_SIZE samples (levelOf; see
// createPitchDetector for the rest). expected, when given, is called at each
// frame for the frequency the note asked for sounds at, or null while its
// octave is not known (a NoteCapture's expectedFrequency): the detector
// prefers that octave where a frame is ambiguous. Resolves to
// { sampleRate, close() } once sound flows; rejects as getUserMedia does.
export async function openMicrophone(onFrame, nav = globalThis.navigator, { expected = null } = {}) {
  const stream = await nav.mediaDevices.getUserMedia(AUDIO_CONSTRAINTS);
  let context;
  try {
    context = new AudioContext();
    if (context.state === 'suspended') await context.resume();
  } catch (error) {
    for (const track of stream.getTracks()) track.stop();
    throw error;
  }
  const source = context.createMediaStreamSource(stream);
  const analyser = context.createAnalyser();
  analyser.fftSize = LONG_FRAME_SIZE;
  source.connect(analyser);
  const detect = createPitchDetector(FRAME_SIZE, { longFrameSize: LONG_FRAME_SIZE });
  const frame = new Float32Array(LONG_FRAME_SIZE);
  let open = true;
  let last = -1;
  let request = 0;
  // The audio clock moves by blocks of 128 samples; a frame drawn before it
  // has moved holds the same samples and is passed over.
  const tick = () => {
    if (!open) return;
    const time = context.currentTime;
    if (time !== last) {
      last = time;
      analyser.getFloatTimeDomainData(frame);
      const level = levelOf(frame.subarray(LONG_FRAME_SIZE - FRAME_SIZE));
      onFrame({ time, ...detect(frame, context.sampleRate, expected ? expected() ?? null : null), level });
    }
    request = requestAnimationFrame(tick);
  };
  request = requestAnimationFrame(tick);
  const [track] = stream.getAudioTracks ? stream.getAudioTracks() : stream.getTracks();
  let settings = {};
  try {
    settings = track && typeof track.getSettings === 'function' ? track.getSettings() : {};
  } catch {
    // A browser that cannot say: nothing said of it.
  }
  return {
    sampleRate: context.sampleRate,
    settings,
    close() {
      if (!open) return;
      open = false;
      cancelAnimationFrame(request);
      for (const track of stream.getTracks()) track.stop();
      source.disconnect();
      context.close().catch(() => {});
    },
  };
}
