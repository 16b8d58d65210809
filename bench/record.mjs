// The maker's record with many runs kept: in headless Chromium, the
// main-thread work of keeping a run (the closing prompt's Enter of the
// worked example sent from the form, to the run listed) and of deleting
// one (the confirmation, to the list without it), with 100 and 500 runs
// already in the record. Main-thread work is Chromium's own count of the
// time its main thread spent in tasks (the DevTools protocol's
// Performance.getMetrics TaskDuration), taken before and after each
// operation, which one script in the page starts and follows to its end
// (the message that says it is done, then two frames, so that its style,
// layout and paint count too) so that the driver's own polling does not
// count; waiting for the database is not counted either, since it does not
// hold the page. The work counted runs until the list, the trend chart
// and the learned table show the change. The median of REPEATS operations;
// target at most 50 ms. A deletion's figure includes the closing of its
// confirmation (a modal dialog, whose closing has the browser work out the
// style of the whole page again).
//   node bench/record.mjs [REPEATS]   (after scripts/test-web, or with
//   BOCAL_WEB_DIR set as for it)
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const { launchBrowser } = await import(join(root, 'web', 'tests', 'browser.mjs'));
const { SITE, WORKED_ANSWERS, WORKED_TABLE } = await import(join(root, 'web', 'tests', 'paths.mjs'));
const { newRun } = await import(join(root, 'web', 'src', 'runs', 'record.js'));

const repeats = Number(process.argv[2] ?? 7);
const COUNTS = [100, 500];
const TARGET_MS = 50;
const URL_ = pathToFileURL(join(SITE, 'index.html')).href;
const TABLE = WORKED_TABLE.trim().split(/\r?\n/).map((l) => l.trim().split(/\s+/).map(Number));

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// n runs of made-up bocals over a few instruments, a minute apart.
function records(n) {
  return Array.from({ length: n }, (_, i) => newRun({
    date: new Date(Date.UTC(2026, 0, 1) + i * 60000).toISOString(),
    table: TABLE,
    deviations: [-40 + i % 7, 110, 63, -69, -14, 86 - i % 5],
    dimensions: { d0: 4.25 + (i % 11) / 100, dL: 9.5 - (i % 7) / 100, l: 120 - (i % 13) / 10 },
    proposed: { d0: 4.3, dL: 9.4, l: 116 },
    predicted: [1, 2, 3, 4, 5, 6],
    note: `run ${i + 1}`,
    bocal: String(1 + (i % 9)),
    instrument: ['bassoon', 'contrabassoon', 'cor anglais'][i % 3],
  }));
}

// Run in the page: starts the operation (the closing prompt's Enter, or
// the deletion's confirmation) and resolves once the panel's message has
// changed.
const untilListed = (what) => new Promise((resolve) => {
  const message = document.getElementById('history-message');
  const watch = new MutationObserver(() => {
    watch.disconnect();
    requestAnimationFrame(() => setTimeout(() => resolve(true), 0));
  });
  watch.observe(message, { childList: true, characterData: true, subtree: true });
  if (what === 'keep') window.bocalTerminal.paste('\r');
  else document.getElementById('confirm-yes').click();
});
// Run in the page: until the panel has drawn the trend chart and the
// learned table again, and a frame after that.
const untilSettled = (since) => new Promise((resolve) => {
  const poll = () => {
    if (Number(document.getElementById('history').dataset.settled ?? 0) > since) requestAnimationFrame(() => setTimeout(() => resolve(true), 0));
    else setTimeout(poll, 5);
  };
  poll();
});

const browser = await launchBrowser();
const rows = [];
try {
  const page = await browser.context.newPage();
  const cdp = await browser.context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const taskTime = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value * 1000;
  for (const n of COUNTS) {
    await page.goto(URL_);
    await page.waitForSelector('body[data-ready]');
    // The record filled with n runs, in one transaction, then the page again.
    await page.evaluate(async ({ runs, table }) => {
      localStorage.clear();
      localStorage.setItem('bocal.quenvartis.dat', table);
      await new Promise((resolve, reject) => {
        const open = indexedDB.open('bocal-record');
        open.onsuccess = () => {
          const tx = open.result.transaction(['runs', 'deleted'], 'readwrite');
          tx.objectStore('runs').clear();
          tx.objectStore('deleted').clear();
          for (const r of runs) tx.objectStore('runs').put(r);
          tx.oncomplete = () => { open.result.close(); resolve(); };
          tx.onabort = () => reject(tx.error);
        };
      });
    }, { runs: records(n), table: WORKED_TABLE });
    await page.reload();
    await page.waitForSelector('body[data-ready]');
    const keep = [];
    const remove = [];
    for (let r = 0; r < repeats; r++) {
      // Keeping: the run's answers sent, the closing prompt waiting; the
      // measured part is its Enter until the run is listed.
      if (await page.isVisible('#new-run')) await page.click('#new-run');
      await page.evaluate(() => window.bocalIdle());
      const devs = WORKED_ANSWERS[0].split(' ');
      for (let i = 0; i < 6; i++) await page.fill(`#dev-${i + 1}`, devs[i]);
      await page.fill('#dim-d0', WORKED_ANSWERS[1]);
      await page.fill('#dim-dL', WORKED_ANSWERS[2]);
      await page.fill('#dim-l', WORKED_ANSWERS[3]);
      await page.click('#send-answers');
      await page.waitForFunction(() => window.bocalSent().length === 4);
      await page.evaluate(() => window.bocalIdle());
      for (const [what, into] of [['keep', keep], ['delete', remove]]) {
        if (what === 'delete') {
          await page.evaluate(() => {
            const rows = document.querySelectorAll('#runs tbody tr');
            rows[rows.length - 1].querySelector('button.delete-run').click();
          });
        }
        const since = Date.now();
        const before = await taskTime();
        await page.evaluate(untilListed, what);
        await page.evaluate(untilSettled, since);
        into.push((await taskTime()) - before);
      }
    }
    const listed = await page.$$eval('#runs tbody tr', (r) => r.length);
    // The confirmation alone, opened and answered "Keep", for comparison.
    const dialog = [];
    for (let r = 0; r < repeats; r++) {
      await page.evaluate(() => document.querySelector('#runs tbody tr button.delete-run').click());
      const before = await taskTime();
      await page.evaluate(() => new Promise((resolve) => {
        document.getElementById('confirm-no').click();
        requestAnimationFrame(() => requestAnimationFrame(() => resolve(true)));
      }));
      dialog.push((await taskTime()) - before);
    }
    rows.push({ n, keep: median(keep), remove: median(remove), dialog: median(dialog), listed });
  }
} finally {
  await browser.close();
}

console.log(`main-thread work in Chromium, median of ${repeats}; target <= ${TARGET_MS} ms`);
let ok = true;
for (const { n, keep, remove, dialog, listed } of rows) {
  const pass = keep <= TARGET_MS && remove <= TARGET_MS;
  ok &&= pass;
  console.log(`${String(n).padStart(4)} runs kept: keeping a run ${keep.toFixed(1).padStart(6)} ms, deleting one ${remove.toFixed(1).padStart(6)} ms `
    + `(of which closing the confirmation, as "Keep" alone costs: ${dialog.toFixed(1)} ms) (${listed} rows listed) ${pass ? 'ok' : 'ABOVE TARGET'}`);
}
process.exitCode = ok ? 0 : 1;
