// The run record, version 2: one run of the program as the record keeps it,
// with its versions, the maker's words about it and whether the learned
// table takes it in. Pure: no page, no storage.
//
//   { id, version, previous: [earlier versions' ids, oldest first],
//     date: when the run was made, changed: when this version was made,
//     bocal, instrument, note,
//     conditions: { reference (Hz) | null, transposition, temperature (°C) | null, reed, player },
//     table: 3 rows of 6, deviations: 6, dimensions: { d0, dL, l },
//     proposed: { d0, dL, l } each number | null, predicted: 6 number | null,
//     flags: { decimalComma, report }, fit: 'auto' | 'in' | 'out',
//     conflictOf: id | null,
//     measurement (only for a run answered with the tuner's six values):
//       { takes: how many takes each note was asked for (1 to 9), blind,
//         instrument: the tuner's instrument,
//         notes: 6 { takes: each take's deviation (cents), mean, spread } } }
//
// A deletion is a tombstone { id, deleted }; an adopted table is
// { id, date, table, replaced }, the two tables as texts the program reads.
//
// The program's values (table, deviations, dimensions, proposed,
// predicted) are 32-bit reals held in doubles. Any number may be NaN,
// Infinity or -0: the report of an unusable run is still a run. The
// tuner's figures are doubles, and always finite.
//
// A fault is thrown as an Error with its words (runs/words.js), so that the
// page says it in its language; `where`, naming the run, is a text or such
// words.

import { DIMENSIONS, NOTES } from '../quantities.js';
import { wordsError } from './words.js';

const ISO_DATE = /^\d{4}-\d{2}-\d{2}(T\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:\d{2})?)?$/;
export { DIMENSIONS };
export const FIT_CHOICES = ['auto', 'in', 'out'];
export const CONDITION_DEFAULTS = Object.freeze({ reference: null, transposition: '', temperature: null, reed: '', player: '' });
const CONDITION_NUMBERS = ['reference', 'temperature'];
const FLAGS = ['decimalComma', 'report'];

export const isIsoDate = (t) => typeof t === 'string' && ISO_DATE.test(t) && !Number.isNaN(Date.parse(t));

export const randomId = () => globalThis.crypto.randomUUID();

// NaN and the infinities by their names (JSON would write null).
const show = (v) => (typeof v === 'number' && !Number.isFinite(v) ? String(v) : JSON.stringify(v) ?? String(v));

// Where a fault is: a field of a run (where, as given), an entry of a list.
const fieldOf = (where, field) => ['recordField', { where, field }];
const itemOf = (at, n) => ['recordItem', { at, n }];
const subOf = (at, field) => ['recordSubfield', { at, field }];
// How the record's own callers name a record: run n (or "run" alone), a
// line of a CSV file, a run, deletion or adopted table of one side of a
// merge (side 'local' or 'incoming', kind 'run', 'deletion' or 'adopted').
export const runAt = (n) => ['recordRun', { n }];
export const lineAt = (line) => ['recordLine', { line }];
export const sideAt = (side, kind, n) => ['recordSide', { side, kind, n }];
export const deletionAt = (n) => ['recordDeletion', { n }];
export const adoptedAt = (n) => ['recordAdopted', { n }];
const RUN = runAt(0);

// A moment given as a Date or an ISO text, as an ISO text.
function isoText(now, where = ['recordMoment']) {
  const t = now instanceof Date ? now.toISOString() : now;
  if (!isIsoDate(t)) throw wordsError('recordNotDate', { at: where, value: show(t) });
  return t;
}

// JSON has no NaN, no infinities and no negative zero (JSON.stringify
// writes NaN and the infinities as null and -0 as 0), so those four are
// written as texts; every other number is written as JSON's shortest text,
// which reads back to the same double.
const SPECIAL = new Map([['NaN', NaN], ['Inf', Infinity], ['-Inf', -Infinity], ['-0', -0]]);

export function encodeNumber(x) {
  if (x === null) return null;
  if (Number.isNaN(x)) return 'NaN';
  if (x === Infinity) return 'Inf';
  if (x === -Infinity) return '-Inf';
  if (Object.is(x, -0)) return '-0';
  return x;
}

export function decodeNumber(v, nullable, where) {
  if (v === null && nullable) return null;
  if (typeof v === 'number') return v;
  if (typeof v === 'string' && SPECIAL.has(v)) return SPECIAL.get(v);
  throw wordsError('recordNotStored', { at: where, value: show(v), nullable });
}

