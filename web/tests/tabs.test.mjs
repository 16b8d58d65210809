// Two tabs of one browser at once, each driven on its own (openTab of the
// three drivers), and what the page's store of runs may count on between
// them: what one tab keeps in localStorage and IndexedDB the other reads,
// a BroadcastChannel message reaches the other, and the other hears of a
// change to localStorage by its `storage` event. The same is asked of a
// page opened from a file, and what each browser answers there is printed
// and held to what it answered when this was written.
import assert from 'node:assert/strict';
import { after, before } from 'node:test';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { runCases } from './drivers.mjs';
import { load, settle } from './in-page.mjs';
import { sleep } from './remote-browser.mjs';
import { serveFolder } from './static-server.mjs';

// A page that keeps what reaches it from other tabs, and its own errors
// where noPageErrors looks for the page's.
const PROBE = `<!doctype html>
<html lang="en"><meta charset="utf-8"><title>Two tabs</title>
<input id="field" aria-label="Field">
<script>
window.bocalErrors = [];
addEventListener('error', (e) => bocalErrors.push(String(e.message)));
addEventListener('unhandledrejection', (e) => bocalErrors.push(String(e.reason)));
window.heard = { storage: [], messages: [], channel: '' };
addEventListener('storage', (e) => heard.storage.push({ key: e.key, value: e.newValue }));
try {
  window.channel = new BroadcastChannel('bocal-tabs');
  channel.onmessage = (e) => heard.messages.push(e.data);
} catch (e) {
  heard.channel = String(e);
}
</script>
</html>
`;

let folder;
let fixture;
before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'bocal-tabs-'));
  writeFileSync(join(folder, 'probe.html'), PROBE);
  fixture = await serveFolder(folder);
});
after(async () => {
  await fixture?.close();
  rmSync(folder, { recursive: true, force: true });
});

// Run in the page: keeps the value under the key in localStorage and as a
// record in IndexedDB; answers what failed, by store.
const write = (key, value) => new Promise((resolve) => {
  const failed = {};
  try {
    localStorage.setItem(key, value);
  } catch (e) {
    failed.localStorage = String(e);
  }
  const done = (error) => {
    if (error) failed.indexedDB = String(error);
    resolve(failed);
  };
  try {
    const open = indexedDB.open('bocal-tabs', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('records');
    open.onerror = () => done(open.error ?? 'the database did not open');
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction('records', 'readwrite');
      tx.objectStore('records').put(value, key);
      tx.oncomplete = () => {
        db.close();
        done(null);
      };
      tx.onerror = () => done(tx.error);
    };
  } catch (e) {
    done(e);
  }
});

