// The answer form as a plain model: the nine fields (six deviations, three
// dimensions), which of them the question waiting needs, what is said of a
// field that is empty or not a number, and the lines sent to the program.
// Where the dialogue stands is an input: `waiting`, the question the
// program waits at (0: the deviations; 1, 2, 3: the dimensions from the
// small end, the large end or the length on) or null, as the page finds it;
// `closing`, whether the run waits at its closing prompt, its report
// written. A run that is over, or at its closing prompt, is followed by the
// next one, which the form answers from its first question.
// No DOM: dialogue/answer-view.js renders it and forwards the form's events.
import { wordsOf } from '../language/words.js';
import { answerLines, answerText, fieldHint } from './answers.js';
import { DIALOGUE_WORDS } from './words.js';

export const DEVIATION_FIELDS = ['dev-1', 'dev-2', 'dev-3', 'dev-4', 'dev-5', 'dev-6'];
export const DIMENSION_FIELDS = ['dim-d0', 'dim-dL', 'dim-l'];
export const FORM_FIELDS = [...DEVIATION_FIELDS, ...DIMENSION_FIELDS];

export const filledMessage = (language = 'en') => wordsOf(DIALOGUE_WORDS, language)('filled');
export const FILLED = filledMessage('en');

// What is said beside a field as it is typed: nothing for a number or an
// empty field (it may not be needed), else how to write one, in the
// page's language.
export function fieldProblem(text, language = 'en') {
  if (text.trim() === '' || answerText(text) !== null) return '';
  return wordsOf(DIALOGUE_WORDS, language)('notNumber', { hint: fieldHint(language) });
}

// The fields the answers from question `from` on take.
export const neededFields = (from) => FORM_FIELDS.slice(from === 0 ? 0 : 5 + from);

// The form sent. values: field id -> text; running: whether a run is on;
// waiting: the question it waits at, or null; closing: whether it waits at
// its closing prompt; labels: field id -> the field's name; language: the
// page's, that of the messages (the lines sent always have a point). Returns
// { message, fields, focus, lines, next, finish }: what to say, the
// problem of each needed field (id -> text, '' for none; absent when the
// fields were not looked at), the field to focus (or null), the lines to
// type (null when nothing is sent); next, whether they go to a new run;
// finish, whether the run at its closing prompt gets its Enter first.
export function submission(values, { running, waiting, closing = false, labels, language = 'en' }) {
  const say = wordsOf(DIALOGUE_WORDS, language);
  const next = !running || closing;
  const from = next ? 0 : waiting;
  if (from === null) return { message: say('notAtQuestion'), fields: {}, focus: null, lines: null, next: false, finish: false };
  const fields = {};
  for (const id of neededFields(from)) {
    fields[id] = values[id].trim() === '' ? say('missing', { hint: fieldHint(language) }) : fieldProblem(values[id], language);
  }
  const wrong = Object.keys(fields).filter((id) => fields[id] !== '');
  if (wrong.length > 0) {
    return {
      message: say('someWrong', { names: wrong.map((id) => labels[id]).join(', ') }),
      fields,
      focus: wrong[0],
      lines: null,
      next: false,
      finish: false,
    };
  }
  const value = (id) => answerText(values[id]);
  const lines = answerLines(DEVIATION_FIELDS.map(value), DIMENSION_FIELDS.map(value), from);
  return {
    message: say('sent', { count: lines.length }),
    fields,
    focus: null,
    lines,
    next,
    finish: Boolean(running && closing),
  };
}

// The text typed into the console for those lines: each ended by Enter.
export const typedText = (lines) => lines.map((l) => `${l}\r`).join('');

// The tuner's six deviations put into the form: the fields' values after
// it, and where the maker goes on: the first field still empty (the
// dimensions, usually), or the send button (null).
export function filled(texts, values) {
  const after = { ...values };
  DEVIATION_FIELDS.forEach((id, i) => { after[id] = texts[i]; });
  return { values: after, focus: FORM_FIELDS.find((id) => after[id].trim() === '') ?? null };
}
