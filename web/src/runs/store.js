// The maker's record in the browser's database: one IndexedDB record per
// run, keyed by its id, one record per deletion (a tombstone, so that a run
// deleted here never comes back from another tab or from a workbook opened
// later), one per table adopted, and a few facts about the record itself
// (whether the version-1 history was moved in, when the workbook was last
// saved). Every change is one transaction of its own that touches only the
// records it changes: no list is ever written whole from a copy read
// earlier, which is how two tabs used to lose each other's runs.
//
// Other tabs of the page are told of each committed change on a channel
// (channel.js: a BroadcastChannel and a key of local storage); each then
// reads the record again. IndexedDB has no change signal of its own in
// every browser.
//
// Nothing here throws: each operation resolves to { ok: true, ... } or
// { ok: false, message, words }, the message in English words for the
// status line, words its key and values in runs/words.js for the panel to
// say in the page's language.
import { wordsOf } from '../language/words.js';
import { failure, RUNS_WORDS, said } from './words.js';

export const DATABASE = 'bocal-record';
export const CHANNEL = 'bocal-record';
const DATABASE_VERSION = 1;
const RUNS = 'runs';
const DELETED = 'deleted';
const ADOPTED = 'adopted';
const META = 'meta';

// What went wrong with the browser's storage, as words for the page:
// [key, values] (runs/words.js), action the key of what was not done.
export function storageWords(e, action) {
  const name = e && typeof e === 'object' ? e.name : '';
  const code = e && typeof e === 'object' ? e.code : undefined;
  // Browsers name a full storage differently: QuotaExceededError (code 22),
  // or Firefox's older NS_ERROR_DOM_QUOTA_REACHED (code 1014).
  if (name === 'QuotaExceededError' || name === 'NS_ERROR_DOM_QUOTA_REACHED' || code === 22 || code === 1014) {
    return ['storageFull', { action: [action] }];
  }
  if (name === 'SecurityError' || name === 'InvalidStateError' || code === 18) {
    return ['storageRefused', { action: [action] }];
  }
  const detail = e instanceof Error || (e && e.message) ? e.message : String(e);
  return ['storageFailed', { action: [action], detail }];
}

// The same in English.
export const storageMessage = (e, action) => said(wordsOf(RUNS_WORDS, 'en'), storageWords(e, action));

// A failed operation's answer.
const storageFailure = (e, action) => failure(...storageWords(e, action));

const request = (r) => new Promise((resolve, reject) => {
  r.onsuccess = () => resolve(r.result);
  r.onerror = () => reject(r.error);
});

// One transaction over `stores`: `work(tx)` queues its requests and returns
// what the transaction resolves to once it has committed. A failed request
// aborts the transaction, so that nothing of a change is half written.
function transact(db, stores, mode, work) {
  return new Promise((resolve, reject) => {
    let tx;
    try {
      tx = db.transaction(stores, mode);
    } catch (e) {
      reject(e);
      return;
    }
    let value;
    tx.oncomplete = () => resolve(value);
    tx.onabort = () => reject(tx.error ?? new DOMException('the change was not written', 'AbortError'));
    tx.onerror = (event) => event.preventDefault?.();
    Promise.resolve()
      .then(() => work(tx))
      .then((v) => { value = v; }, (e) => {
        try { tx.abort(); } catch { /* already finished */ }
        reject(e);
      });
  });
}

function openDatabase(factory, name) {
  return new Promise((resolve, reject) => {
    let open;
    try {
      open = factory.open(name, DATABASE_VERSION);
    } catch (e) {
      reject(e);
      return;
    }
    open.onupgradeneeded = () => {
      const db = open.result;
      for (const store of [RUNS, DELETED, ADOPTED]) {
        if (!db.objectStoreNames.contains(store)) db.createObjectStore(store, { keyPath: 'id' });
      }
      if (!db.objectStoreNames.contains(META)) db.createObjectStore(META);
    };
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => reject(open.error);
    open.onblocked = () => reject(new DOMException('another tab holds an older version of the record open', 'InvalidStateError'));
  });
}

// Every change also writes a fresh generation under this key of META, in
// the change's own transaction, so that a tab can tell that the record
// changed by reading one small value (when no signal from the other tab
// reached it).
const GENERATION = 'generation';

const byDate = (a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : a.id < b.id ? -1 : a.id > b.id ? 1 : 0);