// The check of a record held as numbers (as the store and the page hold it).
const asIs = (x, nullable, where) => {
  if (typeof x === 'number' || (x === null && nullable)) return x;
  throw wordsError('recordNotNumber', { at: where, value: show(x), nullable });
};

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

export function numberList(v, length, nullable, where, decode) {
  if (!Array.isArray(v)) throw wordsError('recordNotList', { at: where });
  if (v.length !== length) throw wordsError('recordCount', { at: where, count: v.length, wanted: length });
  return v.map((x, i) => decode(x, nullable, itemOf(where, i + 1)));
}

export function dimensionSet(v, nullable, where, decode) {
  if (!isObject(v)) throw wordsError('recordNotDimensions', { at: where });
  const out = {};
  for (const k of DIMENSIONS) {
    if (!(k in v)) throw wordsError('recordNoKey', { at: where, key: k });
    out[k] = decode(v[k], nullable, subOf(where, k));
  }
  return out;
}

function text(v, where) {
  if (typeof v !== 'string') throw wordsError('recordNotText', { at: where, value: show(v) });
  return v;
}

function nonEmpty(v, where) {
  if (typeof v !== 'string' || v === '') throw wordsError('recordNotId', { at: where, value: show(v) });
  return v;
}

function date(v, where) {
  if (!isIsoDate(v)) throw wordsError('recordNotDate', { at: where, value: show(v) });
  return v;
}

// The tuner's figures: finite doubles. JSON holds each as it is but
// negative zero, which is stored as "-0" (stored: the record is read from
// its JSON form).
function cents(v, where, stored) {
  const x = stored && v === '-0' ? -0 : v;
  if (typeof x !== 'number' || !Number.isFinite(x)) throw wordsError('recordNotFinite', { at: where, value: show(x) });
  return x;
}

export const TAKES_LIMITS = Object.freeze({ min: 1, max: 9 });
const MEASUREMENT_KEYS = ['takes', 'blind', 'instrument', 'notes'];
const NOTE_KEYS = ['takes', 'mean', 'spread'];

// The tuner's measurement of the six notes, checked: each note taken at
// least as many times as asked for (the maker may have lowered the number
// once a note was taken), its spread never below zero.
function measurement(v, where, stored) {
  if (!isObject(v) || !MEASUREMENT_KEYS.every((k) => k in v)) throw wordsError('recordNotMeasurement', { at: where });
  const { takes } = v;
  if (!Number.isInteger(takes) || takes < TAKES_LIMITS.min || takes > TAKES_LIMITS.max) {
    throw wordsError('recordTakesCount', { at: subOf(where, 'takes'), value: show(takes), ...TAKES_LIMITS });
  }
  if (typeof v.blind !== 'boolean') throw wordsError('recordNotFlag', { at: subOf(where, 'blind'), value: show(v.blind) });
  const instrument = text(v.instrument, subOf(where, 'instrument'));
  const notesAt = subOf(where, 'notes');
  if (!Array.isArray(v.notes)) throw wordsError('recordNotList', { at: notesAt });
  if (v.notes.length !== NOTES.length) throw wordsError('recordCount', { at: notesAt, count: v.notes.length, wanted: NOTES.length });
  const notes = v.notes.map((n, i) => {
    const at = itemOf(notesAt, i + 1);
    if (!isObject(n) || !NOTE_KEYS.every((k) => k in n)) throw wordsError('recordNotNoteTakes', { at, note: NOTES[i] });
    const takesAt = subOf(at, 'takes');
    if (!Array.isArray(n.takes)) throw wordsError('recordNotList', { at: takesAt });
    if (n.takes.length < takes) throw wordsError('recordFewTakes', { at: takesAt, count: n.takes.length, takes });
    const spreadAt = subOf(at, 'spread');
    const spread = cents(n.spread, spreadAt, stored);
    if (spread < 0) throw wordsError('recordNegativeSpread', { at: spreadAt, value: show(spread) });
    return {
      takes: n.takes.map((c, k) => cents(c, itemOf(takesAt, k + 1), stored)),
      mean: cents(n.mean, subOf(at, 'mean'), stored),
      spread,
    };
  });
  return { takes, blind: v.blind, instrument, notes };
}

