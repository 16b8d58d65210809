// The Measure panel's view: the tuner's settings, the live reading of the
// note heard (large at the maker's request, for reading at arm's length),
// and the table of the six notes, each taken several times
// (tuner/sequence.js holds which note is next and what the panel says),
// which the maker then puts into the answer form with "Use these values".
// It renders the sequence and forwards the microphone's frames and the
// maker's clicks to it; the screen is kept on while it listens
// (tuner/wake.js).
import { REFERENCE_A_RANGE } from './pitch.js';
import { hasAudioInput, microphoneError, microphoneMissing, openMicrophone } from './microphone.js';
import { INSTRUMENT_NAMES, writtenRange } from './instruments.js';
import { keepSettings, NoteSequence, readSettings, settingsFrom, TAKES_RANGE } from './sequence.js';
import { appliedProcessing, wakeKeeper } from './wake.js';
import { TUNER_WORDS } from './words.js';
import { wordsOf } from '../language/words.js';
import { applyWords } from '../language/apply.js';
import { numberText } from '../language/numbers.js';

// The sequence of the panel set up on this page, for the run that ends to
// find whether it was answered with the six notes measured.
let measuring = null;

// What a run answered with these deviations (the six the program read)
// keeps of the tuner's takes: the sequence's result() when they are the
// six the panel measured, else null.
export const takenFor = (deviations) => (measuring ? measuring.resultFor(deviations) : null);

// doc: the page; storage: a function giving localStorage; fill(values):
// puts six texts into the answer form; language: the page's, 'en' or 'fr'.
// Returns { stop, sequence, setLanguage }: sequence.result() is what a run
// keeps of the six notes' takes.
export function setUpMeasure(doc, { storage, fill, language = 'en', navigator = globalThis.navigator }) {
  const $ = (id) => doc.getElementById(id);
  const sequence = new NoteSequence(readSettings(storage), { language });
  measuring = sequence;
  const view = measureView(doc, $, sequence);
  const microphone = microphoneSwitch(doc, $, sequence, view, navigator);
  view.words();
  view.showSettings();
  sayMissingMicrophone($, sequence, microphone, navigator);
  $('listen').addEventListener('click', () => microphone.toggle());
  $('next-bocal').addEventListener('click', () => {
    sequence.nextBocal();
    view.showRows();
    view.hint('');
    view.prompt(sequence.prompt());
    if (!microphone.open()) microphone.start();
  });
  $('large-reading').addEventListener('click', () => view.large(!$('tuner').classList.contains('large')));
  $('captures').tBodies[0].addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (!button) return;
    const take = button.dataset.take === undefined || button.dataset.take === '' ? null : Number(button.dataset.take);
    sequence.retake(Number(button.dataset.note), take);
    view.showRows();
    view.prompt(sequence.prompt());
    if (!microphone.open()) microphone.start();
  });
  const changed = () => {
    const typed = settingsFrom({
      referenceA: $('reference-a').value,
      transposition: $('transposition').value,
      instrument: $('instrument').value,
      takes: $('takes').value,
      outlierCents: $('outlier').value,
      blind: $('blind').checked,
    }, sequence.language);
    view.settingsErrors(typed.errors ?? {});
    if (typed.errors) return;
    const change = sequence.changeSettings(typed.settings);
    view.showSettings();
    if (!change) return;
    keepSettings(storage, sequence.settings);
    view.showRows();
    view.prompt(sequence.promptAfterChange(change));
  };
  for (const id of ['reference-a', 'transposition', 'instrument', 'takes', 'outlier', 'blind']) $(id).addEventListener('change', changed);
  $('use-captures').addEventListener('click', () => {
    const texts = sequence.fieldTexts();
    if (texts) fill(texts);
  });
  view.showRows();
  view.prompt(sequence.prompt());
  return {
    stop: microphone.stop,
    sequence,
    setLanguage(next) {
      sequence.setLanguage(next);
      view.words();
      view.showSettings();
      view.showRows();
      view.prompt(sequence.prompt());
      microphone.said();
    },
  };
}

