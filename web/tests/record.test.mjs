// The maker's record in each browser present (Chromium, Firefox, WebKit):
// two tabs of one browser keeping runs at the same time, each listing every
// run without a reload; a run deleted in one tab staying deleted when the
// other keeps one; the history of the page's first version moved in once;
// a storage that fails said in the status line, with nothing already
// written lost.
import assert from 'node:assert/strict';
import { runCases } from './drivers.mjs';
import { load } from './in-page.mjs';
import { sleep } from './remote-browser.mjs';
import { WORKED_ANSWERS, WORKED_TABLE } from './paths.mjs';
import { serializeHistory } from '../src/runs/version1.js';

// Run in the page: empties the record and the rest of the page's storage.
// The page's own connection closes when asked to (its versionchange), so
// the deletion is not blocked.
const clearStorage = (table) => new Promise((resolve) => {
  localStorage.clear();
  localStorage.setItem('bocal.quenvartis.dat', table);
  const r = indexedDB.deleteDatabase('bocal-record');
  r.onsuccess = () => resolve(true);
  r.onerror = () => resolve(String(r.error));
  r.onblocked = () => resolve('blocked');
});

// The page afresh: no run kept, the worked example's table.
async function fresh(driver, url, ...others) {
  await load(driver, url);
  assert.equal(await driver.evaluate(clearStorage, WORKED_TABLE), true);
  for (const tab of [driver, ...others]) await load(tab, url);
}

// Run in the page: the worked example sent from the form with the small-end
// diameter and the note given, which the form takes to its end (the closing
// prompt's Enter included); answers when the run is over and listed (or
// refused).
const keepByForm = async (answers, d0, note) => {
  const $ = (id) => document.getElementById(id);
  const until = async (test) => {
    const started = performance.now();
    while (!test()) {
      if (performance.now() - started > 15000) return false;
      await new Promise((r) => setTimeout(r, 10));
    }
    return true;
  };
  if (!$('new-run').hidden) $('new-run').click();
  await window.bocalIdle();
  const before = $('history-message').textContent;
  const set = (id, v) => {
    $(id).value = v;
    $(id).dispatchEvent(new Event('input'));
  };
  answers[0].split(' ').forEach((v, i) => set(`dev-${i + 1}`, v));
  set('dim-d0', d0);
  set('dim-dL', answers[2]);
  set('dim-l', answers[3]);
  set('run-note', note);
  set('run-bocal', note);
  $('send-answers').click();
  if (!(await until(() => window.bocalSent().length === 5))) return `not sent: ${$('answers-message').textContent}`;
  await window.bocalIdle();
  const ended = await until(() => $('status').dataset.status === '0'
    && ($('history-message').textContent !== before || !$('status-store').hidden));
  return ended || `not ended: ${$('status').textContent} / ${$('history-message').textContent}`;
};

// Run in the page: the notes of the runs listed, in order.
const listed = () => [...document.querySelectorAll('#runs tbody tr')].map((r) => r.cells[5].textContent);

// Run in the page: the runs in the browser's database, as their notes.
const inDatabase = () => new Promise((resolve) => {
  const open = indexedDB.open('bocal-record');
  open.onsuccess = () => {
    const db = open.result;
    const get = db.transaction('runs').objectStore('runs').getAll();
    get.onsuccess = () => {
      resolve(get.result.map((r) => r.note).sort());
      db.close();
    };
  };
  open.onerror = () => resolve(String(open.error));
});

// Run in the page: deletes the listed run with this note, once confirmed.
const deleteRun = (note) => {
  const row = [...document.querySelectorAll('#runs tbody tr')].find((r) => r.cells[5].textContent === note);
  row.querySelector('button.delete-run').click();
  document.getElementById('confirm-yes').click();
  return true;
};

// Until the tab lists these runs, in any order (runs kept at the same
// moment in two tabs may be listed either way round).
async function listedIn(tab, notes, what) {
  const want = [...notes].sort();
  const started = Date.now();
  for (;;) {
    const now = (await tab.evaluate(listed)).sort();
    if (JSON.stringify(now) === JSON.stringify(want)) return;
    if (Date.now() - started > 10000) assert.deepEqual(now, want, `${tab.name}, ${what}`);
    await sleep(50);
  }
}

const keep = async (tab, d0, note) => assert.equal(await tab.evaluate(keepByForm, WORKED_ANSWERS, d0, note), true, `${tab.name}: ${note} kept`);

