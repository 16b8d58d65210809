// The Measure panel's view: the tuner's settings, the live reading of the
// note heard, and the table of the six notes captured one after the other
// (tuner/sequence.js holds which note is next and what the panel says), which
// the maker then puts into the answer form with "Use these values". It
// renders the sequence and forwards the microphone's frames and the maker's
// clicks to it.
import { REFERENCE_A_RANGE } from './pitch.js';
import { hasAudioInput, microphoneError, microphoneMissing, openMicrophone } from './microphone.js';
import { keepSettings, NoteSequence, readingOf, readSettings, settingsFrom } from './sequence.js';

// doc: the page; storage: a function giving localStorage; fill(values):
// puts six texts into the answer form.
export function setUpMeasure(doc, { storage, fill }) {
  const $ = (id) => doc.getElementById(id);
  const sequence = new NoteSequence(readSettings(storage));
  const view = measureView($, sequence);
  const microphone = microphoneSwitch($, sequence, view);
  view.showSettings();
  sayMissingMicrophone($, microphone);
  $('listen').addEventListener('click', () => microphone.toggle());
  $('captures').tBodies[0].addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (!button) return;
    sequence.retake(Number(button.dataset.note));
    view.showRows();
    view.prompt(sequence.prompt());
    if (!microphone.open()) microphone.start();
  });
  const changed = () => {
    const typed = settingsFrom($('reference-a').value, $('transposition').value);
    view.settingsError(typed.error ?? '');
    if (typed.error) return;
    const change = sequence.changeSettings(typed.settings);
    if (!change) return;
    keepSettings(storage, sequence.settings);
    view.showRows();
    view.prompt(sequence.promptAfterChange(change));
  };
  $('reference-a').addEventListener('change', changed);
  $('transposition').addEventListener('change', changed);
  $('use-captures').addEventListener('click', () => {
    const texts = sequence.fieldTexts();
    if (texts) fill(texts);
  });
  view.showRows();
  view.prompt(sequence.prompt());
  return { stop: microphone.stop };
}

// Where the browser has no microphone to give, the panel says so at once.
function sayMissingMicrophone($, microphone) {
  const missing = microphoneMissing();
  if (missing) {
    $('tuner-message').textContent = missing;
    $('listen').disabled = true;
    return;
  }
  hasAudioInput().then((has) => {
    if (has === false && !microphone.open()) $('tuner-message').textContent = 'No microphone is connected: connect one to measure the notes. The rest of the page works without it.';
  });
}

// The panel's elements drawn from the sequence.
function measureView($, sequence) {
  const rows = $('captures').tBodies[0];
  const reading = { note: $('tuner-note'), cents: $('tuner-cents'), frequency: $('tuner-frequency'), needle: $('tuner-needle') };
  return {
    showSettings() {
      const input = $('reference-a');
      input.min = String(REFERENCE_A_RANGE.min);
      input.max = String(REFERENCE_A_RANGE.max);
      input.value = String(sequence.settings.referenceA);
      $('transposition').value = sequence.settings.transposition;
    },
    settingsError(text) {
      $('reference-a').setAttribute('aria-invalid', String(text !== ''));
      $('reference-a-error').textContent = text;
    },
    prompt(text) {
      $('capture-prompt').textContent = text;
    },
    showRows() {
      sequence.rows().forEach((shown, i) => {
        const row = rows.rows[i];
        row.classList.toggle('current', shown.current);
        row.cells[1].textContent = shown.cents;
        if (shown.value !== null) row.cells[1].dataset.cents = String(shown.value);
        else delete row.cells[1].dataset.cents;
        row.cells[2].textContent = shown.spread;
        row.cells[3].textContent = shown.heard;
        row.querySelector('button').disabled = !shown.retake;
      });
      $('use-captures').disabled = !sequence.complete();
    },
    showReading(frame) {
      const shown = readingOf(frame, sequence.settings);
      reading.note.textContent = shown ? shown.note : '–';
      reading.cents.textContent = shown ? shown.cents : '';
      reading.frequency.textContent = shown ? shown.frequency : '';
      if (shown) reading.needle.style.left = `${shown.needle}%`;
      reading.needle.hidden = !shown;
    },
    // What the sequence made of a frame (NoteSequence.feed's answer).
    showFrame(step) {
      const progress = $('capture-progress');
      if (step.progress !== null) progress.value = step.progress;
      if (step.prompt === undefined) return;
      progress.hidden = !step.collecting;
      this.prompt(step.prompt);
      if (step.captured) this.showRows();
    },
  };
}

// The microphone, opened and closed by the "Start the microphone" button;
// its frames go to the sequence.
function microphoneSwitch($, sequence, view) {
  let microphone = null;
  let opening = false;
  const message = (text) => { $('tuner-message').textContent = text; };
  const shown = (on) => {
    $('listen').textContent = on ? 'Stop the microphone' : 'Start the microphone';
    $('listen').setAttribute('aria-pressed', String(on));
    $('tuner').hidden = !on;
  };
  const onFrame = (frame) => {
    view.showReading(frame);
    const step = sequence.feed(frame);
    if (!step) return;
    if (step.finished) stop();
    view.showFrame(step);
  };
  const stop = () => {
    if (microphone) microphone.close();
    microphone = null;
    sequence.stopListening();
    shown(false);
    $('capture-progress').hidden = true;
    view.showRows();
  };
  const start = async () => {
    if (microphone || opening) return;
    opening = true;
    message('Opening the microphone…');
    try {
      microphone = await openMicrophone(onFrame);
    } catch (error) {
      message(microphoneError(error));
      return;
    } finally {
      opening = false;
    }
    message(`Listening (${microphone.sampleRate} Hz). Stop the microphone when you are done.`);
    shown(true);
    sequence.listen();
    view.showRows();
    view.prompt(sequence.prompt());
  };
  const toggle = () => {
    if (!microphone) {
      start();
      return;
    }
    stop();
    message('The microphone is stopped.');
    view.prompt(sequence.prompt());
  };
  return { start, stop, toggle, open: () => microphone !== null };
}