// The record, opened. options:
//   indexedDB: the factory (window.indexedDB; undefined where the browser has
//     none, or a function that throws when reaching it is refused),
//   name: the database's name,
//   broadcast: (name) => a channel with postMessage, onmessage and close
//     (channel.js), or null,
//   legacy: () => [version-1 runs converted to version 2] or throws: read
//     once, at the first opening that finds the record not yet migrated.
// Resolves to a store, which may be a store for this visit only (then
// `lasting` is false and `problem` says why).
// Long as a whole, short in its parts: the store is an object of small
// methods closed over one database connection and its channel, each a
// screen or less.
export async function openRunStore({ indexedDB, name = DATABASE, broadcast = null, legacy = () => [] } = {}) {
  let factory;
  try {
    factory = typeof indexedDB === 'function' ? indexedDB() : indexedDB;
  } catch (e) {
    return memoryStore(storageFailure(e, 'forThisVisit'), legacy);
  }
  if (!factory) return memoryStore(failure('noDatabase'), legacy);
  let db;
  try {
    db = await openDatabase(factory, name);
  } catch (e) {
    return memoryStore(storageFailure(e, 'forThisVisit'), legacy);
  }
  const listeners = new Set();
  let channel = null;
  try {
    channel = broadcast ? broadcast(CHANNEL) : null;
  } catch {
    channel = null;
  }
  if (channel) channel.onmessage = (event) => { for (const f of listeners) f(event.data ?? {}); };
  // The generation this store last wrote, so that its tab does not take
  // its own change for another's.
  let ownGeneration;
  const stamp = (tx) => {
    ownGeneration = Math.random();
    tx.objectStore(META).put(ownGeneration, GENERATION);
  };
  const told = (change) => {
    try {
      channel?.postMessage(change);
    } catch {
      // A closed channel: the other tabs read the record at their next change.
    }
    return change;
  };
  // Another tab asking to upgrade the database: let it, and say so.
  db.onversionchange = () => {
    db.close();
    for (const f of listeners) f({ kind: 'closed' });
  };

  const migrated = await migrate(db, legacy);
  const store = {
    lasting: true,
    problem: null,
    problemWords: null,
    migrated,
    // The whole record: runs oldest first, tombstones, adopted tables.
    async read() {
      try {
        return await transact(db, [RUNS, DELETED, ADOPTED], 'readonly', async (tx) => {
          const [runs, deleted, adopted] = await Promise.all([RUNS, DELETED, ADOPTED].map((s) => request(tx.objectStore(s).getAll())));
          return { ok: true, runs: runs.sort(byDate), deleted, adopted: adopted.sort(byDate) };
        });
      } catch (e) {
        return storageFailure(e, 'runsNotRead');
      }
    },
    // A new or changed run. A run already deleted (here or in another tab)
    // stays deleted: the change is refused with deleted: true.
    async put(run) {
      try {
        const written = await transact(db, [RUNS, DELETED, META], 'readwrite', async (tx) => {
          const gone = await request(tx.objectStore(DELETED).get(run.id));
          if (gone) return false;
          tx.objectStore(RUNS).put(run);
          stamp(tx);
          return true;
        });
        if (!written) return failure('deletedInOtherTab', {}, { deleted: true });
        told({ kind: 'put', ids: [run.id] });
        return { ok: true };
      } catch (e) {
        return storageFailure(e, 'runNotKeptAction');
      }
    },
    // Deletes runs: each leaves a tombstone, in the same transaction.
    async remove(ids, now = new Date().toISOString()) {
      try {
        await transact(db, [RUNS, DELETED, META], 'readwrite', (tx) => {
          for (const id of ids) {
            tx.objectStore(RUNS).delete(id);
            tx.objectStore(DELETED).put({ id, deleted: now });
          }
          stamp(tx);
        });
        told({ kind: 'remove', ids: [...ids] });
        return { ok: true };
      } catch (e) {
        return storageFailure(e, 'runsNotDeletedAction');
      }
    },
    // What a merge found to do (workbook.js's mergeWorkbook), in one
    // transaction: the whole file is taken in, or nothing of it.
    async apply({ put = [], remove = [], tombstones = [], adopted = [] }) {
      try {
        await transact(db, [RUNS, DELETED, ADOPTED, META], 'readwrite', async (tx) => {
          stamp(tx);
          const runs = tx.objectStore(RUNS);
          const deleted = tx.objectStore(DELETED);
          for (const t of tombstones) deleted.put(t);
          for (const id of remove) runs.delete(id);
          const gone = new Set(tombstones.map((t) => t.id));
          for (const r of put) {
            if (gone.has(r.id)) continue;
            if (await request(deleted.get(r.id))) continue;
            runs.put(r);
          }
          for (const a of adopted) tx.objectStore(ADOPTED).put(a);
        });
        told({ kind: 'merge' });
        return { ok: true };
      } catch (e) {
        return storageFailure(e, 'fileNotKept');
      }
    },
    async adopt(record) {
      try {
        await transact(db, [ADOPTED, META], 'readwrite', (tx) => {
          tx.objectStore(ADOPTED).put(record);
          stamp(tx);
        });
        told({ kind: 'adopt', ids: [record.id] });
        return { ok: true };
      } catch (e) {
        return storageFailure(e, 'adoptionNotRecorded');
      }
    },
    // The generation this tab last wrote.
    get ownGeneration() {
      return ownGeneration;
    },
    // The record's generation: changed by every change, in any tab.
    async generation() {
      try {
        return await transact(db, [META], 'readonly', (tx) => request(tx.objectStore(META).get(GENERATION)));
      } catch {
        return undefined;
      }
    },
    async getMeta(key) {
      try {
        return await transact(db, [META], 'readonly', (tx) => request(tx.objectStore(META).get(key)));
      } catch {
        return undefined;
      }
    },
    async setMeta(key, value) {
      try {
        await transact(db, [META], 'readwrite', (tx) => { tx.objectStore(META).put(value, key); });
        told({ kind: 'meta', key });
        return { ok: true };
      } catch (e) {
        return storageFailure(e, 'settingNotKept');
      }
    },
    // f(change) for each change another tab made.
    onChange(f) {
      listeners.add(f);
      return () => listeners.delete(f);
    },
    close() {
      channel?.close();
      db.close();
    },
  };
  return store;
}

