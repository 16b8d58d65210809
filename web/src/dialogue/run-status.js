// The run bar: the status line (running, the exit status and its meaning, a
// run stopped or interrupted), the record's own failures beside it, and the
// buttons that fit the run's state; and a finished run's result.
import { PROCESSOR_EXCEPTION_STATUS } from '../host/trap-kind.mjs';
import { wordsOf } from '../language/words.js';
import { commaWarning, hasDecimalComma } from './answers.js';
import { DIALOGUE_WORDS } from './words.js';
import { showResult } from './result-view.js';
import { explainReport } from './report-explained.js';
import { fillSheet } from './run-sheet.js';

export const STATUS_WORDS = {
  en: {
    closingReport: 'The program has written its report and waits at its closing prompt: press Enter in the console, or send the answers, which starts the next run.',
    closing: 'The program has written its proposal and waits at its closing prompt: press Enter in the console to end the run and keep it.',
    commaSent: 'The line just sent holds a comma between digits: {warning} The program reads the line as it is.',
  },
  fr: {
    closingReport: 'Le programme a écrit son rapport et attend à son invite de fin : appuyez sur Entrée dans la console, ou envoyez les réponses, ce qui lance l’exécution suivante.',
    closing: 'Le programme a écrit sa proposition et attend à son invite de fin : appuyez sur Entrée dans la console pour terminer l’exécution et la garder.',
    commaSent: 'La ligne qui vient d’être envoyée contient une virgule entre deux chiffres : le programme lit la virgule comme un séparateur entre deux valeurs, non comme la virgule décimale ; écrivez 8.5 pour 8,5. Le programme lit la ligne telle quelle.',
  },
};
// The page's language, set on its root element before any part is set up.
const languageOf = (doc) => doc.documentElement.lang || 'en';
const dialogueWords = (doc) => wordsOf(DIALOGUE_WORDS, languageOf(doc));

export const RUNNING = DIALOGUE_WORDS.en.running;
export const runningText = (language = 'en') => wordsOf(DIALOGUE_WORDS, language)('running');
// The page could not run the program at all.
export const failedText = (message, language = 'en') => wordsOf(DIALOGUE_WORDS, language)('couldNotRun', { message });

export function setStatus(doc, text, state) {
  const status = doc.getElementById('status');
  status.textContent = text;
  status.dataset.status = state;
}

// A failure of the maker's record (a run not kept, the storage full or
// refused, a file not read), said beside the exit status and read out by
// screen readers at once; null clears it.
// It comes into view, wherever the page was: a run not kept must be seen.
export function setStoreStatus(doc, text) {
  const line = doc.getElementById('status-store');
  line.textContent = text ?? '';
  line.hidden = !text;
  if (text) line.scrollIntoView({ block: 'nearest' });
}

// The program's report explained in the page's words, from the run's
// state, beside the status; null clears it.
function showReport(doc, state) {
  const line = doc.getElementById('status-report');
  const text = state ? explainReport(state, languageOf(doc)) : null;
  line.textContent = text ?? '';
  line.hidden = !text;
}

// Where a running session stands, said in the status: at a question (the
// usual words), or at its closing prompt, with the report explained when
// there is one. session: { running, atClosingPrompt(), state }.
export function showWaiting(doc, session) {
  if (!session.running) return;
  const say = wordsOf(STATUS_WORDS, languageOf(doc));
  if (!session.atClosingPrompt()) {
    setStatus(doc, dialogueWords(doc)('running'), 'running');
    showReport(doc, null);
    return;
  }
  const reported = Boolean(session.state?.report);
  setStatus(doc, say(reported ? 'closingReport' : 'closing'), 'running');
  showReport(doc, reported ? session.state : null);
}

