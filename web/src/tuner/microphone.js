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

// Why this browser cannot give the page a microphone at all, or null.
export function microphoneMissing(nav = globalThis.navigator) {
  if (!nav || !nav.mediaDevices || typeof nav.mediaDevices.getUserMedia !== 'function') {
    return 'This browser gives the page no microphone (it allows one only to a secure page: https, or a file opened from disk).';
  }
  if (typeof globalThis.AudioContext !== 'function') return 'This browser cannot analyse sound (it has no Web Audio).';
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

// The sentence for a refusal of getUserMedia, by the error's name.
export function microphoneError(error) {
  switch (error && error.name) {
    case 'NotAllowedError':
    case 'SecurityError':
      return 'The microphone was refused. Allow it for this page in the browser\'s settings, then start it again.';
    case 'NotFoundError':
    case 'OverconstrainedError':
      return 'No microphone was found. Connect one, then start it again.';
    case 'NotReadableError':
    case 'AbortError':
      return 'The microphone could not be opened: another program may be using it.';
    default:
      return `The microphone could not be opened (${error && error.message ? error.message : String(error)}).`;
  }
}

// Opens the microphone and calls onFrame({ time, frequency, clarity, lower })
// for each new frame, time being the audio clock in seconds (see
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
      onFrame({ time, ...detect(frame, context.sampleRate, expected ? expected() ?? null : null) });
    }
    request = requestAnimationFrame(tick);
  };
  request = requestAnimationFrame(tick);
  return {
    sampleRate: context.sampleRate,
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