// Run in the page: the value under the key in each store (null where there
// is none), or why it could not be read.
const read = (key) => new Promise((resolve) => {
  const found = {};
  try {
    found.localStorage = localStorage.getItem(key);
  } catch (e) {
    found.localStorage = `failed: ${e}`;
  }
  const done = (value) => {
    found.indexedDB = value;
    resolve(found);
  };
  try {
    const open = indexedDB.open('bocal-tabs', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('records');
    open.onerror = () => done(`failed: ${open.error}`);
    open.onsuccess = () => {
      const db = open.result;
      const get = db.transaction('records').objectStore('records').get(key);
      get.onsuccess = () => {
        db.close();
        done(get.result ?? null);
      };
      get.onerror = () => done(`failed: ${get.error}`);
    };
  } catch (e) {
    done(`failed: ${e}`);
  }
});

const post = (message) => {
  if (!window.channel) return false;
  window.channel.postMessage(message);
  return true;
};
const heard = () => window.heard;

// Asks the tab until what it heard passes the test, for at most ms (a
// tab waits for the other by asking it again: a script that waits in one
// tab would hold the other's commands meanwhile).
async function hearing(tab, test, ms = 3000) {
  const started = Date.now();
  for (;;) {
    const now = await tab.evaluate(heard);
    if (test(now) || Date.now() - started > ms) return now;
    await sleep(50);
  }
}

// Both tabs on the page at the address; A writes and posts, B reads and
// listens. Answers what B found of each, true where it had what A sent:
// storageEventUntouched, the event of a change made before B's page first
// used localStorage; storageEvent, of one made after.
async function acrossTabs(a, b, url) {
  await a.goto(url);
  await b.goto(url);
  const key = `k${Date.now()}`;
  const value = `from A ${Math.random()}`;
  const heardOf = (h, k) => h.storage.some((s) => s.key === k && s.value === value);
  const failed = await a.evaluate(write, key, value);
  const untouched = await hearing(b, (h) => heardOf(h, key));
  const found = await b.evaluate(read, key);
  const posted = await a.evaluate(post, value);
  await a.evaluate(write, `${key}-again`, value);
  const later = await hearing(b, (h) => h.messages.includes(value) && heardOf(h, `${key}-again`));
  return {
    localStorage: found.localStorage === value || failed.localStorage || found.localStorage,
    indexedDB: found.indexedDB === value || failed.indexedDB || found.indexedDB,
    broadcastChannel: (posted && later.messages.includes(value)) || later.channel || 'posted, not received',
    storageEvent: heardOf(later, `${key}-again`) || 'none heard',
    storageEventUntouched: heardOf(untouched, key) || 'none heard',
  };
}

// A tab of its own for the case, closed after it whatever happens.
async function withTab(driver, steps) {
  const tab = await driver.openTab();
  try {
    return await steps(tab);
  } finally {
    await tab.close();
  }
}

// What each browser answered when this was written, served and from a
// file. WebKit sends the storage event only to pages that have used
// localStorage since they loaded (a page that wants the event reads
// localStorage once at its start), and carries no BroadcastChannel message
// between two windows on a file. On a file it was also seen to send no
// storage event to a window that had loaded the same file again; the case
// below opens the second window afresh, where the event came each time.
const ALL = { localStorage: true, indexedDB: true, broadcastChannel: true, storageEvent: true, storageEventUntouched: true };
const SERVED = {
  Chromium: ALL,
  Firefox: ALL,
  WebKit: { ...ALL, storageEventUntouched: 'none heard' },
};
const ON_FILE = {
  Chromium: ALL,
  Firefox: ALL,
  WebKit: { ...ALL, broadcastChannel: 'posted, not received', storageEventUntouched: 'none heard' },
};

const cases = [
  {
    name: 'what one served tab keeps, posts and changes, the other reads, receives and hears of',
    async run(driver) {
      const facts = await withTab(driver, (b) => acrossTabs(driver, b, `${fixture.url}probe.html`));
      console.log(`${driver.name}, served page: ${JSON.stringify(facts)}`);
      assert.deepEqual(facts, SERVED[driver.name]);
    },
  },
  {
    name: 'a page opened from a file: what the two tabs share',
    async run(driver) {
      const facts = await withTab(driver, (b) => acrossTabs(driver, b, pathToFileURL(join(folder, 'probe.html')).href));
      console.log(`${driver.name}, page from a file: ${JSON.stringify(facts)}`);
      assert.deepEqual(facts, ON_FILE[driver.name]);
    },
  },
  {
    name: 'keys typed into two tabs in turn, from code that does not wait for the other, land each in its own tab',
    async run(driver) {
      await withTab(driver, async (b) => {
        const url = `${fixture.url}probe.html`;
        await Promise.all([driver.goto(url), b.goto(url)]);
        const focus = () => {
          document.getElementById('field').focus();
          return document.activeElement.id;
        };
        assert.deepEqual(await Promise.all([driver.evaluate(focus), b.evaluate(focus)]), ['field', 'field']);
        const typing = async (tab, text) => {
          for (let i = 0; i < 4; i++) await tab.type(text);
        };
        await Promise.all([typing(driver, 'ab'), typing(b, 'xy')]);
        const value = () => document.getElementById('field').value;
        assert.equal(await driver.evaluate(value), 'abababab');
        assert.equal(await b.evaluate(value), 'xyxyxyxy');
        assert.equal((await b.focused()).id, 'field');
        // Each tab draws frames while the other is current: the page's own
        // waits (settle) count frames.
        const frame = () => new Promise((resolve) => {
          requestAnimationFrame(() => resolve(document.visibilityState));
          setTimeout(() => resolve('no frame within five seconds'), 5000);
        });
        assert.deepEqual([await driver.evaluate(frame), await b.evaluate(frame)], ['visible', 'visible']);
      });
    },
  },
  {
    name: 'the served page set up in two tabs at once, each settling on its own',
    async run(driver, site) {
      await withTab(driver, async (b) => {
        await load(driver, site.served);
        await load(b, site.served);
        assert.deepEqual([await settle(driver), await settle(b)], [true, true]);
        const table = () => document.getElementById('table').value;
        assert.equal(await b.evaluate(table), await driver.evaluate(table));
      });
    },
  },
];

runCases(cases);
