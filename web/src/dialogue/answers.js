// The answer form: the dialogue's answers as fields, for people who would
// rather fill in a form than type in a console. The form checks each field
// as it is filled in, takes a decimal comma for a decimal point, and sends
// lines that show the point, so that the console still holds the true
// dialogue.

// A plain decimal number, with an optional exponent; a comma may stand for
// the decimal point. Returns the text to send, or null.
export function answerText(raw) {
  const text = raw.trim().replace(',', '.');
  return /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(text) ? text : null;
}

// A comma between digits, as a French decimal comma: the program reads it as
// a separator between two values, which is its syntax, so the page warns.
export const DECIMAL_COMMA_WARNING = 'A comma stands between digits (as in 8,5): the program reads a comma as a separator between two values, not as a decimal point; write 8.5.';
export const hasDecimalComma = (text) => /\d,\d/.test(text);

export const FIELD_HINT = 'a number, such as -4, 6.3 or 6,3';

// The lines to type from question `from` on (0: the deviations and the
// three dimensions; 1, 2, 3: the dimensions from the small end, the large
// end or the length on): the six deviations on one line,
// then each dimension on its own.
export function answerLines(deviations, dimensions, from) {
  const lines = [deviations.join(' '), ...dimensions];
  return lines.slice(from);
}
