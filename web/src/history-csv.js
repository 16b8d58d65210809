// The run history as CSV, for a spreadsheet and back: one header line, then
// one line per run. Text fields are quoted as RFC 4180 says (a field with a
// comma, a double quote or a line break is put in double quotes, and a
// double quote in it is doubled); lines end with CR LF, and either CR LF or
// LF is read. Numbers are written with a decimal point in JavaScript's
// shortest text that reads back to the same double, so that a file read
// back gives the runs bit for bit; NaN and the infinities are written NaN,
// Inf and -Inf, negative zero -0, and a value the report did not print as a
// number (null) as an empty field.
import { checkRun } from './history.js';
import { NOTES } from './report-values.js';

const ROWS = ['sd0', 'sdL', 'sl'];
const DIMENSIONS = ['d0', 'dL', 'l'];

export const CSV_HEADER = [
  'date',
  'note',
  ...ROWS.flatMap((r) => NOTES.map((n) => `${r}_${n}`)),
  ...NOTES.map((n) => `dev_${n}`),
  ...DIMENSIONS,
  ...DIMENSIONS.map((d) => `${d}_opt`),
  ...NOTES.map((n) => `pred_${n}`),
];

function quote(text) {
  return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

function numberText(x) {
  if (x === null) return '';
  if (Number.isNaN(x)) return 'NaN';
  if (x === Infinity) return 'Inf';
  if (x === -Infinity) return '-Inf';
  if (Object.is(x, -0)) return '-0';
  return String(x);
}

export function runsToCsv(runs) {
  const lines = [CSV_HEADER.join(',')];
  runs.forEach((r, i) => {
    const run = checkRun(r, `run ${i + 1}`);
    const fields = [
      quote(run.date),
      quote(run.note),
      ...run.table.flat().map(numberText),
      ...run.deviations.map(numberText),
      ...DIMENSIONS.map((d) => numberText(run.dimensions[d])),
      ...DIMENSIONS.map((d) => numberText(run.proposed[d])),
      ...run.predicted.map(numberText),
    ];
    lines.push(fields.join(','));
  });
  return lines.map((l) => `${l}\r\n`).join('');
}

// The records of a CSV text: each a list of field texts with the number of
// the line it starts on (a quoted field may hold line breaks). Empty lines
// are passed over.
function records(text) {
  const out = [];
  let at = 0;
  let line = 1;
  while (at < text.length) {
    const start = line;
    const fields = [];
    for (;;) {
      let field = '';
      if (text[at] === '"') {
        at++;
        for (;;) {
          if (at >= text.length) throw new Error(`line ${start}, field ${fields.length + 1}: a quoted field is not closed`);
          const c = text[at];
          if (c === '"') {
            if (text[at + 1] === '"') {
              field += '"';
              at += 2;
              continue;
            }
            at++;
            break;
          }
          if (c === '\n') line++;
          field += c;
          at++;
        }
        if (at < text.length && text[at] !== ',' && text[at] !== '\n' && !(text[at] === '\r' && text[at + 1] === '\n')) {
          throw new Error(`line ${line}, field ${fields.length + 1}: text after the closing double quote`);
        }
      } else {
        while (at < text.length && text[at] !== ',' && text[at] !== '\n' && !(text[at] === '\r' && text[at + 1] === '\n')) {
          if (text[at] === '"') throw new Error(`line ${line}, field ${fields.length + 1}: a double quote inside a field that is not quoted`);
          field += text[at];
          at++;
        }
      }
      fields.push(field);
      if (text[at] === ',') {
        at++;
        continue;
      }
      if (text[at] === '\r') at++;
      if (text[at] === '\n') {
        at++;
        line++;
      }
      break;
    }
    if (!(fields.length === 1 && fields[0] === '')) out.push({ line: start, fields });
  }
  return out;
}

const NUMBER = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;
const SPECIAL = new Map([['NaN', NaN], ['Inf', Infinity], ['+Inf', Infinity], ['-Inf', -Infinity]]);

// Returns the runs; throws an Error naming the line and the field at fault.
export function csvToRuns(text) {
  const rows = records(text);
  if (rows.length === 0) throw new Error('line 1: the file is empty; the header line is missing');
  const header = rows[0];
  CSV_HEADER.forEach((name, i) => {
    if (header.fields[i] !== name) {
      const found = header.fields[i] === undefined ? 'nothing' : `"${header.fields[i]}"`;
      throw new Error(`line ${header.line}, field ${i + 1}: the header has ${found} where "${name}" belongs`);
    }
  });
  if (header.fields.length > CSV_HEADER.length) {
    throw new Error(`line ${header.line}, field ${CSV_HEADER.length + 1}: the header has more than ${CSV_HEADER.length} fields`);
  }
  return rows.slice(1).map(({ line, fields }) => {
    if (fields.length !== CSV_HEADER.length) {
      throw new Error(`line ${line}: ${fields.length} fields, not ${CSV_HEADER.length}`);
    }
    const value = (i, nullable) => {
      const t = fields[i];
      if (t === '' && nullable) return null;
      if (SPECIAL.has(t)) return SPECIAL.get(t);
      if (NUMBER.test(t)) return Number(t);
      const wanted = nullable ? 'a number, NaN, Inf, -Inf or empty' : 'a number, NaN, Inf or -Inf';
      throw new Error(`line ${line}, field ${i + 1} (${CSV_HEADER[i]}): "${t}" is not ${wanted}`);
    };
    let i = 2;
    const take = (n, nullable) => Array.from({ length: n }, () => value(i++, nullable));
    const table = [take(6, false), take(6, false), take(6, false)];
    const deviations = take(6, false);
    const dimensions = Object.fromEntries(DIMENSIONS.map((d) => [d, value(i++, false)]));
    const proposed = Object.fromEntries(DIMENSIONS.map((d) => [d, value(i++, true)]));
    const predicted = take(6, true);
    const run = { date: fields[0], table, deviations, dimensions, proposed, predicted, note: fields[1] };
    try {
      return checkRun(run, `line ${line}`);
    } catch (e) {
      // Only the date can be wrong here: the numbers were checked above.
      throw new Error(`line ${line}, field 1 (date): "${fields[0]}" is not an ISO 8601 date`);
    }
  });
}