// Where the browser has no microphone to give, the panel says so at once.
function sayMissingMicrophone($, sequence, microphone, navigator) {
  const missing = microphoneMissing(navigator);
  if (missing) {
    $('tuner-message').textContent = sequence.say(`missing.${missing}`);
    $('listen').disabled = true;
    $('next-bocal').disabled = true;
    return;
  }
  hasAudioInput(navigator).then((has) => {
    if (has === false && !microphone.open()) $('tuner-message').textContent = sequence.say('noInput');
  });
}

// The panel's elements drawn from the sequence.
function measureView(doc, $, sequence) {
  const rows = $('captures').tBodies[0];
  const reading = { note: $('tuner-note'), cents: $('tuner-cents'), frequency: $('tuner-frequency'), needle: $('tuner-needle') };
  const say = (...args) => sequence.say(...args);
  return {
    // The panel's own texts and the instrument's choice in the page's
    // language.
    words() {
      applyWords($('measure'), wordsOf(TUNER_WORDS, sequence.language));
      const select = $('instrument');
      select.replaceChildren(...INSTRUMENT_NAMES.map((name) => {
        const option = doc.createElement('option');
        option.value = name;
        const range = writtenRange(name);
        option.textContent = range ? say('instrumentRange', { name: say(`instrument.${name}`), range }) : say(`instrument.${name}`);
        return option;
      }));
      $('transposition').querySelectorAll('option').forEach((o) => { o.textContent = say(`key.${o.value}`); });
      this.large($('tuner').classList.contains('large'));
    },
    showSettings() {
      const { settings } = sequence;
      const input = $('reference-a');
      input.min = String(REFERENCE_A_RANGE.min);
      input.max = String(REFERENCE_A_RANGE.max);
      input.value = numberText(settings.referenceA, sequence.language, undefined, { typographic: false });
      $('instrument').value = settings.instrument;
      $('transposition').value = sequence.transposition();
      $('transposition').disabled = settings.instrument !== 'other';
      $('takes').value = String(settings.takes);
      $('takes').min = String(TAKES_RANGE.min);
      $('takes').max = String(TAKES_RANGE.max);
      $('outlier').value = numberText(settings.outlierCents, sequence.language, undefined, { typographic: false });
      $('blind').checked = settings.blind;
    },
    settingsErrors(errors) {
      for (const [id, key] of [['reference-a', 'referenceA'], ['takes', 'takes'], ['outlier', 'outlierCents']]) {
        $(id).setAttribute('aria-invalid', String(key in errors));
        $(`${id}-error`).textContent = errors[key] ?? '';
      }
    },
    prompt(text) {
      $('capture-prompt').textContent = text;
    },
    hint(text) {
      $('capture-hint').textContent = text;
      $('capture-hint').hidden = text === '';
    },
    large(on) {
      $('tuner').classList.toggle('large', on);
      $('large-reading').setAttribute('aria-pressed', String(on));
      $('large-reading').textContent = say(on ? 'smallReading' : 'largeReading');
    },
    showRows() {
      sequence.rows().forEach((shown, i) => {
        const row = rows.rows[i];
        row.classList.toggle('current', shown.current);
        const cents = row.cells[1];
        cents.textContent = shown.cents;
        if (shown.value !== null) cents.dataset.cents = String(shown.value);
        else delete cents.dataset.cents;
        if (shown.previous !== null) cents.dataset.previous = String(shown.previous);
        else delete cents.dataset.previous;
        cents.classList.toggle('previous', shown.previous !== null);
        row.cells[2].textContent = shown.spread;
        row.cells[3].textContent = shown.takes;
        row.cells[4].textContent = shown.heard;
        row.cells[5].textContent = [shown.drift, shown.outlier].filter(Boolean).join(' ');
        const [again, one] = row.querySelectorAll('button');
        again.disabled = !shown.retake;
        one.hidden = shown.outlierTake === null;
        one.dataset.take = shown.outlierTake === null ? '' : String(shown.outlierTake);
        one.firstChild.textContent = shown.outlierTake === null ? '' : say('retakeOne', { take: shown.outlierTake + 1 });
      });
      $('use-captures').disabled = !sequence.complete();
    },
    showReading(frame) {
      const shown = sequence.reading(frame);
      reading.note.textContent = shown ? shown.note : '–';
      reading.cents.textContent = shown ? shown.cents : '';
      reading.frequency.textContent = shown ? shown.frequency : '';
      if (shown && shown.needle !== null) reading.needle.style.left = `${Math.max(0, Math.min(100, shown.needle))}%`;
      reading.needle.hidden = !shown || shown.needle === null;
      $('tuner').dataset.blind = String(Boolean(shown && shown.hidden));
    },
    // In blind measuring, the take just captured, large, while its note
    // still sounds.
    showResult(text) {
      reading.note.textContent = text;
      reading.cents.textContent = '';
      reading.frequency.textContent = '';
      reading.needle.hidden = true;
      $('tuner').dataset.blind = 'false';
    },
    // What the sequence made of a frame (NoteSequence.feed's answer).
    showFrame(step) {
      const progress = $('capture-progress');
      if (step.hint) this.hint(step.hint);
      if (step.progress !== null) progress.value = step.progress;
      if (step.prompt === undefined) return;
      progress.hidden = !step.collecting;
      if (step.collecting) this.hint('');
      this.prompt(step.prompt);
      if (step.taken) this.showRows();
    },
  };
}

