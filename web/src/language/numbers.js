// Numbers as the page writes them for a maker and reads them from one: in
// French with a decimal comma, in English with a point. What goes to the
// program is always written with a point (the program reads a comma as a
// separator between two values).

const MINUS = '\u2212';

// value to `decimals` places in the page's language; null, NaN and the
// infinities as the page names them. minus: the typographic minus sign
// (for text), or the hyphen (for a field a maker edits).
export function numberText(value, language, decimals, { typographic = true } = {}) {
  if (value === null || value === undefined) return '';
  if (Number.isNaN(value)) return 'NaN';
  if (!Number.isFinite(value)) return `${value < 0 ? (typographic ? MINUS : '-') : ''}∞`;
  let text = decimals === undefined ? String(value) : value.toFixed(decimals);
  if (language === 'fr') text = text.replace('.', ',');
  return typographic ? text.replace(/^-/, MINUS) : text;
}

// A decimal number typed by a maker, with a point or a comma for the decimal
// point, an optional sign and exponent; blanks around it are ignored.
// Returns the text to send to the program (with a point), or null.
export function decimalText(raw) {
  const text = String(raw).trim().replace(MINUS, '-').replace(',', '.');
  return /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(text) ? text : null;
}
