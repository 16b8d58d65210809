// The numbers for the chart, taken from the text the program printed (its
// report) and from the answers typed at the deviation question. The printed
// texts are kept as they are: the chart labels show them unchanged.

export const NOTES = ['re1', 'fa#1', 'la1', 're2', 'fa#2', 'la2'];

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

// The measured deviations from the lines typed at the deviation question,
// in the program's free-form syntax as far as a chart needs it: values
// separated by blanks or commas, "r*value" repeats, an empty value or "r*"
// keeps the starting zero, a slash ends the read (the rest stays zero).
// Returns six numbers, or null when the typed text is not that simple.
export function typedDeviations(lines) {
  const values = [];
  for (const raw of lines) {
    let text = raw.replace(/\n$/, '');
    let ended = false;
    const slash = text.indexOf('/');
    if (slash >= 0) {
      text = text.slice(0, slash);
      ended = true;
    }
    const items = text.trim() === '' ? [] : text.trim().split(/\s*,\s*|\s+/);
    for (const item of items) {
      const repeat = /^(\d+)\*(.*)$/.exec(item);
      const count = repeat ? Number(repeat[1]) : 1;
      const body = repeat ? repeat[2] : item;
      let value = 0;
      if (body !== '') {
        if (!/^[+-]?(\d+\.?\d*|\.\d+)([eEdDqQ][+-]?\d+)?$/.test(body)) return null;
        value = Math.fround(Number(body.replace(/[dDqQ]/, 'e')));
      }
      for (let k = 0; k < count; k++) values.push(value);
      if (values.length >= NOTES.length) return values.slice(0, NOTES.length);
    }
    if (ended) {
      while (values.length < NOTES.length) values.push(0);
      return values;
    }
  }
  return null;
}
