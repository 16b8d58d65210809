// The Measure panel: the tuner's settings, the live reading of the note
// heard, and the capture of the six notes one after the other, which the
// maker then puts into the answer form with "Use these values".
import { checkReferenceA, noteOf, REFERENCE_A_RANGE, TRANSPOSITIONS } from './pitch.js';
import { CAPTURE_DEFAULTS, expectedNote, NoteCapture, SIX_NOTES } from './capture.js';
import { hasAudioInput, microphoneError, microphoneMissing, openMicrophone } from './microphone.js';

export const SETTINGS_KEY = 'bocal.tuner';
export const DEFAULT_SETTINGS = { referenceA: 440, transposition: 'C' };
const WRITTEN_NAMES = { 2: 'D', 6: 'F#', 9: 'A' };

// The settings kept between visits, or the defaults for any that are
// missing or out of range.
export function readSettings(storage) {
  try {
    const kept = JSON.parse(storage().getItem(SETTINGS_KEY) ?? 'null');
    if (kept && typeof kept === 'object') {
      const out = { ...DEFAULT_SETTINGS };
      try {
        if (typeof kept.referenceA === 'number') {
          checkReferenceA(kept.referenceA);
          out.referenceA = kept.referenceA;
        }
      } catch {
        // Out of range: the default.
      }
      if (Object.hasOwn(TRANSPOSITIONS, kept.transposition)) out.transposition = kept.transposition;
      return out;
    }
  } catch {
    // Storage refused or its text spoilt: the defaults.
  }
  return { ...DEFAULT_SETTINGS };
}

function keepSettings(storage, settings) {
  try {
    storage().setItem(SETTINGS_KEY, JSON.stringify(settings));
  } catch {
    // Not kept between visits; used while the page is open.
  }
}

// A deviation as the answer form takes it: one decimal, and no "-0.0".
export function fieldText(cents) {
  const text = cents.toFixed(1);
  return text === '-0.0' ? '0.0' : text;
}

// A deviation as the panel says it: one decimal, with its sign.
const signed = (cents) => {
  const text = fieldText(cents);
  return cents > 0 && text !== '0.0' ? `+${text}` : text;
};
const heardName = (heard) => `${heard.name}${heard.octave}`;

// What the panel says while it waits for, hears or refuses a note.
export function captureMessage(label, status, lower = null) {
  switch (status.state) {
    case 'collecting':
      return `Hearing ${label} (${heardName(status.heard)}): hold it steady.`;
    case 'refused':
      if (status.reason === 'octave') {
        return `Heard ${heardName(status.heard)}, not ${label}: ${label} is the octave above ${lower}. Play ${label}.`;
      }
      return `Heard ${heardName(status.heard)}, which is not ${label}. Play ${label}.`;
    case 'captured':
      return `${label} captured: ${signed(status.capture.cents)} cents.`;
    default:
      return `Play ${label} and hold it.`;
  }
}

