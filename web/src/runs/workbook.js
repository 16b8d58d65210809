// The workbook: the file the maker holds with every run of the record, the
// deletions, the tables adopted, the table in use and the tuner's
// settings; and the merge of a workbook opened (or of runs imported) into
// the record. Pure: the store does what a merge returns.
//
//   { format: "bocal-workbook", version: 1, saved: ISO text,
//     runs: [run records (record.js), numbers as record.js encodes them],
//     deleted: [{ id, deleted }], adopted: [{ id, date, table, replaced }],
//     table: the table in use, as the program reads it,
//     tuner: the tuner's settings (plain JSON data) or null }
import {
  adoptedAt, checkAdopted, checkRun, checkTombstone, decodeRun, deletionAt, encodeRun, isIsoDate, randomId, runAt, sideAt,
} from './record.js';
import { wordsError } from './words.js';

export const WORKBOOK_FORMAT = 'bocal-workbook';
export const WORKBOOK_VERSION = 1;

const show = (v) => JSON.stringify(v) ?? String(v);
const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

// The tuner's settings are kept as given, so they must be data JSON holds
// as it is: a number JSON would change (NaN, an infinity) is refused
// rather than written as null.
function checkTuner(v, where) {
  if (v === null || typeof v === 'string' || typeof v === 'boolean') return;
  if (typeof v === 'number') {
    if (!Number.isFinite(v)) throw new Error(`${where} is ${v}, which the workbook cannot hold`);
    return;
  }
  if (Array.isArray(v)) {
    v.forEach((x, i) => checkTuner(x, `${where}[${i}]`));
    return;
  }
  if (isObject(v) && (Object.getPrototypeOf(v) === Object.prototype || Object.getPrototypeOf(v) === null)) {
    for (const [k, x] of Object.entries(v)) checkTuner(x, `${where}.${k}`);
    return;
  }
  throw new Error(`${where} is ${typeof v === 'object' ? 'an object that is not plain data' : `a ${typeof v}`}, which the workbook cannot hold`);
}

function list(v, name) {
  if (!Array.isArray(v)) throw wordsError('workbookNotList', { name });
  return v;
}

// Each id once in a list: a second one is a fault of whatever wrote it.
function distinct(records, where) {
  const first = new Map();
  records.forEach((r, i) => {
    if (first.has(r.id)) throw wordsError('workbookSameId', { where: where(i), id: show(r.id), other: where(first.get(r.id)) });
    first.set(r.id, i);
  });
  return records;
}

const runWhere = (i) => runAt(i + 1);
const deletedWhere = (i) => deletionAt(i + 1);
const adoptedWhere = (i) => adoptedAt(i + 1);

// The workbook's text from { runs, deleted, adopted, table, tuner, saved }
// (saved: an ISO text, else `now`, a Date or an ISO text). One run, one
// deletion, one adopted table a line, so that a file is easy to look
// through. Throws an Error naming what is wrong.
export function workbookText(state, now = new Date()) {
  if (!isObject(state)) throw new Error('the workbook is made from an object with runs, deleted, adopted, table and tuner');
  const saved = state.saved ?? (now instanceof Date ? now.toISOString() : now);
  if (!isIsoDate(saved)) throw new Error(`the workbook's saved ${show(saved)} is not an ISO 8601 date`);
  const runs = distinct(list(state.runs, 'runs').map((r, i) => encodeRun(checkRun(r, runWhere(i)))), runWhere);
  const deleted = distinct(list(state.deleted ?? [], 'deleted').map((t, i) => checkTombstone(t, deletedWhere(i))), deletedWhere);
  const adopted = distinct(list(state.adopted ?? [], 'adopted').map((a, i) => checkAdopted(a, adoptedWhere(i))), adoptedWhere);
  if (typeof state.table !== 'string') throw new Error(`the workbook's table is ${show(state.table)}, not a text`);
  const tuner = state.tuner ?? null;
  checkTuner(tuner, 'the tuner settings');
  const lines = (xs) => (xs.length === 0 ? '[]' : `[\n${xs.map((x) => JSON.stringify(x)).join(',\n')}\n]`);
  return `{"format":${JSON.stringify(WORKBOOK_FORMAT)},"version":${WORKBOOK_VERSION},"saved":${JSON.stringify(saved)},\n`
    + `"runs":${lines(runs)},\n`
    + `"deleted":${lines(deleted)},\n`
    + `"adopted":${lines(adopted)},\n`
    + `"table":${JSON.stringify(state.table)},\n`
    + `"tuner":${JSON.stringify(tuner)}}\n`;
}

