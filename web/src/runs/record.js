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
//     conflictOf: id | null }
//
// A deletion is a tombstone { id, deleted }; an adopted table is
// { id, date, table, replaced }, the two tables as texts the program reads.
//
// The program's values (table, deviations, dimensions, proposed,
// predicted) are 32-bit reals held in doubles. Any number may be NaN,
// Infinity or -0: the report of an unusable run is still a run.

import { DIMENSIONS } from '../quantities.js';

const ISO_DATE = /^\d{4}-\d{2}-\d{2}(T\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:\d{2})?)?$/;
export { DIMENSIONS };
export const FIT_CHOICES = ['auto', 'in', 'out'];
export const CONDITION_DEFAULTS = Object.freeze({ reference: null, transposition: '', temperature: null, reed: '', player: '' });
const CONDITION_NUMBERS = ['reference', 'temperature'];
const FLAGS = ['decimalComma', 'report'];

export const isIsoDate = (t) => typeof t === 'string' && ISO_DATE.test(t) && !Number.isNaN(Date.parse(t));

export const randomId = () => globalThis.crypto.randomUUID();

const show = (v) => JSON.stringify(v) ?? String(v);

// A moment given as a Date or an ISO text, as an ISO text.
function isoText(now, where) {
  const t = now instanceof Date ? now.toISOString() : now;
  if (!isIsoDate(t)) throw new Error(`${where} ${show(t)} is not an ISO 8601 date`);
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
  const allowed = nullable ? 'a number, null, "NaN", "Inf", "-Inf" or "-0"' : 'a number, "NaN", "Inf", "-Inf" or "-0"';
  throw new Error(`${where} is ${show(v)}, not ${allowed}`);
}

// The check of a record held as numbers (as the store and the page hold it).
const asIs = (x, nullable, where) => {
  if (typeof x === 'number' || (x === null && nullable)) return x;
  throw new Error(`${where} is ${show(x)}, not a number${nullable ? ' or null' : ''}`);
};

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

export function numberList(v, length, nullable, where, decode) {
  if (!Array.isArray(v)) throw new Error(`${where} is not a list`);
  if (v.length !== length) throw new Error(`${where} has ${v.length} values, not ${length}`);
  return v.map((x, i) => decode(x, nullable, `${where}[${i + 1}]`));
}

export function dimensionSet(v, nullable, where, decode) {
  if (!isObject(v)) throw new Error(`${where} is not an object with d0, dL and l`);
  const out = {};
  for (const k of DIMENSIONS) {
    if (!(k in v)) throw new Error(`${where} has no ${k}`);
    out[k] = decode(v[k], nullable, `${where}.${k}`);
  }
  return out;
}

function text(v, where) {
  if (typeof v !== 'string') throw new Error(`${where} is ${show(v)}, not a text`);
  return v;
}

function nonEmpty(v, where) {
  if (typeof v !== 'string' || v === '') throw new Error(`${where} is ${show(v)}, not an id`);
  return v;
}

function date(v, where) {
  if (!isIsoDate(v)) throw new Error(`${where} ${show(v)} is not an ISO 8601 date`);
  return v;
}

// Checks one record and returns a fresh copy with its fields in the order
// above (fields of no meaning here are left out); `decode` turns each
// stored number into a number (or null where allowed) or throws. `where`
// names the run in messages.
function readRun(r, where, decode) {
  if (!isObject(r)) throw new Error(`${where} is not a run record`);
  const id = nonEmpty(r.id, `${where}: id`);
  const version = nonEmpty(r.version, `${where}: version`);
  if (!Array.isArray(r.previous)) throw new Error(`${where}: previous is not a list of version ids`);
  const previous = r.previous.map((p, i) => nonEmpty(p, `${where}: previous[${i + 1}]`));
  if (previous.includes(version)) throw new Error(`${where}: previous holds the version ${show(version)} itself`);
  const out = {
    id,
    version,
    previous,
    date: date(r.date, `${where}: date`),
    changed: date(r.changed, `${where}: changed`),
    bocal: text(r.bocal, `${where}: bocal`),
    instrument: text(r.instrument, `${where}: instrument`),
    note: text(r.note, `${where}: note`),
  };
  if (!isObject(r.conditions)) throw new Error(`${where}: conditions is not an object`);
  out.conditions = {};
  for (const k of Object.keys(CONDITION_DEFAULTS)) {
    if (!(k in r.conditions)) throw new Error(`${where}: conditions has no ${k}`);
    out.conditions[k] = CONDITION_NUMBERS.includes(k)
      ? decode(r.conditions[k], true, `${where}: conditions.${k}`)
      : text(r.conditions[k], `${where}: conditions.${k}`);
  }
  if (!Array.isArray(r.table) || r.table.length !== 3) throw new Error(`${where}: table does not have three rows`);
  out.table = r.table.map((row, i) => numberList(row, 6, false, `${where}: table row ${i + 1}`, decode));
  out.deviations = numberList(r.deviations, 6, false, `${where}: deviations`, decode);
  out.dimensions = dimensionSet(r.dimensions, false, `${where}: dimensions`, decode);
  out.proposed = dimensionSet(r.proposed, true, `${where}: proposed`, decode);
  out.predicted = numberList(r.predicted, 6, true, `${where}: predicted`, decode);
  if (!isObject(r.flags)) throw new Error(`${where}: flags is not an object`);
  out.flags = {};
  for (const k of FLAGS) {
    if (typeof r.flags[k] !== 'boolean') throw new Error(`${where}: flags.${k} is ${show(r.flags[k])}, not true or false`);
    out.flags[k] = r.flags[k];
  }
  if (!FIT_CHOICES.includes(r.fit)) throw new Error(`${where}: fit is ${show(r.fit)}, not "auto", "in" or "out"`);
  out.fit = r.fit;
  if (r.conflictOf !== null && (typeof r.conflictOf !== 'string' || r.conflictOf === '')) {
    throw new Error(`${where}: conflictOf is ${show(r.conflictOf)}, not an id or null`);
  }
  out.conflictOf = r.conflictOf;
  return out;
}