// Checks one record and returns a fresh copy with its fields in the order
// above (fields of no meaning here are left out; a run with no measurement
// has no such field); `decode` turns each stored number into a number (or
// null where allowed) or throws. `where` names the run in messages.
function readRun(r, where, decode) {
  if (!isObject(r)) throw wordsError('recordNotRun', { where });
  const at = (field) => fieldOf(where, field);
  const id = nonEmpty(r.id, at('id'));
  const version = nonEmpty(r.version, at('version'));
  if (!Array.isArray(r.previous)) throw wordsError('recordPreviousNotList', { at: at('previous') });
  const previous = r.previous.map((p, i) => nonEmpty(p, at(`previous[${i + 1}]`)));
  if (previous.includes(version)) throw wordsError('recordPreviousSelf', { at: at('previous'), version: show(version) });
  const out = {
    id,
    version,
    previous,
    date: date(r.date, at('date')),
    changed: date(r.changed, at('changed')),
    bocal: text(r.bocal, at('bocal')),
    instrument: text(r.instrument, at('instrument')),
    note: text(r.note, at('note')),
  };
  if (!isObject(r.conditions)) throw wordsError('recordNotObject', { at: at('conditions') });
  out.conditions = {};
  for (const k of Object.keys(CONDITION_DEFAULTS)) {
    if (!(k in r.conditions)) throw wordsError('recordNoKey', { at: at('conditions'), key: k });
    out.conditions[k] = CONDITION_NUMBERS.includes(k)
      ? decode(r.conditions[k], true, at(`conditions.${k}`))
      : text(r.conditions[k], at(`conditions.${k}`));
  }
  if (!Array.isArray(r.table) || r.table.length !== 3) throw wordsError('recordNotRows', { at: at('table') });
  out.table = r.table.map((row, i) => numberList(row, 6, false, fieldOf(where, ['recordTableRow', { n: i + 1 }]), decode));
  out.deviations = numberList(r.deviations, 6, false, at('deviations'), decode);
  out.dimensions = dimensionSet(r.dimensions, false, at('dimensions'), decode);
  out.proposed = dimensionSet(r.proposed, true, at('proposed'), decode);
  out.predicted = numberList(r.predicted, 6, true, at('predicted'), decode);
  if (!isObject(r.flags)) throw wordsError('recordNotObject', { at: at('flags') });
  out.flags = {};
  for (const k of FLAGS) {
    if (typeof r.flags[k] !== 'boolean') throw wordsError('recordNotFlag', { at: at(`flags.${k}`), value: show(r.flags[k]) });
    out.flags[k] = r.flags[k];
  }
  if (!FIT_CHOICES.includes(r.fit)) throw wordsError('recordNotFit', { at: at('fit'), value: show(r.fit) });
  out.fit = r.fit;
  if (r.conflictOf !== null && (typeof r.conflictOf !== 'string' || r.conflictOf === '')) {
    throw wordsError('recordNotConflict', { at: at('conflictOf'), value: show(r.conflictOf) });
  }
  out.conflictOf = r.conflictOf;
  if (r.measurement !== undefined) out.measurement = measurement(r.measurement, at('measurement'), decode === decodeNumber);
  return out;
}

// A record checked as the page and the store hold it (numbers, not stored
// texts). Throws an Error naming the field.
export function checkRun(r, where = RUN) {
  return readRun(r, where, asIs);
}

// A record as JSON holds it: the same fields, the four numbers JSON lacks
// as texts.
export function encodeRun(run) {
  const enc = (xs) => xs.map(encodeNumber);
  const dims = (d) => Object.fromEntries(DIMENSIONS.map((k) => [k, encodeNumber(d[k])]));
  const r = checkRun(run);
  return {
    ...r,
    previous: [...r.previous],
    conditions: { ...r.conditions, reference: encodeNumber(r.conditions.reference), temperature: encodeNumber(r.conditions.temperature) },
    table: r.table.map(enc),
    deviations: enc(r.deviations),
    dimensions: dims(r.dimensions),
    proposed: dims(r.proposed),
    predicted: enc(r.predicted),
    ...(r.measurement ? { measurement: encodeMeasurement(r.measurement) } : {}),
  };
}

const encodeMeasurement = (m) => ({
  ...m,
  notes: m.notes.map((n) => ({ takes: n.takes.map(encodeNumber), mean: encodeNumber(n.mean), spread: encodeNumber(n.spread) })),
});

// The record from its JSON form; throws an Error naming the field.
export function decodeRun(v, where = RUN) {
  return readRun(v, where, decodeNumber);
}

