// The served form of the page (build/web/bocal-web-VERSION/served), from a
// server on localhost, in Chromium: its manifest parses and makes the page
// installable, its service worker activates and keeps the page, so that
// with the network cut a reload shows the first prompt and the worked
// example runs to its report; a new version put up is taken only once the
// page has said so and the maker has asked, the runs kept staying; and the
// page makes no request outside its own origin, even when it tries.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromiumMissing, launchChromium } from './chromium.mjs';
import { status, transcript, typeLine, waitFor } from './in-page.mjs';
import { SITE, VERSION, WORKED_ANSWERS } from './paths.mjs';
import { workedExampleScreen } from './screens.mjs';
import { recordingServer, tryRequests } from './requests.mjs';
import { panelsMarkup, withPanelsMarkup } from './packed-page.mjs';
import { serveFolder } from '../tools/serve.mjs';
import { manifest as builtManifest, writeServedForm } from '../tools/served.mjs';

const SERVED = join(SITE, 'served');
const WEB = join(SITE, '..', '..', '..', 'web');

// Width and height of a PNG file, from its header.
function pngSize(bytes) {
  assert.deepEqual([...bytes.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], 'a PNG signature');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

const ready = () => document.body.dataset.ready === 'true';
const keptRuns = () => new Promise((resolve, reject) => {
  const open = indexedDB.open('bocal-record');
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const request = open.result.transaction('runs').objectStore('runs').count();
    request.onsuccess = () => {
      open.result.close();
      resolve(request.result);
    };
  };
});

async function workedExample(driver) {
  for (const answer of WORKED_ANSWERS) await typeLine(driver, answer);
  await typeLine(driver, '');
  assert.equal(await driver.evaluate(status), '0');
  assert.equal(await driver.evaluate(transcript), workedExampleScreen());
}