// A record checked as the page and the store hold it (numbers, not stored
// texts). Throws an Error naming the field.
export function checkRun(r, where = 'run') {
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
  };
}

// The record from its JSON form; throws an Error naming the field.
export function decodeRun(v, where = 'run') {
  return readRun(v, where, decodeNumber);
}

export function checkTombstone(t, where = 'deletion') {
  if (!isObject(t)) throw new Error(`${where} is not a deletion record`);
  return { id: nonEmpty(t.id, `${where}: id`), deleted: date(t.deleted, `${where}: deleted`) };
}

export function checkAdopted(a, where = 'adopted table') {
  if (!isObject(a)) throw new Error(`${where} is not an adopted table record`);
  return {
    id: nonEmpty(a.id, `${where}: id`),
    date: date(a.date, `${where}: date`),
    table: text(a.table, `${where}: table`),
    replaced: text(a.replaced, `${where}: replaced`),
  };
}

// The fields a maker or the page may give a run; the others (id, version,
// previous, changed) belong to the record.
const OWN_FIELDS = ['id', 'version', 'previous', 'changed'];
const GIVEN_FIELDS = ['date', 'bocal', 'instrument', 'note', 'conditions', 'table', 'deviations', 'dimensions', 'proposed', 'predicted', 'flags', 'fit', 'conflictOf'];

// A new run from what the page read of it: table, deviations, dimensions,
// proposed and predicted must be given; the rest has defaults (a fresh id
// and version, made now, no bocal or instrument named, no note, no
// conditions, no flag, fit 'auto'). `conditions` and `flags` may be given
// in part. options: { newId, now } (a Date or an ISO text).
export function newRun(fields, { newId = randomId, now = new Date() } = {}) {
  if (!isObject(fields)) throw new Error('a new run is made from an object of its fields');
  for (const k of Object.keys(fields)) {
    if (OWN_FIELDS.includes(k)) throw new Error(`a new run's ${k} is the record's to set`);
    if (!GIVEN_FIELDS.includes(k)) throw new Error(`a run has no field ${show(k)}`);
  }
  const at = isoText(now, 'the moment');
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
  }, 'the new run');
}

// A new version of a run: `changes` replace its fields (`conditions` and
// `flags` may be given in part); the record's own fields cannot be given.
// The old version goes at the end of `previous`. now: a Date or an ISO text.
export function editRun(run, changes, now = new Date(), newId = randomId) {
  const old = checkRun(run);
  if (!isObject(changes)) throw new Error('the changes to a run are an object of its fields');
  for (const k of Object.keys(changes)) {
    if (OWN_FIELDS.includes(k)) throw new Error(`a run's ${k} cannot be changed`);
    if (!GIVEN_FIELDS.includes(k)) throw new Error(`a run has no field ${show(k)}`);
  }
  return checkRun({
    ...old,
    ...changes,
    conditions: { ...old.conditions, ...changes.conditions },
    flags: { ...old.flags, ...changes.flags },
    version: newId(),
    previous: [...old.previous, old.version],
    changed: isoText(now, 'the moment'),
  }, 'the changed run');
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
  if (!isObject(v1)) throw new Error('a version-1 run is not a run record');
  const printed = [...DIMENSIONS.map((k) => v1.proposed?.[k]), ...(Array.isArray(v1.predicted) ? v1.predicted : [])];
  const unusable = printed.some((v) => !Number.isFinite(v));
  const at = isoText(now, 'the moment');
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
  }, 'the version-1 run');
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