// Moves the version-1 history in, once: the check and the writes are one
// transaction, so two tabs opened at once cannot both move it. The old text
// stays where it was, untouched, as a copy.
async function migrate(db, legacy) {
  try {
    return await transact(db, [RUNS, META], 'readwrite', async (tx) => {
      const meta = tx.objectStore(META);
      if (await request(meta.get('migrated-v1'))) return { ok: true, count: 0 };
      let runs;
      try {
        runs = legacy();
      } catch (e) {
        // Unreadable: left as it is, and tried again at the next visit.
        return failure('legacyUnreadable', { detail: e.message });
      }
      for (const r of runs) tx.objectStore(RUNS).put(r);
      meta.put(new Date().toISOString(), 'migrated-v1');
      return { ok: true, count: runs.length };
    });
  } catch (e) {
    return storageFailure(e, 'legacyNotMoved');
  }
}

// The same operations over memory, for a visit where the browser refuses
// its database: runs are kept until the page closes, and `problem` says so
// (a text, or a failure's { message, words }, whose words are then
// `problemWords`).
// An object of small methods over arrays in memory, as openRunStore's
// over the database: long as a whole, short in its parts.
export function memoryStore(problem, legacy = () => []) {
  const problemWords = problem && typeof problem === 'object' ? problem.words ?? null : null;
  const problemText = problem && typeof problem === 'object' ? problem.message : problem;
  const runs = new Map();
  const deleted = new Map();
  const adopted = new Map();
  const meta = new Map();
  let migrated = { ok: true, count: 0 };
  try {
    for (const r of legacy()) runs.set(r.id, r);
    migrated = { ok: true, count: runs.size };
  } catch (e) {
    migrated = failure('legacyUnreadableHere', { detail: e.message });
  }
  return {
    lasting: false,
    problem: problemText,
    problemWords,
    migrated,
    async read() {
      return { ok: true, runs: [...runs.values()].sort(byDate), deleted: [...deleted.values()], adopted: [...adopted.values()].sort(byDate) };
    },
    async put(run) {
      if (deleted.has(run.id)) return failure('deletedMeanwhile', {}, { deleted: true });
      runs.set(run.id, structuredClone(run));
      return { ok: true };
    },
    async remove(ids, now = new Date().toISOString()) {
      for (const id of ids) {
        runs.delete(id);
        deleted.set(id, { id, deleted: now });
      }
      return { ok: true };
    },
    async apply({ put = [], remove = [], tombstones = [], adopted: more = [] }) {
      for (const t of tombstones) deleted.set(t.id, t);
      for (const id of remove) runs.delete(id);
      for (const r of put) if (!deleted.has(r.id)) runs.set(r.id, structuredClone(r));
      for (const a of more) adopted.set(a.id, a);
      return { ok: true };
    },
    async adopt(record) {
      adopted.set(record.id, record);
      return { ok: true };
    },
    async generation() {
      return undefined;
    },
    async getMeta(key) {
      return meta.get(key);
    },
    async setMeta(key, value) {
      meta.set(key, value);
      return { ok: true };
    },
    onChange() {
      return () => {};
    },
    close() {},
  };
}
