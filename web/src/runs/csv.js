// The runs as CSV, for a spreadsheet and back, in either of its two
// conventions: 'en', fields separated by commas and numbers with a decimal
// point (the page's earlier files are these); 'fr', fields separated by
// semicolons, numbers with a decimal comma, and a UTF-8 byte-order mark
// that tells a spreadsheet the text is UTF-8. One header line, then one
// line per run; lines end with CR LF, and CR LF or LF is read.
//
// Text fields are quoted as RFC 4180 says (a field holding the separator,
// a double quote or a line break is put in double quotes, a double quote
// in it doubled). A text that starts with =, +, -, @, a tab or a CR would
// be taken by a spreadsheet for a formula: it is written after an
// apostrophe, which reading takes away again (a text that already starts
// with apostrophes before one of those gets one more, so that it too reads
// back as it was).
//
// The program's values are written as the shortest text of their 32-bit
// real (6.3, not 6.300000190734863), and such a text reads back as that
// real, so that a file read back gives the same bits; a value that is not
// a 32-bit real is written so that it reads back as the double it is (see
// record.js's numberText). The tuner's A and the temperature are doubles,
// written in JavaScript's shortest text. NaN and the infinities are
// written NaN, Inf and -Inf, negative zero -0, and a value the report did
// not print as a number (null) as an empty field.
//
// A file holding a run measured with the tuner has the tuner's columns
// too (CSV_TAKES): how many takes each note was asked for, blind
// measuring, the tuner's instrument, and each note's takes, mean and
// spread, in cents, as doubles; a note's takes are one text field, the
// numbers separated by spaces. A run typed by hand leaves them empty, and
// a file of such runs only is written without them, as before.
import { NOTES } from '../quantities.js';
import {
  DIMENSIONS, FIT_CHOICES, checkRun, fromVersion1, isIsoDate, lineAt, numberText, randomId, readNumberText, runAt,
} from './record.js';
import { wordsError } from './words.js';

const ROWS = ['sd0', 'sdL', 'sl'];

// The columns of the page's earlier files, in their order.
export const CSV_HEADER_V1 = [
  'date',
  'note',
  ...ROWS.flatMap((r) => NOTES.map((n) => `${r}_${n}`)),
  ...NOTES.map((n) => `dev_${n}`),
  ...DIMENSIONS,
  ...DIMENSIONS.map((d) => `${d}_opt`),
  ...NOTES.map((n) => `pred_${n}`),
];

// Those, then the record's own.
export const CSV_HEADER = [
  ...CSV_HEADER_V1,
  'id',
  'bocal',
  'instrument',
  'reference',
  'transposition',
  'temperature',
  'reed',
  'player',
  'flag_decimal_comma',
  'flag_report',
  'fit',
];

// The tuner's columns, after those.
export const CSV_TAKES = [
  'tuner_takes',
  'tuner_blind',
  'tuner_instrument',
  ...NOTES.map((n) => `takes_${n}`),
  ...NOTES.map((n) => `mean_${n}`),
  ...NOTES.map((n) => `spread_${n}`),
];
const WITH_TAKES = [...CSV_HEADER, ...CSV_TAKES];

export const CONVENTIONS = Object.freeze({
  en: Object.freeze({ separator: ',', decimal: '.', mark: '' }),
  fr: Object.freeze({ separator: ';', decimal: ',', mark: '\uFEFF' }),
});

const FORMULA = /^'*[=+\-@\t\r]/;
const NEUTRALISED = /^'+[=+\-@\t\r]/;

function convention(name) {
  if (!Object.hasOwn(CONVENTIONS, name)) throw new Error(`the CSV convention is ${JSON.stringify(name)}, not "en" or "fr"`);
  return CONVENTIONS[name];
}