// Two tabs of the page, opened from the same address or the same file.
const twoTabs = (origin) => ({
  name: `two tabs (${origin === 'file' ? 'a file on disk' : 'a served page'}) keep runs at the same time: each run is kept, and listed in both without a reload; a run deleted in one stays deleted`,
  async run(driver, site) {
    const url = site[origin];
    const other = await driver.openTab();
    try {
        await fresh(driver, url, other);
        await keep(driver, '4.25', 'A1');
        await listedIn(other, ['A1'], 'the other tab');
        await keep(other, '4.3', 'B1');
        await listedIn(driver, ['A1', 'B1'], 'the first tab');
        // Both at once.
        await Promise.all([keep(driver, '4.2', 'A2'), keep(other, '4.35', 'B2')]);
        assert.deepEqual(await driver.evaluate(inDatabase), ['A1', 'A2', 'B1', 'B2']);
        for (const tab of [driver, other]) await listedIn(tab, ['A1', 'A2', 'B1', 'B2'], 'both kept at once');

        // A run deleted in one tab, then another kept in the other: it stays
        // deleted, there and after a reload.
        await driver.evaluate(deleteRun, 'A1');
        await listedIn(driver, ['A2', 'B1', 'B2'], 'after the deletion');
        await listedIn(other, ['A2', 'B1', 'B2'], 'after the deletion in the first tab');
        await keep(other, '4.4', 'B3');
        for (const tab of [driver, other]) await listedIn(tab, ['A2', 'B1', 'B2', 'B3'], 'the deleted run not brought back');
        await load(driver, url);
        assert.deepEqual((await driver.evaluate(listed)).sort(), ['A2', 'B1', 'B2', 'B3']);
        assert.deepEqual(await driver.evaluate(inDatabase), ['A2', 'B1', 'B2', 'B3']);
    } finally {
      await other.close();
    }
  },
});

const cases = [
  twoTabs('served'),
  twoTabs('file'),
  {
    name: 'the run history of the page\'s first version moves into the record once, losing nothing',
    async run(driver, site) {
      await fresh(driver, site.served);
      const run = (note, d0) => ({
        date: `2026-11-02T10:0${d0 === 4.25 ? 0 : 1}:00.000Z`,
        table: [[48.5, 44.25, 39.75, 52, 45.5, 41.25], [6.25, 8.5, 11.75, 5.5, 7.75, 10.25], [-4.75, -4.5, -4.25, -5.5, -5, -4.5]],
        deviations: [-40, 110, 63, -69, -14, 86],
        dimensions: { d0, dL: 9.5, l: 120 },
        proposed: { d0: NaN, dL: null, l: -0 },
        predicted: [1, 2, 3, 4, 5, Infinity],
        note,
      });
      const text = serializeHistory([run('old one', 4.25), run('old two', 4.5)]);
      // The record deleted again, with the old history in its place, as a
      // visitor of the first version finds it.
      await driver.evaluate((t, table) => new Promise((resolve) => {
        localStorage.setItem('bocal.history', t);
        localStorage.setItem('bocal.quenvartis.dat', table);
        const r = indexedDB.deleteDatabase('bocal-record');
        r.onsuccess = () => resolve(true);
      }), text, WORKED_TABLE);
      await load(driver, site.served);
      assert.deepEqual(await driver.evaluate(listed), ['old one', 'old two']);
      assert.match(await driver.evaluate(() => document.getElementById('history-message').textContent), /^2 runs kept by an earlier version/);
      // Every value as it was, the special ones included.
      const moved = await driver.evaluate(() => new Promise((resolve) => {
        const open = indexedDB.open('bocal-record');
        open.onsuccess = () => {
          const get = open.result.transaction('runs').objectStore('runs').getAll();
          get.onsuccess = () => {
            const r = get.result.find((x) => x.note === 'old one');
            resolve([String(r.proposed.d0), r.proposed.dL, Object.is(r.proposed.l, -0), String(r.predicted[5]), r.dimensions.d0, typeof r.id, r.date]);
            open.result.close();
          };
        };
      }));
      assert.deepEqual(moved, ['NaN', null, true, 'Infinity', 4.25, 'string', '2026-11-02T10:00:00.000Z']);
      await load(driver, site.served);
      assert.deepEqual(await driver.evaluate(listed), ['old one', 'old two'], 'moved once: not again at the next visit');
      assert.equal(await driver.evaluate(() => localStorage.getItem('bocal.history')), text, 'the old text is left as it was');
    },
  },
  {
    name: 'a storage that fails is said in the status line, in view, and the runs already written stay',
    async run(driver, site) {
      await fresh(driver, site.served);
      await keep(driver, '4.25', 'kept');
      // The browser's storage now full: every write refused as browsers
      // refuse it.
      await driver.evaluate(() => {
        IDBObjectStore.prototype.put = function put() { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
        return true;
      });
      await keep(driver, '4.3', 'refused');
      const line = await driver.evaluate(() => {
        const e = document.getElementById('status-store');
        const box = e.getBoundingClientRect();
        return { hidden: e.hidden, text: e.textContent, role: e.getAttribute('role'), inView: box.top >= 0 && box.bottom <= window.innerHeight, colour: getComputedStyle(e).color };
      });
      assert.equal(line.hidden, false);
      assert.match(line.text, /^The run was not kept\. The browser's storage for this page is full/);
      assert.equal(line.role, 'alert');
      assert.equal(line.inView, true, 'the status line is in view');
      assert.equal(line.colour, 'rgb(170, 0, 0)', 'in the page\'s error style');
      assert.deepEqual(await driver.evaluate(listed), ['kept'], 'the refused run is not listed as kept');
      await load(driver, site.served);
      assert.deepEqual(await driver.evaluate(listed), ['kept']);
    },
  },
];

runCases(cases);