describe('the served form, installed and offline', { skip: chromiumMissing() }, () => {
  let dir;
  let server;
  let driver;
  const requests = [];
  before(async () => {
    // A copy that the test can replace with a new version, as a host would.
    dir = mkdtempSync(join(tmpdir(), 'bocal-served-'));
    cpSync(SERVED, join(dir, 'first'), { recursive: true });
    server = await serveFolder(join(dir, 'first'));
    driver = await launchChromium();
    // The requests that went out and were answered; one the policy refuses
    // never leaves the browser (it fails, and is checked below).
    driver.page.context().on('requestfinished', (r) => requests.push(r.url()));
  });
  after(async () => {
    await driver?.close();
    await server?.close();
    if (dir) rmSync(dir, { recursive: true, force: true });
  });

  test('the manifest: name, standalone, start URL and two PNG icons of its sizes; Chromium finds the page installable', async () => {
    const manifest = JSON.parse(readFileSync(join(SERVED, 'manifest.webmanifest'), 'utf8'));
    assert.equal(manifest.short_name, 'bocal');
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.start_url, './');
    assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
    assert.deepEqual(manifest.icons.map((i) => i.sizes), ['192x192', '512x512']);
    for (const icon of manifest.icons) {
      const [w, h] = pngSize(readFileSync(join(SERVED, icon.src)));
      assert.equal(`${w}x${h}`, icon.sizes, icon.src);
    }
    await driver.goto(server.url);
    await waitFor(driver, ready, 'the page ready');
    await driver.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    const cdp = await driver.page.context().newCDPSession(driver.page);
    const parsed = await cdp.send('Page.getAppManifest');
    assert.deepEqual(parsed.errors, []);
    assert.ok(parsed.url.endsWith('/manifest.webmanifest'), parsed.url);
    const installable = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installable.installabilityErrors, []);
  });

  test('the worker activates and takes the page; with the network cut a reload shows the first prompt and the worked example runs', async () => {
    await driver.goto(server.url);
    await waitFor(driver, ready, 'the page ready');
    assert.equal(await driver.evaluate(() => navigator.serviceWorker.ready.then((r) => r.active.state)), 'activated');
    await waitFor(driver, () => navigator.serviceWorker.controller !== null, 'the worker controlling the page');
    await driver.page.context().setOffline(true);
    try {
      await driver.page.reload();
      await waitFor(driver, ready, 'the page ready offline');
      assert.equal(await driver.evaluate(status), 'running');
      assert.ok((await driver.evaluate(transcript)).startsWith(workedExampleScreen().split('\r\n')[0]));
      await workedExample(driver);
      assert.deepEqual(driver.errors, [], 'no error in the page');
    } finally {
      await driver.page.context().setOffline(false);
    }
  });

  test('a new version put up is said on the page and taken only when asked; the runs kept stay', async () => {
    await driver.goto(server.url);
    await waitFor(driver, ready, 'the page ready');
    await waitFor(driver, () => navigator.serviceWorker.controller !== null, 'the worker controlling the page');
    const runs = await driver.evaluate(keptRuns);
    assert.ok(runs >= 1, 'the worked example kept');
    // The next version: the same page under another version's name, with its
    // own worker. (Its title is the page's words, in the page's language.)
    const shownVersion = () => document.getElementById('page-version').textContent;
    const page = withPanelsMarkup(readFileSync(join(SERVED, 'index.html'), 'utf8'),
      (markup) => markup.replace(/(<span id="page-version">)[^<]*</, '$1the next version<'));
    assert.match(panelsMarkup(page), /the next version/);
    writeServedForm(join(dir, 'next'), { page, version: VERSION, web: WEB });
    server.serve(join(dir, 'next'));
    await driver.page.reload();
    await waitFor(driver, ready, 'the page ready');
    await waitFor(driver, () => !document.getElementById('update').hidden, 'the new version said', 15000);
    assert.notEqual(await driver.evaluate(shownVersion), 'the next version', 'still the version in use until asked');
    await Promise.all([driver.page.waitForNavigation(), driver.evaluate(() => document.getElementById('take-update').click())]);
    await waitFor(driver, ready, 'the new version ready');
    assert.equal(await driver.evaluate(shownVersion), 'the next version');
    assert.equal(await driver.evaluate(keptRuns), runs);
    assert.equal(await driver.evaluate(() => document.getElementById('update').hidden), true);
  });

  test('every request the page made stayed on its origin; requests it tries elsewhere are refused and reach nothing', async () => {
    const other = await recordingServer();
    try {
      await driver.page.addInitScript(() => {
        window.bocalViolations = [];
        document.addEventListener('securitypolicyviolation', (e) => window.bocalViolations.push({ directive: e.effectiveDirective, uri: e.blockedURI }));
      });
      await driver.goto(server.url);
      await waitFor(driver, ready, 'the page ready');
      const results = await driver.evaluate(tryRequests, { other: other.url });
      for (const r of results) {
        assert.ok(r.kind === 'worker' || r.violations.length > 0, `${r.kind} to another origin refused by the policy (${r.outcome})`);
      }
      assert.deepEqual(other.seen, [], 'nothing reached the other server');
      const origin = new URL(server.url).origin;
      const outside = requests.filter((url) => !url.startsWith(`${origin}/`) && !/^(data|blob):/.test(url));
      assert.deepEqual(outside, []);
      assert.ok(requests.some((url) => url.endsWith('/sw.js')) && requests.some((url) => url.endsWith('/manifest.webmanifest')));
    } finally {
      await other.close();
    }
  });

  test('the served policy differs from the single file\'s by its manifest, its icons and its worker, from its own origin alone', () => {
    const policy = (html) => new Map(/http-equiv="Content-Security-Policy" content="([^"]*)"/.exec(html)[1].replace(/&#39;|&quot;/g, "'")
      .split(';').map((d) => d.trim().split(/\s+/)).map(([name, ...values]) => [name, values.join(' ')]));
    const single = policy(readFileSync(join(SITE, 'index.html'), 'utf8'));
    const served = policy(readFileSync(join(SERVED, 'index.html'), 'utf8'));
    const changed = [...served].filter(([name, value]) => single.get(name) !== value);
    assert.deepEqual(new Map(changed), new Map([['manifest-src', "'self'"], ['worker-src', "'self'"], ['img-src', "data: 'self'"]]));
    assert.deepEqual([...single.keys()].sort(), [...served.keys()].sort());
    assert.equal(served.get('connect-src'), "'none'");
  });

  test('the manifest the build writes is the one served', () => {
    assert.deepEqual(JSON.parse(readFileSync(join(SERVED, 'manifest.webmanifest'), 'utf8')), builtManifest(VERSION));
  });
});
