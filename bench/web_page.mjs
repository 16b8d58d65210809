// The page's figures: the size of bocal.wasm and of the whole page
// (uncompressed and gzip), then in headless Chromium, in one run of 20 loads
// each (default): the time from navigation to the first prompt on screen
// beside a floor page that only loads the terminal library and writes one
// line, the two loaded in turn; then the worked example's run in the page,
// from its first answer to the exit status on screen. Medians; the targets
// beside them.
//   node bench/web_page.mjs [LOADS]     (after scripts/test-web, or with
//   BOCAL_WASM and BOCAL_WEB_DIR set as for it)
import { createRequire } from 'node:module';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const requireWeb = createRequire(join(root, 'web', 'package.json'));
const { build } = requireWeb('esbuild');
const { launchBrowser } = await import(join(root, 'web', 'tests', 'browser.mjs'));
const { serveFolder } = await import(join(root, 'web', 'tests', 'static-server.mjs'));
const { WASM, SITE, WORKED_ANSWERS, WORKED_TABLE } = await import(join(root, 'web', 'tests', 'paths.mjs'));

const loads = Number(process.argv[2] ?? 20);
const KiB = 1024;
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const gz = (b) => gzipSync(b, { level: 9 }).length;

const wasm = readFileSync(WASM);
const page = readFileSync(join(SITE, 'index.html'));
console.log(`bocal.wasm           ${wasm.length} bytes (${(wasm.length / KiB).toFixed(1)} KiB), gzip ${gz(wasm)}   target <= 300 KiB`);
console.log(`page (index.html)    ${page.length} bytes (${(page.length / KiB).toFixed(1)} KiB), gzip ${gz(page)}   target <= 1024 KiB`);

// The floor page, built as the page is: one HTML file, script and styles inline.
const work = mkdtempSync(join(tmpdir(), 'bocal-web-bench-'));
const floorScript = (await build({
  entryPoints: [join(root, 'bench', 'web_floor.js')],
  bundle: true, minify: true, format: 'iife', write: false, legalComments: 'none',
  nodePaths: [join(root, 'web', 'node_modules')],
})).outputFiles[0].text;
const floorStyle = readFileSync(requireWeb.resolve('@xterm/xterm/css/xterm.css'), 'utf8');
writeFileSync(join(work, 'floor.html'), `<!doctype html><html><head><meta charset="utf-8"><title>floor</title><style>${floorStyle}</style></head>`
  + `<body><div id="terminal"></div><script>${floorScript.replace(/<\/script/gi, '<\\/script')}</script></body></html>`);
writeFileSync(join(work, 'index.html'), page);

const server = await serveFolder(work);
const browser = await launchBrowser();
const sample = { floor: [], page: [], run: [] };
try {
  const markAfter = async (url, mark) => {
    const tab = await browser.context.newPage();
    await tab.goto(url);
    await tab.waitForSelector('body[data-ready]');
    const at = await tab.evaluate((name) => performance.getEntriesByName(name)[0].startTime, mark);
    return { tab, at };
  };
  // A tab is closed and the browser left a moment before the next load, so
  // that no load shares the processor with the last one's teardown.
  const close = async (tab) => {
    await tab.close();
    await new Promise((resolve) => setTimeout(resolve, 150));
  };
  // First the loads to the first line on screen, the page's and the floor's
  // in turn; nothing else happens in those tabs.
  for (let i = 0; i < loads; i++) {
    const order = i % 2 ? ['page', 'floor'] : ['floor', 'page'];
    for (const which of order) {
      const { tab, at } = which === 'floor'
        ? await markAfter(`${server.url}floor.html`, 'floor-line')
        : await markAfter(`${server.url}index.html`, 'bocal-first-prompt');
      sample[which].push(at);
      await close(tab);
    }
  }
  // Then the worked example in as many loads of the page, as typed keys all
  // at once: the time until its exit status is shown includes every run of
  // the program. (The runs leave the engine optimising the module in the
  // background, which would weigh on the next load if they came between.)
  for (let i = 0; i < loads; i++) {
    const { tab } = await markAfter(`${server.url}index.html`, 'bocal-first-prompt');
    const table = await tab.inputValue('#table');
    if (table !== WORKED_TABLE) throw new Error('the bench expects the example table');
    sample.run.push(await tab.evaluate((answers) => new Promise((resolve) => {
      const status = document.getElementById('status');
      const start = performance.now();
      new MutationObserver(() => {
        if (status.dataset.status === '0') requestAnimationFrame(() => resolve(performance.now() - start));
      }).observe(status, { attributes: true });
      for (const a of answers) window.bocalTerminal.input(`${a}\r`);
      window.bocalTerminal.input('\r');
    }), WORKED_ANSWERS));
    await close(tab);
  }
} finally {
  await browser.close();
  await server.close();
  rmSync(work, { recursive: true, force: true });
}
const floor = median(sample.floor);
const first = median(sample.page);
console.log(`navigation to one line, floor page     median ${floor.toFixed(1)} ms over ${loads} loads`);
console.log(`navigation to the first prompt         median ${first.toFixed(1)} ms over ${loads} loads, ${(first / floor).toFixed(3)} x floor   target <= 1.10 x`);
// Each load of the page beside the floor load next to it: less swayed by
// what else the machine runs meanwhile.
const paired = median(sample.page.map((p, i) => p / sample.floor[i]));
console.log(`the same, paired load by load             median ratio ${paired.toFixed(3)} x floor`);
console.log(`worked example in the page             median ${median(sample.run).toFixed(1)} ms (five runs of the program from the first answer to the exit status)`);
