// The answer form: the dialogue's answers as fields, for people who would
// rather fill in a form than type in a console. The form checks each field
// as it is filled in, takes a decimal comma for a decimal point, and sends
// lines that show the point, so that the console still holds the true
// dialogue.
import { wordsOf } from '../language/words.js';
import { DIALOGUE_WORDS } from './words.js';

// A plain decimal number, with an optional exponent; a comma may stand for
// the decimal point. Returns the text to send, or null.
export function answerText(raw) {
  const text = raw.trim().replace(',', '.');
  return /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(text) ? text : null;
}

// A comma between digits, as a French decimal comma: the program reads it as
// a separator between two values, which is its syntax, so the page warns.
export const commaWarning = (language = 'en') => wordsOf(DIALOGUE_WORDS, language)('commaWarning');
export const DECIMAL_COMMA_WARNING = commaWarning('en');
export const hasDecimalComma = (text) => /\d,\d/.test(text);

export const fieldHint = (language = 'en') => wordsOf(DIALOGUE_WORDS, language)('fieldHint');
export const FIELD_HINT = fieldHint('en');

// The lines to type from question `from` on (0: the deviations and the
// three dimensions; 1, 2, 3: the dimensions from the small end, the large
// end or the length on): the six deviations on one line,
// then each dimension on its own.
export function answerLines(deviations, dimensions, from) {
  const lines = [deviations.join(' '), ...dimensions];
  return lines.slice(from);
}