// The microphone, opened and closed by the "Start the microphone" button;
// its frames go to the sequence. While it is open the screen is kept on.
function microphoneSwitch(doc, $, sequence, view, navigator) {
  let microphone = null;
  let opening = false;
  // The last thing said of the microphone, as { key, values }, said again
  // in the other language when it changes.
  let last = null;
  let lastResult = null;
  const message = (key, values = {}) => {
    last = { key, values };
    $('tuner-message').textContent = sequence.say(key, values);
  };
  const wake = wakeKeeper(navigator, doc, (state) => {
    $('wake-lock').textContent = sequence.say(`wake.${state}`);
    $('wake-lock').dataset.state = state;
  });
  const shown = (on) => {
    $('listen').textContent = sequence.say(on ? 'stopMicrophone' : 'startMicrophone');
    $('listen').setAttribute('aria-pressed', String(on));
    $('tuner').hidden = !on;
  };
  const onFrame = (frame) => {
    const step = sequence.feed(frame);
    if (step && step.taken && sequence.settings.blind) lastResult = step.result;
    if (sequence.release && sequence.settings.blind && lastResult !== null) view.showResult(sequence.say('cents', { cents: lastResult }));
    else view.showReading(frame);
    if (!step) return;
    if (step.finished) stop('finished');
    view.showFrame(step);
  };
  const stop = (why = 'stopped') => {
    if (microphone) microphone.close();
    microphone = null;
    sequence.stopListening();
    wake.release();
    shown(false);
    $('capture-progress').hidden = true;
    message(why === 'finished' ? 'stoppedFinished' : 'stopped');
    view.showRows();
  };
  const start = async () => {
    if (microphone || opening) return;
    opening = true;
    message('opening');
    try {
      microphone = await openMicrophone(onFrame, navigator, { expected: () => sequence.expectedFrequency() });
    } catch (error) {
      const said = microphoneError(error);
      last = null;
      $('tuner-message').textContent = sequence.say(`error.${said.key}`, said);
      return;
    } finally {
      opening = false;
    }
    message('listening', { rate: microphone.sampleRate });
    const processing = appliedProcessing(microphone.settings);
    $('audio-applied').textContent = processing.length
      ? sequence.say('processingOn', { list: processing.map((p) => sequence.say(`processing.${p}`)).join(sequence.say('and')) })
      : '';
    $('audio-applied').hidden = processing.length === 0;
    lastResult = null;
    shown(true);
    view.hint('');
    wake.take();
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
    view.prompt(sequence.prompt());
  };
  return {
    start,
    stop,
    toggle,
    open: () => microphone !== null,
    said() {
      shown(microphone !== null);
      if (last) message(last.key, last.values);
      wake.say();
    },
  };
}