// The workbook from its text: { saved, runs, deleted, adopted, table,
// tuner }, each record checked. Throws an Error naming where the text is
// at fault.
export function readWorkbook(text) {
  let data;
  try {
    data = JSON.parse(text);
  } catch (e) {
    throw wordsError('workbookNotJson', { detail: e.message });
  }
  if (!isObject(data)) throw wordsError('workbookNotObject');
  if (data.format !== WORKBOOK_FORMAT) throw wordsError('workbookFormat', { format: show(data.format), wanted: show(WORKBOOK_FORMAT) });
  if (!('version' in data)) throw wordsError('workbookNoVersion');
  if (data.version !== WORKBOOK_VERSION) throw wordsError('workbookVersion', { version: show(data.version), wanted: WORKBOOK_VERSION });
  if (!isIsoDate(data.saved)) throw wordsError('workbookSavedDate', { saved: show(data.saved) });
  for (const k of ['runs', 'deleted', 'adopted']) if (!(k in data)) throw wordsError('workbookLacks', { what: k });
  const runs = distinct(list(data.runs, 'runs').map((r, i) => decodeRun(r, runWhere(i))), runWhere);
  const deleted = distinct(list(data.deleted, 'deleted').map((t, i) => checkTombstone(t, deletedWhere(i))), deletedWhere);
  const adopted = distinct(list(data.adopted, 'adopted').map((a, i) => checkAdopted(a, adoptedWhere(i))), adoptedWhere);
  if (typeof data.table !== 'string') throw wordsError('workbookTable', { table: show(data.table) });
  if (!('tuner' in data)) throw wordsError('workbookNoTuner');
  checkTuner(data.tuner, 'the tuner settings');
  return { saved: data.saved, runs, deleted, adopted, table: data.table, tuner: data.tuner };
}

// What a run says, apart from its id and which version of it this is: two
// versions that say the same are one run, and a copy that says what a run
// says is that run again.
const content = (run) => JSON.stringify(encodeRun({ ...run, id: '-', version: '-', previous: [], changed: run.date, conflictOf: null }));

// A run's family: the run and the copies a merge made of it when it was
// changed on both sides. A version id names one content within a family:
// a copy keeps the version it had, so that a workbook opened again, or the
// other side's copy, is known for what it is.
const family = (r) => r.conflictOf ?? r.id;

// The merge of `incoming` (a workbook opened, or runs imported) into
// `local` (the record), each { runs, deleted, adopted }, by id:
// - a deletion on either side wins over the run: nothing deleted comes back;
// - the same version is one run; when one side's version is among the
//   other's previous ones, the newer is kept; versions that say the same
//   are one run;
// - otherwise both are kept and the conflict named: the local one as it
//   is, the incoming one as a copy with a fresh id and conflictOf the run's
//   id; but when the file already holds the local version as a copy of its
//   own (the other device merged first), the file's ids are taken, so that
//   both sides name the two versions alike;
// - a run, or a copy, whose version (or a later one) the record already
//   holds in the same family is not taken again, and one whose version
//   follows a version held there replaces that one: so a workbook opened
//   twice, or two workbooks that share runs merged in either order,
//   duplicate nothing.
// options: { newId } (a `now` given with it is not needed: a merge makes no
// new version, a copy keeps the one it had). Returns { put, remove,
// tombstones, adopted, conflicts:
// [{ id, copy, date, bocal }], counts: { added, updated, unchanged,
// deleted, refused, conflicts, tombstones, adopted } }, where deleted
// counts the runs here that the file deletes and refused the runs of the
// file deleted here.
export function mergeWorkbook(local, incoming, { newId = randomId } = {}) {
  const here = mergeSide(local, 'local');
  const there = mergeSide(incoming, 'incoming');
  const counts = { added: 0, updated: 0, unchanged: 0, deleted: 0, refused: 0, conflicts: 0, tombstones: 0, adopted: 0 };
  const deletedHere = new Set(here.deleted.map((t) => t.id));
  const tombstones = [];
  const deletedThere = new Set();
  for (const t of there.deleted) {
    if (deletedThere.has(t.id)) continue;
    deletedThere.add(t.id);
    if (!deletedHere.has(t.id)) tombstones.push(t);
  }
  const gone = (id) => deletedHere.has(id) || deletedThere.has(id);

  // The record as it will be: the runs here that stay, and what the merge
  // puts, so that each incoming run is compared with what came before it.
  const runs = new Map();
  const remove = [];
  for (const r of here.runs) {
    if (gone(r.id)) {
      remove.push(r.id);
      if (deletedThere.has(r.id) && !deletedHere.has(r.id)) counts.deleted++;
    } else {
      runs.set(r.id, r);
    }
  }
  const merge = { runs, put: new Map(), conflicts: [], gone, seen: new Set(), newId };
  // The file's runs before its copies, so that a copy is looked at once its
  // run has been.
  merge.incoming = [...there.runs.filter((r) => r.conflictOf === null), ...there.runs.filter((r) => r.conflictOf !== null)];
  for (const r of merge.incoming) {
    if (merge.seen.has(r.id)) continue;
    merge.seen.add(r.id);
    counts[mergeRun(r, merge)]++;
  }
  const adoptedHere = new Set(here.adopted.map((a) => a.id));
  const adopted = [];
  for (const a of there.adopted) {
    if (adoptedHere.has(a.id)) continue;
    adoptedHere.add(a.id);
    adopted.push(a);
  }
  counts.tombstones = tombstones.length;
  counts.adopted = adopted.length;
  return { put: [...merge.put.values()], remove, tombstones, adopted, conflicts: merge.conflicts, counts };
}