export function checkTombstone(t, where = deletionAt(0)) {
  if (!isObject(t)) throw wordsError('recordNotDeletion', { where });
  return { id: nonEmpty(t.id, fieldOf(where, 'id')), deleted: date(t.deleted, fieldOf(where, 'deleted')) };
}

export function checkAdopted(a, where = adoptedAt(0)) {
  if (!isObject(a)) throw wordsError('recordNotAdoptedTable', { where });
  return {
    id: nonEmpty(a.id, fieldOf(where, 'id')),
    date: date(a.date, fieldOf(where, 'date')),
    table: text(a.table, fieldOf(where, 'table')),
    replaced: text(a.replaced, fieldOf(where, 'replaced')),
  };
}

// The fields a maker or the page may give a run; the others (id, version,
// previous, changed) belong to the record.
const OWN_FIELDS = ['id', 'version', 'previous', 'changed'];
const GIVEN_FIELDS = ['date', 'bocal', 'instrument', 'note', 'conditions', 'table', 'deviations', 'dimensions', 'proposed', 'predicted', 'flags', 'fit', 'conflictOf', 'measurement'];

// A new run from what the page read of it: table, deviations, dimensions,
// proposed and predicted must be given; the rest has defaults (a fresh id
// and version, made now, no bocal or instrument named, no note, no
// conditions, no flag, fit 'auto', no measurement). `conditions` and
// `flags` may be given in part. options: { newId, now } (a Date or an ISO
// text).
export function newRun(fields, { newId = randomId, now = new Date() } = {}) {
  if (!isObject(fields)) throw wordsError('recordNewNotObject');
  for (const k of Object.keys(fields)) {
    if (OWN_FIELDS.includes(k)) throw wordsError('recordNewOwn', { field: k });
    if (!GIVEN_FIELDS.includes(k)) throw wordsError('recordNoField', { field: show(k) });
  }
  const at = isoText(now);
  const date = fields.date ?? at;
  return checkRun({
    id: newId(),
    version: newId(),
    previous: [],
    date,
    changed: at,
    bocal: '',
    instrument: '',
    note: '',
    ...fields,
    conditions: { ...CONDITION_DEFAULTS, ...fields.conditions },
    flags: { decimalComma: false, report: false, ...fields.flags },
    fit: fields.fit ?? 'auto',
    conflictOf: fields.conflictOf ?? null,
  }, ['recordNewRun']);
}

// A new version of a run: `changes` replace its fields (`conditions` and
// `flags` may be given in part); the record's own fields cannot be given.
// The old version goes at the end of `previous`. now: a Date or an ISO text.
export function editRun(run, changes, now = new Date(), newId = randomId) {
  const old = checkRun(run);
  if (!isObject(changes)) throw wordsError('recordChangesNotObject');
  for (const k of Object.keys(changes)) {
    if (OWN_FIELDS.includes(k)) throw wordsError('recordUnchangeable', { field: k });
    if (!GIVEN_FIELDS.includes(k)) throw wordsError('recordNoField', { field: show(k) });
  }
  return checkRun({
    ...old,
    ...changes,
    conditions: { ...old.conditions, ...changes.conditions },
    flags: { ...old.flags, ...changes.flags },
    version: newId(),
    previous: [...old.previous, old.version],
    changed: isoText(now),
  }, ['recordChangedRun']);
}

// A version-1 record (the page's earlier history) as version 2: nothing of
// it lost, nothing added but defaults. A version-1 run kept no word of a
// decimal comma, so that flag is false; its report gave no usable proposal
// when a proposed dimension or a predicted deviation is not a finite
// number (the page kept null for a field it could not read), and the
// report flag says so, as the page sets it for a new run. The version is
// made now (changed). options: { newId, now } (anything else, such as an index from Array.map, is taken
// as no options).
export function fromVersion1(v1, options) {
  const { newId = randomId, now = new Date() } = isObject(options) ? options : {};
  if (!isObject(v1)) throw wordsError('recordNotVersion1');
  const printed = [...DIMENSIONS.map((k) => v1.proposed?.[k]), ...(Array.isArray(v1.predicted) ? v1.predicted : [])];
  const unusable = printed.some((v) => !Number.isFinite(v));
  const at = isoText(now);
  return checkRun({
    id: newId(),
    version: newId(),
    previous: [],
    date: v1.date,
    changed: at,
    bocal: '',
    instrument: '',
    note: v1.note,
    conditions: { ...CONDITION_DEFAULTS },
    table: v1.table,
    deviations: v1.deviations,
    dimensions: v1.dimensions,
    proposed: v1.proposed,
    predicted: v1.predicted,
    flags: { decimalComma: false, report: unusable },
    fit: 'auto',
    conflictOf: null,
  }, ['recordVersion1Run']);
}

