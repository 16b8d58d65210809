// The run history as the first version of the page kept it: one JSON text
// under localStorage's STORAGE_KEY holding every run. Read once, when the
// record (store.js) first opens, and moved into it.
//
// A run record:
//   { date: ISO 8601 text,
//     table: three rows of six sensitivities (cents per mm; small-end
//       diameter, large-end diameter, length; notes re1 .. la2),
//     deviations: six measured deviations (cents),
//     dimensions: { d0, dL, l } the present bocal (mm),
//     proposed: { d0, dL, l } the optimal dimensions the report printed,
//     predicted: six predicted deviations the report printed,
//     note: free text }
// proposed and predicted hold null where the report printed no number
// (a field of asterisks, or a text such as "NaN" the page could not read).
// Any number may be NaN, Infinity or -0: a report of an unusable run is
// still a run, and the stored text keeps those values as they were.

import {
  decodeNumber, dimensionSet, encodeNumber, fromVersion1, numberList,
} from './record.js';
import { DIMENSIONS } from '../quantities.js';

export const HISTORY_VERSION = 1;
export const STORAGE_KEY = 'bocal.history';

const ISO_DATE = /^\d{4}-\d{2}-\d{2}(T\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:\d{2})?)?$/;
// Checks one record and returns a fresh copy with its fields in a fixed
// order; `decode` turns each stored value into a number (or null where
// allowed) or throws. `where` names the run in messages.
function readRun(r, where, decode) {
  if (r === null || typeof r !== 'object' || Array.isArray(r)) throw new Error(`${where} is not a run record`);
  if (typeof r.date !== 'string' || !ISO_DATE.test(r.date) || Number.isNaN(Date.parse(r.date))) {
    throw new Error(`${where}: date ${JSON.stringify(r.date)} is not an ISO 8601 date`);
  }
  if (!Array.isArray(r.table) || r.table.length !== 3) throw new Error(`${where}: table does not have three rows`);
  const table = r.table.map((row, i) => numberList(row, 6, false, `${where}: table row ${i + 1}`, decode));
  const deviations = numberList(r.deviations, 6, false, `${where}: deviations`, decode);
  const dimensions = dimensionSet(r.dimensions, false, `${where}: dimensions`, decode);
  const proposed = dimensionSet(r.proposed, true, `${where}: proposed`, decode);
  const predicted = numberList(r.predicted, 6, true, `${where}: predicted`, decode);
  if (typeof r.note !== 'string') throw new Error(`${where}: note is not a text`);
  return { date: r.date, table, deviations, dimensions, proposed, predicted, note: r.note };
}

const asIs = (x, nullable, where) => {
  if (typeof x === 'number' || (x === null && nullable)) return x;
  throw new Error(`${where} is ${JSON.stringify(x) ?? String(x)}, not a number${nullable ? ' or null' : ''}`);
};

// A record checked as the page made it (numbers, not stored texts): the
// same rules as the stored format. Throws an Error naming the field.
export function checkRun(run, where = 'run') {
  return readRun(run, where, asIs);
}

function encodeRun(run) {
  const enc = (xs) => xs.map(encodeNumber);
  const dims = (d) => Object.fromEntries(DIMENSIONS.map((k) => [k, encodeNumber(d[k])]));
  return {
    date: run.date,
    table: run.table.map(enc),
    deviations: enc(run.deviations),
    dimensions: dims(run.dimensions),
    proposed: dims(run.proposed),
    predicted: enc(run.predicted),
    note: run.note,
  };
}

export function serializeHistory(runs) {
  if (!Array.isArray(runs)) throw new Error('the run history is not a list of runs');
  const checked = runs.map((r, i) => checkRun(r, `run ${i + 1}`));
  return JSON.stringify({ version: HISTORY_VERSION, runs: checked.map(encodeRun) });
}

export function parseHistory(text) {
  let data;
  try {
    data = JSON.parse(text);
  } catch (e) {
    throw new Error(`the run history is not JSON text (${e.message})`);
  }
  if (data === null || typeof data !== 'object' || Array.isArray(data)) throw new Error('the run history is not an object with a version and runs');
  if (!('version' in data)) throw new Error('the run history has no version');
  if (data.version !== HISTORY_VERSION) {
    throw new Error(`the run history has version ${JSON.stringify(data.version)}; this page reads version ${HISTORY_VERSION} only`);
  }
  if (!Array.isArray(data.runs)) throw new Error('the run history has no list of runs');
  return data.runs.map((r, i) => readRun(r, `run ${i + 1}`, decodeNumber));
}

// The runs an earlier version of the page kept under STORAGE_KEY, as
// version-2 records (record.js), for the record to take in once; none when
// nothing is stored there. `storage` gives localStorage (reading it throws
// where the browser refuses it, which then counts as nothing stored).
// Throws when the stored text cannot be read, so that it is left as it is.
export function readVersion1(storage) {
  let text;
  try {
    text = storage().getItem(STORAGE_KEY);
  } catch {
    return [];
  }
  if (text === null || text === undefined) return [];
  return parseHistory(text).map(fromVersion1);
}