// A line sent to the program from the console: a decimal comma in it is
// said at once, beside the console; a line without one clears what was
// said of an earlier line.
export function noteSent(doc, line) {
  const warning = doc.getElementById('console-warning');
  const text = line !== null && hasDecimalComma(line)
    ? wordsOf(STATUS_WORDS, languageOf(doc))('commaSent', { warning: commaWarning(languageOf(doc)) }) : '';
  if (text === '' && warning.hidden) return;
  warning.textContent = text;
  warning.hidden = text === '';
}

// A new run starts: nothing said of the last one stays.
export function clearRun(doc) {
  setStatus(doc, dialogueWords(doc)('running'), 'running');
  showReport(doc, null);
  const warning = doc.getElementById('console-warning');
  warning.textContent = '';
  warning.hidden = true;
  doc.getElementById('result').hidden = true;
}

// What the form's answers gave, brought into view with the keyboard on it:
// the result's heading, or, for a run that ended with a report, the status.
export function showOutcome(doc) {
  const result = doc.getElementById('result');
  const target = result.hidden ? doc.getElementById('status') : doc.getElementById('result-title');
  target.scrollIntoView({ block: 'start' });
  target.focus({ preventScroll: true });
  const store = doc.getElementById('status-store');
  if (!store.hidden) store.scrollIntoView({ block: 'nearest' });
}

export function showRunning(doc, running) {
  doc.getElementById('stop-run').hidden = !running;
  doc.getElementById('end-input').hidden = !running;
  doc.getElementById('new-run').hidden = running;
}

// The words for a run's end (the session's onEnd answer) that is not a
// stop or an interruption: its exit status, its meaning, the trap, in the
// page's language.
export function exitText(end, language = 'en') {
  const say = wordsOf(DIALOGUE_WORDS, language);
  const own = end.status === PROCESSOR_EXCEPTION_STATUS ? 'processor' : end.status;
  const meaning = say(`meaning-${own}` in DIALOGUE_WORDS.en ? `meaning-${own}` : 'meaning-other');
  const trap = end.trap !== null && end.trap !== undefined ? ` (${say(`trap-${end.trap}`)})` : '';
  return say('exit', { status: end.status, meaning, trap });
}

// The run is over: the cursor stops blinking and goes away, and the keys
// do nothing more. Focus stays where it was, so a second Enter (a habit,
// or key repeat) cannot start anything. A run that ended with its report
// is handed to keep({ shown (showResult's answer), decimalComma, values })
// before its status is said. A run stopped by its button gives the keyboard
// to the status, which says so: the button is gone, and a key pressed out
// of habit starts nothing; Tab goes on to "New run". sheet: what the printed
// sheet names beside the run ({ table, version }).
export function showEnd(doc, end, terminal, keep, sheet = null) {
  terminal.options.cursorBlink = false;
  terminal.write('\x1b[?25l');
  showRunning(doc, false);
  if (end.interrupted) {
    setStatus(doc, dialogueWords(doc)('interrupted'), 'interrupted');
    showReport(doc, null);
    return;
  }
  if (end.stopped) {
    setStatus(doc, dialogueWords(doc)('stopped'), 'stopped');
    showReport(doc, null);
    doc.getElementById('status').focus();
    return;
  }
  // The printed sheet is written in a later task: the status comes first.
  if (sheet) {
    const values = { ...sheet, date: new Date(), bocal: doc.getElementById('run-bocal').value, language: languageOf(doc) };
    setTimeout(() => fillSheet(doc, values), 0);
  }
  let text = exitText(end, languageOf(doc));
  if (end.status === 0) {
    const decimalComma = end.sent.filter((line) => line !== null).some(hasDecimalComma);
    const shown = showResult(doc, end.proposal, end.values, decimalComma);
    if (shown) {
      doc.getElementById('result').hidden = false;
      if (shown.unusable) text += dialogueWords(doc)('unusableEnd');
      keep({ shown, decimalComma, values: end.values });
    }
  }
  showReport(doc, end.state ?? null);
  setStatus(doc, text, String(end.status));
}