function textField(text, { separator }) {
  const t = FORMULA.test(text) ? `'${text}` : text;
  return t.includes(separator) || /["\r\n]/.test(t) ? `"${t.replace(/"/g, '""')}"` : t;
}

function special(x) {
  if (x === null) return '';
  if (Number.isNaN(x)) return 'NaN';
  if (x === Infinity) return 'Inf';
  if (x === -Infinity) return '-Inf';
  return null;
}

// A value of the program (a 32-bit real, as its shortest text).
const programNumber = (x, { decimal }) => special(x) ?? numberText(x).replace('.', decimal);
// A double of the page (the report's printed numbers, the tuner's A, the
// temperature).
const pageNumber = (x, { decimal }) => special(x) ?? (Object.is(x, -0) ? '-0' : String(x)).replace('.', decimal);

// The CSV text of the runs (record.js's records), in convention 'en' or
// 'fr'. The 'fr' text begins with the byte-order mark, U+FEFF, which
// UTF-8 writes EF BB BF.
export function runsToCsv(runs, conventionName = 'en') {
  const c = convention(conventionName);
  if (!Array.isArray(runs)) throw new Error('the runs are not a list');
  const checked = runs.map((r, i) => checkRun(r, runAt(i + 1)));
  const takes = checked.some((r) => r.measurement);
  const lines = [(takes ? WITH_TAKES : CSV_HEADER).join(c.separator)];
  checked.forEach((run) => {
    const t = (s) => textField(s, c);
    const p = (x) => programNumber(x, c);
    const d = (x) => pageNumber(x, c);
    const fields = [
      t(run.date),
      t(run.note),
      ...run.table.flat().map(p),
      ...run.deviations.map(p),
      ...DIMENSIONS.map((k) => p(run.dimensions[k])),
      ...DIMENSIONS.map((k) => d(run.proposed[k])),
      ...run.predicted.map(d),
      t(run.id),
      t(run.bocal),
      t(run.instrument),
      d(run.conditions.reference),
      t(run.conditions.transposition),
      d(run.conditions.temperature),
      t(run.conditions.reed),
      t(run.conditions.player),
      run.flags.decimalComma ? '1' : '0',
      run.flags.report ? '1' : '0',
      t(run.fit),
    ];
    if (takes) fields.push(...measurementFields(run.measurement, c));
    lines.push(fields.join(c.separator));
  });
  return c.mark + lines.map((l) => `${l}\r\n`).join('');
}

// The tuner's columns of a run: empty when it has no measurement.
function measurementFields(m, c) {
  if (!m) return CSV_TAKES.map(() => '');
  const d = (x) => pageNumber(x, c);
  return [
    String(m.takes),
    m.blind ? '1' : '0',
    textField(m.instrument, c),
    ...m.notes.map((n) => textField(n.takes.map(d).join(' '), c)),
    ...m.notes.map((n) => d(n.mean)),
    ...m.notes.map((n) => d(n.spread)),
  ];
}

// The records of a CSV text: each a list of field texts with the number of
// the line it starts on (a quoted field may hold line breaks). Empty lines
// are passed over.
function records(text, separator) {
  const out = [];
  let at = 0;
  let line = 1;
  const ends = (k) => k >= text.length || text[k] === separator || text[k] === '\n' || (text[k] === '\r' && text[k + 1] === '\n');
  while (at < text.length) {
    const start = line;
    const fields = [];
    for (;;) {
      let field = '';
      if (text[at] === '"') {
        at++;
        for (;;) {
          if (at >= text.length) throw wordsError('csvOpenQuote', { line: start, field: fields.length + 1 });
          const ch = text[at];
          if (ch === '"') {
            if (text[at + 1] === '"') {
              field += '"';
              at += 2;
              continue;
            }
            at++;
            break;
          }
          if (ch === '\n') line++;
          field += ch;
          at++;
        }
        if (!ends(at)) throw wordsError('csvAfterQuote', { line, field: fields.length + 1 });
      } else {
        while (!ends(at)) {
          if (text[at] === '"') throw wordsError('csvInnerQuote', { line, field: fields.length + 1 });
          field += text[at];
          at++;
        }
      }
      fields.push(field);
      if (text[at] === separator) {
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
const TRUE = new Set(['1', 'true', 'vrai']);
const FALSE = new Set(['0', 'false', 'faux']);

// The separator of a file: the header's. A file with the byte-order mark
// and nothing to tell is taken for the 'fr' convention, any other for 'en'.
function separatorOf(text, marked) {
  const end = text.search(/\r?\n/);
  const first = end < 0 ? text : text.slice(0, end);
  if (first.includes(';') && !first.includes(',')) return ';';
  if (first.includes(',')) return ',';
  return marked ? ';' : ',';
}

// The runs of a CSV text in either convention, or of a file the page wrote
// before the record's own columns (its runs get fresh ids, no bocal,
// instrument or conditions, as record.js's fromVersion1 makes them), as
// record.js's records; each run read is a new version (fresh version id,
// changed now). options: { newId, now } (now: a Date or an ISO text).
// Throws an Error naming the line and the field at fault.
export function csvToRuns(text, { newId = randomId, now = new Date() } = {}) {
  if (typeof text !== 'string') throw new Error('the CSV file is not a text');
  const at = now instanceof Date ? now.toISOString() : now;
  const marked = text.startsWith('\uFEFF');
  const body = marked ? text.slice(1) : text;
  const separator = separatorOf(body, marked);
  const rows = records(body, separator);
  if (rows.length === 0) throw wordsError('csvEmpty');
  const names = headerNames(rows[0]);
  const read = { names, comma: separator === ';', ids: new Map(), newId, at };
  return rows.slice(1).map((row) => readRow(row, read));
}

// The columns the header names: the record's own with the tuner's, the
// record's own alone, or those of a file written before them.
function headerNames(header) {
  let names = WITH_TAKES;
  for (let i = 0; i < WITH_TAKES.length; i++) {
    if (header.fields[i] === WITH_TAKES[i]) continue;
    if (i === CSV_HEADER_V1.length && header.fields.length === i) {
      names = CSV_HEADER_V1;
      break;
    }
    // A file without the tuner's columns; any other column after the
    // record's own is one too many.
    if (i === CSV_HEADER.length) {
      names = CSV_HEADER;
      break;
    }
    const found = header.fields[i] === undefined ? ['csvNothing'] : ['csvQuoted', { text: header.fields[i] }];
    throw wordsError('csvHeaderField', { line: header.line, field: i + 1, found, name: WITH_TAKES[i] });
  }
  if (header.fields.length > names.length) {
    throw wordsError('csvHeaderLong', { line: header.line, field: names.length + 1, count: names.length });
  }
  return names;
}

// The fields of one line read in order, each as what its column holds;
// each error names the line, the field and its column. comma: the decimal
// comma's convention.
function fieldReader({ line, fields }, names, comma) {
  let i = 0;
  // what: the words of what the field should be.
  const fault = (k, what) => wordsError('csvNot', { line, field: k + 1, column: names[k], text: fields[k], what });
  const number = (nullable, read) => {
    const k = i++;
    const t = fields[k];
    if (t === '' && nullable) return null;
    if (SPECIAL.has(t)) return SPECIAL.get(t);
    const point = comma ? t.replace(',', '.') : t;
    if (NUMBER.test(point)) return read(point);
    throw fault(k, ['csvNumber', { comma, nullable }]);
  };
  const value = (nullable) => number(nullable, readNumberText);
  return {
    fault,
    at: () => i,
    value,
    double: () => number(true, Number),
    finite: () => number(false, Number),
    text: () => {
      const t = fields[i++];
      return NEUTRALISED.test(t) ? t.slice(1) : t;
    },
    take: (n, nullable) => Array.from({ length: n }, () => value(nullable)),
    // A note's takes: numbers separated by spaces, in a text field.
    takes: () => {
      const k = i;
      const t = NEUTRALISED.test(fields[k]) ? fields[k].slice(1) : fields[k];
      i++;
      const parts = t.trim() === '' ? [] : t.trim().split(/\s+/).map((x) => (comma ? x.replace(',', '.') : x));
      if (parts.length === 0 || !parts.every((x) => NUMBER.test(x))) throw fault(k, ['csvTakes', { comma }]);
      return parts.map(Number);
    },
    flag: () => {
      const k = i++;
      const t = fields[k].trim().toLowerCase();
      if (TRUE.has(t)) return true;
      if (FALSE.has(t)) return false;
      throw fault(k, ['csvFlag']);
    },
  };
}

// One run of the file. read: { names, comma, ids (id -> line, of the
// lines read so far), newId, at }.
function readRow(row, { names, comma, ids, newId, at }) {
  const { line, fields } = row;
  if (fields.length !== names.length) throw wordsError('csvFieldCount', { line, count: fields.length, wanted: names.length });
  const f = fieldReader(row, names, comma);
  const date = f.text();
  if (!isIsoDate(date)) throw f.fault(0, ['csvIsoDate']);
  const note = f.text();
  const table = [f.take(6, false), f.take(6, false), f.take(6, false)];
  const deviations = f.take(6, false);
  const dimensions = Object.fromEntries(DIMENSIONS.map((d) => [d, f.value(false)]));
  // The proposal and the predictions are the report's printed numbers
  // (116.181), read by the page as doubles: written and read as such.
  const proposed = Object.fromEntries(DIMENSIONS.map((d) => [d, f.double()]));
  const predicted = Array.from({ length: 6 }, f.double);
  const measured = { date, table, deviations, dimensions, proposed, predicted, note };
  if (names === CSV_HEADER_V1) return fromVersion1(measured, { newId, now: at });

  const idAt = f.at();
  let id = f.text();
  if (id === '') id = newId();
  else if (ids.has(id)) throw wordsError('csvSameId', { line, field: idAt + 1, id, other: ids.get(id) });
  ids.set(id, line);
  const [bocal, instrument, reference, transposition, temperature, reed, player] = [f.text(), f.text(), f.double(), f.text(), f.double(), f.text(), f.text()];
  const decimalComma = f.flag();
  const report = f.flag();
  const fitAt = f.at();
  const fit = f.text();
  if (!FIT_CHOICES.includes(fit)) throw f.fault(fitAt, ['csvFit']);
  const measurement = names === WITH_TAKES ? readMeasurement(f, fields) : null;
  return checkRun({
    id,
    version: newId(),
    previous: [],
    date,
    changed: at,
    bocal,
    instrument,
    note,
    conditions: { reference, transposition, temperature, reed, player },
    ...measured,
    flags: { decimalComma, report },
    fit,
    conflictOf: null,
    ...(measurement ? { measurement } : {}),
  }, lineAt(line));
}

// The tuner's columns of a line (f at the first of them): none when all
// are empty, else each must hold its value.
function readMeasurement(f, fields) {
  if (fields.slice(f.at()).every((t) => t === '')) return null;
  const takes = f.finite();
  const blind = f.flag();
  const instrument = f.text();
  const lists = NOTES.map(() => f.takes());
  const means = NOTES.map(() => f.finite());
  const spreads = NOTES.map(() => f.finite());
  return { takes, blind, instrument, notes: NOTES.map((_, j) => ({ takes: lists[j], mean: means[j], spread: spreads[j] })) };
}