// Whether the learned table takes the run in: the maker's choice, else
// every run not flagged.
export function inFit(run) {
  if (run.fit === 'in') return true;
  if (run.fit === 'out') return false;
  return !run.flags.decimalComma && !run.flags.report;
}

// The shortest decimal text that reads back (as Math.fround(Number(text)))
// to the same 32-bit real as x, in JavaScript's number format (6.3 for
// Math.fround(6.3), 1e-45 for the smallest subnormal, 3.4028235e+38 for
// the largest); x is first rounded to 32 bits. NaN, the infinities and
// negative zero are NaN, Inf, -Inf and -0, as the stored texts write them.
export function float32Text(x) {
  const f = Math.fround(x);
  if (Number.isNaN(f)) return 'NaN';
  if (f === Infinity) return 'Inf';
  if (f === -Infinity) return '-Inf';
  if (Object.is(f, -0)) return '-0';
  if (f === 0) return '0';
  for (let p = 1; p <= 9; p++) {
    // The decimal of p digits nearest to f is the first to try; next to a
    // power of two the interval that reads back to f is narrower below
    // than above, so the neighbour one unit above may read back where the
    // nearest does not (and one below, for a negative f).
    const [m, e] = f.toExponential(p - 1).split('e');
    const digits = BigInt(m.replace('.', ''));
    const exponent = Number(e) - (p - 1);
    let best = null;
    for (const d of [digits, digits - 1n, digits + 1n]) {
      const t = `${d}e${exponent}`;
      const v = Number(t);
      if (Math.fround(v) !== f) continue;
      if (best === null || Math.abs(v - f) < Math.abs(best - f)) best = v;
    }
    if (best !== null) return String(best);
  }
  return String(f);
}

// A number's text as its significant digits and the power of ten of the
// last one ("6.30" and "63e-1" both { digits: '63', exponent: -1 }), so
// that two texts can be compared as the decimals they write; null when the
// text is not a decimal number.
export function decimalValue(t) {
  const m = /^([+-]?)(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d+))?$/.exec(t);
  if (!m || (m[2] === '' && (m[3] ?? '') === '')) return null;
  const fraction = m[3] ?? '';
  let digits = (m[2] + fraction).replace(/^0+/, '');
  let exponent = Number(m[4] ?? 0) - fraction.length;
  if (digits === '') return { sign: '', digits: '0', exponent: 0 };
  const trailing = digits.length - digits.replace(/0+$/, '').length;
  digits = digits.slice(0, digits.length - trailing);
  exponent += trailing;
  return { sign: m[1] === '-' ? '-' : '', digits, exponent };
}

const sameDecimal = (a, b) => a !== null && b !== null && a.sign === b.sign && a.digits === b.digits && a.exponent === b.exponent;

// Whether a decimal text writes the same decimal as float32Text does for
// the 32-bit real it reads as: such a text is taken for that real.
export function isFloat32Text(t) {
  const v = decimalValue(t);
  if (v === null) return false;
  const x = Number(t);
  if (!Number.isFinite(x) || x === 0) return false;
  return sameDecimal(v, decimalValue(float32Text(x)));
}

// A finite number's text that reads back to it bit for bit when a 32-bit
// real's shortest text is taken for that real (isFloat32Text): the shortest
// text of a 32-bit real for one, and for another double a text that
// reads back to it and is not such a shortest text (when JavaScript's own
// shortest text is one, digits far below the double's precision are added).
export function numberText(x) {
  if (Object.is(x, -0)) return '-0';
  if (x === 0) return '0';
  if (Math.fround(x) === x) return float32Text(x);
  const plain = String(x);
  if (!isFloat32Text(plain)) return plain;
  for (let k = 16; k <= 20; k++) {
    const [m, e] = x.toExponential(k).split('e');
    const t = `${m}1e${e}`;
    if (Number(t) === x && !isFloat32Text(t)) return t;
  }
  throw new Error(`no text found for ${plain}`);
}

// A number's text read back: a 32-bit real's shortest text as that real,
// any other text as the double it writes.
export function readNumberText(t) {
  const x = Number(t);
  return isFloat32Text(t) ? Math.fround(x) : x;
}