// doc: the page; storage: a function giving localStorage; fill(values):
// puts six texts into the answer form.
export function setUpMeasure(doc, { storage, fill }) {
  const $ = (id) => doc.getElementById(id);
  const referenceInput = $('reference-a');
  const transpositionInput = $('transposition');
  const listen = $('listen');
  const message = $('tuner-message');
  const prompt = $('capture-prompt');
  const rows = $('captures').tBodies[0];
  const use = $('use-captures');

  let settings = readSettings(storage);
  referenceInput.min = String(REFERENCE_A_RANGE.min);
  referenceInput.max = String(REFERENCE_A_RANGE.max);
  referenceInput.value = String(settings.referenceA);
  transpositionInput.value = settings.transposition;

  const captures = new Array(6).fill(null);
  let index = 0;
  let capture = null;
  let microphone = null;
  let opening = false;
  let lastState = null;
  // The note just captured, as it sounds: the maker is often still holding
  // it when the next one is asked for, and that is no wrong note.
  let justTaken = null;

  const missing = microphoneMissing();
  if (missing) {
    message.textContent = missing;
    listen.disabled = true;
  } else {
    hasAudioInput().then((has) => {
      if (has === false && !microphone) message.textContent = 'No microphone is connected: connect one to measure the notes. The rest of the page works without it.';
    });
  }

  const nextIndex = (from) => {
    for (let k = 0; k < 6; k++) {
      const i = (from + k) % 6;
      if (captures[i] === null) return i;
    }
    return null;
  };

  const newCapture = () => {
    if (index === null) {
      capture = null;
      return;
    }
    const frequencies = captures.map((c) => (c ? c.frequency : null));
    capture = new NoteCapture(expectedNote(index, settings.transposition, frequencies), settings);
    lastState = null;
  };

  const showRows = () => {
    SIX_NOTES.forEach((note, i) => {
      const row = rows.rows[i];
      const c = captures[i];
      row.classList.toggle('current', i === index && microphone !== null);
      row.cells[1].textContent = c ? signed(c.cents) : (i === index ? 'next' : '');
      if (c) row.cells[1].dataset.cents = String(c.cents);
      else delete row.cells[1].dataset.cents;
      row.cells[2].textContent = c ? c.spread.toFixed(1) : '';
      row.cells[3].textContent = c ? `${heardName(c.note)}, ${c.frequency.toFixed(2)} Hz` : '';
      row.querySelector('button').disabled = c === null;
    });
    use.disabled = captures.some((c) => c === null);
  };

  const announceNext = () => {
    if (index === null) {
      prompt.textContent = 'All six notes are captured: "Use these values" puts them into the answer form.';
    } else {
      const note = SIX_NOTES[index];
      prompt.textContent = microphone
        ? captureMessage(note.label, { state: 'waiting' })
        : `Next: ${note.label} (written ${WRITTEN_NAMES[note.written]}). Start the microphone to measure it.`;
    }
  };

  const reading = { note: $('tuner-note'), cents: $('tuner-cents'), frequency: $('tuner-frequency'), needle: $('tuner-needle') };
  const showReading = (frame) => {
    if (frame.clarity >= CAPTURE_DEFAULTS.clarity && frame.frequency > 0) {
      const n = noteOf(frame.frequency, settings);
      reading.note.textContent = heardName(n);
      reading.cents.textContent = `${signed(n.cents)} cents`;
      reading.frequency.textContent = `${frame.frequency.toFixed(2)} Hz`;
      reading.needle.style.left = `${50 + n.cents}%`;
      reading.needle.hidden = false;
    } else {
      reading.note.textContent = '–';
      reading.cents.textContent = '';
      reading.frequency.textContent = '';
      reading.needle.hidden = true;
    }
  };

  const onFrame = (frame) => {
    showReading(frame);
    if (!capture) return;
    const status = capture.feed(frame);
    const label = SIX_NOTES[index].label;
    if (status.state === 'refused' && status.heard.sounding === justTaken) return;
    if (status.state !== 'refused' && status.state !== 'waiting') justTaken = null;
    const key = status.state === 'refused' ? `refused ${status.heard.sounding}` : status.state;
    if (status.state === 'collecting') {
      $('capture-progress').value = status.progress;
    }
    if (key === lastState) return;
    lastState = key;
    $('capture-progress').hidden = status.state !== 'collecting';
    const over = SIX_NOTES[index].over;
    prompt.textContent = captureMessage(label, status, over === null ? null : SIX_NOTES[over].label);
    if (status.state === 'captured') {
      captures[index] = status.capture;
      justTaken = status.capture.note.sounding;
      index = nextIndex(index);
      newCapture();
      showRows();
      const done = captureMessage(label, status);
      if (index === null) {
        stop();
        prompt.textContent = `${done} All six notes are captured: "Use these values" puts them into the answer form.`;
      } else {
        prompt.textContent = `${done} ${captureMessage(SIX_NOTES[index].label, { state: 'waiting' })}`;
        lastState = 'waiting';
      }
    }
  };

  const stop = () => {
    if (microphone) microphone.close();
    microphone = null;
    listen.textContent = 'Start the microphone';
    listen.setAttribute('aria-pressed', 'false');
    $('tuner').hidden = true;
    $('capture-progress').hidden = true;
    showRows();
  };

  const start = async () => {
    if (microphone || opening) return;
    opening = true;
    message.textContent = 'Opening the microphone…';
    try {
      microphone = await openMicrophone(onFrame);
    } catch (error) {
      message.textContent = microphoneError(error);
      return;
    } finally {
      opening = false;
    }
    message.textContent = `Listening (${microphone.sampleRate} Hz). Stop the microphone when you are done.`;
    listen.textContent = 'Stop the microphone';
    listen.setAttribute('aria-pressed', 'true');
    $('tuner').hidden = false;
    if (index === null) index = nextIndex(0);
    newCapture();
    showRows();
    announceNext();
  };

  listen.addEventListener('click', () => {
    if (microphone) {
      stop();
      message.textContent = 'The microphone is stopped.';
      announceNext();
    } else {
      start();
    }
  });

  rows.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (!button) return;
    const i = Number(button.dataset.note);
    captures[i] = null;
    index = i;
    newCapture();
    showRows();
    announceNext();
    if (!microphone) start();
  });

  // The deviations depend on the reference A, and which notes are expected
  // on the transposition: a change of either starts the six notes afresh.
  const changed = () => {
    const value = Number(referenceInput.value.replace(',', '.'));
    const error = $('reference-a-error');
    try {
      checkReferenceA(value);
    } catch {
      referenceInput.setAttribute('aria-invalid', 'true');
      error.textContent = `Write a frequency from ${REFERENCE_A_RANGE.min} to ${REFERENCE_A_RANGE.max} Hz.`;
      return;
    }
    referenceInput.setAttribute('aria-invalid', 'false');
    error.textContent = '';
    if (value === settings.referenceA && transpositionInput.value === settings.transposition) return;
    const had = captures.some((c) => c !== null);
    settings = { referenceA: value, transposition: transpositionInput.value };
    keepSettings(storage, settings);
    captures.fill(null);
    index = 0;
    newCapture();
    showRows();
    announceNext();
    if (had) prompt.textContent = `The captured values were cleared: they were measured with other settings. ${prompt.textContent}`;
  };
  referenceInput.addEventListener('change', changed);
  transpositionInput.addEventListener('change', changed);

  use.addEventListener('click', () => {
    if (captures.some((c) => c === null)) return;
    fill(captures.map((c) => fieldText(c.cents)));
  });

  showRows();
  announceNext();
  return { stop };
}
