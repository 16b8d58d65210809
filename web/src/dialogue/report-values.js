// The numbers for the chart, taken from the text the program printed (its
// report) and from the answers typed at the deviation question. The printed
// texts are kept as they are: the chart labels show them unchanged.

import { NOTES } from '../quantities.js';

// "cents" and seven blanks, then six fields six characters wide, each
// standing under its note name (the line's first character, the line
// control, is not part of the screen text).
const CENTS_LABEL = 'cents       ';
const FIELD_WIDTH = 6;

const DIMENSION_LABELS = [
  ['small-end diameter', 'diametre au petit bout = '],
  ['large-end diameter', 'diametre au gros bout =  '],
  ['length', 'longueur du bocal =      '],
];

function field(text) {
  const value = Number(text.trim());
  return { text: text.trim(), value: Number.isFinite(value) && text.trim() !== '' ? value : null };
}

// From the screen text of the program's report (lines ended by CR LF or LF):
// { predicted: six {text, value}, dimensions: [{name, text, value}] }, or
// null when the report is not complete.
export function reportValues(screenText) {
  const lines = screenText.split(/\r?\n/);
  const title = lines.findIndex((l) => l.startsWith('Et voila la justesse predite'));
  if (title < 0) return null;
  const cents = lines.slice(title).find((l) => l.startsWith(CENTS_LABEL));
  if (!cents) return null;
  const predicted = NOTES.map((_, i) => {
    const at = CENTS_LABEL.length + FIELD_WIDTH * i;
    return field(cents.slice(at, at + FIELD_WIDTH));
  });
  const dimensions = [];
  for (const [name, label] of DIMENSION_LABELS) {
    const line = lines.find((l) => l.startsWith(label));
    if (!line) return null;
    dimensions.push({ name, ...field(line.slice(label.length)) });
  }
  return { predicted, dimensions };
}