// One side of a merge, each of its records checked.
function mergeSide(s, name) {
  if (!isObject(s)) throw new Error(`the ${name} side of a merge is not an object with runs, deleted and adopted`);
  return {
    runs: (s.runs ?? []).map((r, i) => checkRun(r, sideAt(name, 'run', i + 1))),
    deleted: (s.deleted ?? []).map((t, i) => checkTombstone(t, sideAt(name, 'deletion', i + 1))),
    adopted: (s.adopted ?? []).map((a, i) => checkAdopted(a, sideAt(name, 'adopted', i + 1))),
  };
}

// held already holds r's version, or a later one.
const knows = (held, r) => held.version === r.version || held.previous.includes(r.version);
// r is a later version of held.
const follows = (r, held) => r.previous.includes(held.version);
const says = (held, r) => content(held) === content(r);

// One incoming run merged into the record as it will be (merge: { runs,
// put, conflicts, gone(id), seen, incoming, newId }). Returns which count
// it adds to: refused, unchanged, updated, added or conflicts.
function mergeRun(r, merge) {
  const { runs } = merge;
  const keep = (run) => {
    runs.set(run.id, run);
    merge.put.set(run.id, run);
  };
  if (merge.gone(r.id)) return 'refused';
  const same = runs.get(r.id);
  if (same && knows(same, r)) return 'unchanged';
  if (same && follows(r, same)) {
    keep(r);
    return 'updated';
  }
  if (same && says(same, r)) return 'unchanged';
  const kin = [...runs.values()].filter((h) => h !== same && family(h) === family(r));
  if (kin.some((h) => knows(h, r))) return 'unchanged';
  const older = kin.find((h) => follows(r, h));
  if (older) {
    keep({ ...r, id: older.id, conflictOf: older.conflictOf });
    return 'updated';
  }
  if (kin.some((h) => says(h, r))) return 'unchanged';
  if (!same) {
    keep(r);
    return 'added';
  }
  // The file may already hold this version here as a copy of its own (the
  // other device merged this record's workbook before): then both sides end
  // with the same ids, the file's version under the run's id and this one
  // (or the copy, when later) under the copy's, so that a later change or
  // deletion of either means the same run on both.
  const theirs = merge.incoming.find((c) => c.id !== r.id && !merge.seen.has(c.id) && !merge.gone(c.id) && !runs.has(c.id)
    && family(c) === family(r) && (knows(c, same) || knows(same, c) || says(c, same)));
  if (theirs) {
    merge.seen.add(theirs.id);
    keep(r);
    keep(knows(theirs, same) || says(theirs, same) ? theirs : { ...same, id: theirs.id, conflictOf: theirs.conflictOf });
    merge.conflicts.push({ id: r.id, copy: theirs.id, date: r.date, bocal: same.bocal || r.bocal });
    return 'conflicts';
  }
  const copy = { ...r, id: merge.newId(), conflictOf: family(r) };
  keep(copy);
  merge.conflicts.push({ id: r.id, copy: copy.id, date: r.date, bocal: same.bocal || r.bocal });
  return 'conflicts';
}

// The state { runs, deleted, adopted } after a merge's result is done, as
// the store does it (for a record held in memory).
export function applyMerge(state, result) {
  const removed = new Set(result.remove);
  const deleted = [...state.deleted, ...result.tombstones];
  const gone = new Set(deleted.map((t) => t.id));
  const runs = new Map(state.runs.filter((r) => !removed.has(r.id)).map((r) => [r.id, r]));
  for (const r of result.put) if (!gone.has(r.id)) runs.set(r.id, r);
  return { runs: [...runs.values()], deleted, adopted: [...state.adopted, ...result.adopted] };
}
