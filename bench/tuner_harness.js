// The page side of bench/tuner_grid.mjs: the tuner's own microphone path
// (openMicrophone: getUserMedia, an AnalyserNode read at each animation
// frame, the pitch detector) feeding one NoteCapture after another, one for
// each tone of the grid, in the order the WAV file given to Chromium as its
// microphone plays them.
//
// window.tunerGrid(tones, timing) resolves, once every tone has been heard,
// to one record a tone and a few figures of the frames. tones:
// [{ pitchClass }] in the file's order; timing: { leadIn, gap, tone } in
// seconds as the file was written.
//
// Where the file stands when the page starts to hear it is not known (the
// fake device starts reading it when it is opened, and the analyser only
// gets its samples once the audio graph runs), and the file loops. So the
// page first waits for a silence clearly longer than the gaps between
// tones: only the lead-in is that long, and the first tone of the grid is
// the one after it, on this pass or the next.
//
// Silence is a run of unclear frames. Noise alone now and then gives a
// frame or two that look clear; a run of clear frames breaks a silence
// only once it has lasted BLIP seconds, and then the tone's onset is the
// first frame of that run. A tone ends at the first silence of a third of
// a gap. The capture of a tone is made when the one before has ended, as
// the page makes it when the maker asks for the next note, and is fed every
// frame from then on.
import { FRAME_SIZE, openMicrophone } from '../web/src/tuner/microphone.js';
import { CAPTURE_DEFAULTS, NoteCapture } from '../web/src/tuner/capture.js';

const BLIP = 0.1;

const clearFrame = (f) => f.clarity >= CAPTURE_DEFAULTS.clarity && f.frequency > 0;

window.tunerGrid = (tones, timing) => new Promise((resolve, reject) => {
  const results = [];
  const intervals = [];
  // Silences longer than this are the lead-in.
  const leadSilence = Math.max(2 * timing.gap, timing.leadIn / 2);
  const ended = timing.gap / 3;
  let synced = false;
  let silentSince = null; // first frame of the current silence, or null in a tone
  let clearSince = null; // first frame of the current run of clear frames
  let lastTime = null;
  let index = 0;
  let capture = null;
  let current = null; // the record of the tone being heard
  let microphone = null;
  let finished = false;
  let firstFrame = null;
  let frameCount = 0;
  let animationFrames = 0;
  const countAnimationFrames = () => {
    animationFrames++;
    if (!finished) requestAnimationFrame(countAnimationFrames);
  };
  requestAnimationFrame(countAnimationFrames);

  const arm = () => {
    capture = new NoteCapture({ pitchClass: tones[index].pitchClass });
    current = { index, onset: null, end: null, seconds: null, captured: null, after: null, state: 'waiting', refused: null, longestFrameGap: 0 };
  };

  const finish = () => {
    finished = true;
    if (microphone) microphone.close();
    const sorted = intervals.slice().sort((a, b) => a - b);
    resolve({
      results,
      firstFrame,
      frameCount,
      animationFrames,
      sampleRate: microphone ? microphone.sampleRate : null,
      frameSize: FRAME_SIZE,
      lastFrame: lastTime,
      frameInterval: sorted.length ? { median: sorted[sorted.length >> 1], max: sorted.at(-1) } : null,
    });
  };

  const onFrame = (frame) => {
    if (finished) return;
    firstFrame ??= frame.time;
    frameCount++;
    const interval = lastTime === null ? null : frame.time - lastTime;
    if (interval !== null) intervals.push(interval);
    lastTime = frame.time;

    if (clearFrame(frame)) {
      clearSince ??= frame.time;
      if (frame.time - clearSince >= BLIP) silentSince = null;
    } else {
      clearSince = null;
      silentSince ??= frame.time;
    }
    const silence = silentSince === null ? 0 : frame.time - silentSince;

    if (!synced) {
      if (silence < leadSilence) return;
      synced = true;
      arm();
    }

    const status = capture.feed(frame);
    if (status.state !== current.state) {
      if (status.state === 'captured') {
        current.captured = status.capture;
        current.capturedAt = frame.time;
      } else if (status.state === 'refused') {
        current.refused = { reason: status.reason, heard: status.heard };
      }
      current.state = status.state;
    }
    if (current.onset === null) {
      if (silentSince === null) current.onset = clearSince;
      return;
    }
    current.longestFrameGap = Math.max(current.longestFrameGap, interval);
    if (silence >= ended) {
      current.end = silentSince;
      current.seconds = current.end - current.onset;
      if (current.captured) current.after = current.capturedAt - current.onset;
      results.push(current);
      index++;
      if (index === tones.length) finish();
      else arm();
    }
  };

  openMicrophone(onFrame).then((m) => {
    microphone = m;
    if (finished) m.close();
  }, reject);
});
