// The page's content policy. The built page carries one policy, first in
// its head, that refuses every kind of request and allows only the page's
// own script and style sheet, by their hashes. In each browser present the
// page runs the worked example under it exactly as without it (the same
// screen, the same terminal, cell for cell), and every kind of request tried
// from inside the page, to its own server and to another port, is refused and
// reaches neither server.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { gunzipSync } from 'node:zlib';
import { DRIVERS } from './drivers.mjs';
import { noPageErrors, openPage, status, transcript, typeLine } from './in-page.mjs';
import { SITE, WORKED_ANSWERS } from './paths.mjs';
import { workedExampleScreen } from './screens.mjs';
import { DIRECTIVE, recordingServer, refusedOtherwise, tryRequests } from './requests.mjs';

const BUILT = readFileSync(join(SITE, 'index.html'), 'utf8');
const sha256 = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

// The page's <meta> policies, their place in the page and their text.
const META = /<meta\s[^>]*http-equiv\s*=\s*["']?content-security-policy["']?[^>]*>/gi;
const unescape = (text) => text.replace(/&quot;/g, '"').replace(/&#39;/g, '\'').replace(/&amp;/g, '&');
function policies(html) {
  return [...html.matchAll(META)].map((m) => ({
    at: m.index,
    text: unescape(/\scontent\s*=\s*"([^"]*)"/i.exec(m[0])[1]),
  }));
}

// A policy's directives: name -> list of values, in order.
function directives(text) {
  const map = new Map();
  for (const part of text.split(';').map((p) => p.trim()).filter(Boolean)) {
    const [name, ...values] = part.split(/\s+/);
    assert.ok(!map.has(name.toLowerCase()), `${name} given twice: a browser keeps the first only`);
    map.set(name.toLowerCase(), values);
  }
  return map;
}

// The inline <script> and <style> elements of the page, with their text as
// written (the build writes them with LF alone, so that the parser passes
// that text on unchanged).
const scripts = (html) => [...html.matchAll(/<script([^>]*)>([\s\S]*?)<\/script>/gi)].map((m) => ({ attributes: m[1], text: m[2] }));
const styles = (html) => [...html.matchAll(/<style([^>]*)>([\s\S]*?)<\/style>/gi)].map((m) => ({ attributes: m[1], text: m[2] }));
const runs = (script) => !/\stype\s*=/i.test(script.attributes) || /\stype\s*=\s*["']?(text\/javascript|module)["']?/i.test(script.attributes);

// Every fetch the page could make is refused by name; images are allowed as
// data: URLs only (the page's empty icon), which make no request.
const REFUSED = ['default-src', 'connect-src', 'font-src', 'media-src', 'frame-src', 'child-src', 'worker-src',
  'object-src', 'manifest-src', 'form-action', 'base-uri'];

test('the built page has one content policy, first in its head, naming the hashes of its two scripts and its one style sheet', () => {
  const found = policies(BUILT);
  assert.equal(found.length, 1, 'one policy');
  const [policy] = found;
  const firstLoad = BUILT.search(/<(link|style|script|img|iframe|base)\b/i);
  assert.ok(policy.at < firstLoad, 'the policy comes before anything that loads or runs');
  assert.ok(policy.at < BUILT.search(/<\/head>/i), 'in the head');

  const running = scripts(BUILT).filter(runs);
  assert.equal(running.length, 1, 'one script runs as the page loads');
  assert.equal(running[0].attributes.trim(), '', 'an inline script, no src');
  const data = scripts(BUILT).filter((s) => !runs(s));
  assert.deepEqual(data.map((s) => s.attributes.trim()), [
    'type="application/json" id="bocal-first"', 'type="application/octet-stream" id="bocal-wasm"', 'type="text/plain" id="bocal-panels"',
    'type="text/plain" id="bocal-panels-markup"',
  ], 'the first screen, the module, the panels\' script and their markup are data blocks');
  // The panels' script, which the first runs once its prompt is shown: the
  // block holds it packed (gzip, then base64), and the hash is of the text run.
  const panels = { text: gunzipSync(Buffer.from(data[2].text, 'base64')).toString('utf8') };
  const sheets = styles(BUILT);
  assert.equal(sheets.length, 1, 'one style sheet');
  for (const text of [running[0].text, panels.text, sheets[0].text]) assert.ok(!text.includes('\r'), 'no CR for the parser to change');

  const d = directives(policy.text);
  const expected = new Map([
    ...REFUSED.map((name) => [name, ['\'none\'']]),
    ['script-src', [sha256(running[0].text), sha256(panels.text), '\'wasm-unsafe-eval\'']],
    ['style-src', [sha256(sheets[0].text)]],
    ['style-src-elem', [sha256(sheets[0].text)]],
    ['style-src-attr', ['\'unsafe-inline\'']],
    ['img-src', ['data:']],
  ]);
  assert.deepEqual(new Map([...d].sort()), new Map([...expected].sort()), policy.text);
  // frame-ancestors cannot be given in a <meta> policy; the page's host sends it.
  assert.ok(!d.has('frame-ancestors'));
});

// The built page with a first script that keeps every violation the page
// reports, allowed by its own hash beside the page's; the policy is
// otherwise the page's. (Firefox and WebKit are driven without a way to run
// a script before the page's own.)
const RECORDER = 'window.bocalViolations=[];document.addEventListener("securitypolicyviolation",(e)=>window.bocalViolations.push({directive:e.effectiveDirective,uri:e.blockedURI}));';
function recorded(html) {
  const [policy] = policies(html);
  const withRecorder = policy.text.replace(/script-src /, `script-src ${sha256(RECORDER)} `);
  const meta = `<meta http-equiv="Content-Security-Policy" content="${withRecorder}"><script>${RECORDER}</script>`;
  return html.replace(META, () => meta);
}
// The built page without its policy.
const unpoliced = (html) => html.replace(META, '');

// Run in the page: the violations reported so far, and then none.
const takeViolations = () => window.bocalViolations.splice(0);

// Run in the page: how the terminal is laid out and drawn. Its size and its
// cells' size; the styles its run-time sheets give (the rows' colour and
// font, the cells' display, the scroll bar's slider).
const terminalLook = () => {
  const size = (el) => {
    const r = el.getBoundingClientRect();
    return [r.width, r.height];
  };
  const styleOf = (selector, ...names) => {
    const el = document.querySelector(selector);
    return el && Object.fromEntries(names.map((n) => [n, getComputedStyle(el)[n]]));
  };
  return {
    terminal: size(document.getElementById('terminal')),
    screen: size(document.querySelector('#terminal .xterm-screen')),
    row: size(document.querySelector('#terminal .xterm-rows > div')),
    rows: styleOf('#terminal .xterm-rows', 'color', 'fontFamily', 'fontSize', 'whiteSpace', 'pointerEvents'),
    cell: styleOf('#terminal .xterm-rows span', 'display', 'verticalAlign', 'color'),
    slider: styleOf('#terminal .xterm-scrollable-element > .scrollbar > .slider', 'backgroundColor'),
    background: styleOf('#terminal .xterm-viewport', 'backgroundColor'),
    adopted: document.adoptedStyleSheets.length,
    styleElements: document.querySelectorAll('style').length,
  };
};

// Run in the page: code that is not the page's own, each kind tried in turn:
// whether it ran, and the violations reported. (Code the test sends is run
// by the browser's automation, which may eval at will: what is tried here is
// compiled by the page itself.)
const tryCode = async () => {
  const later = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const attempts = {
    'a string timer': () => setTimeout('window.bocalRan = true'),
    'an inline script': () => {
      const s = document.createElement('script');
      s.textContent = 'window.bocalRan = true';
      document.body.append(s);
    },
    'an inline handler': () => {
      const d = document.createElement('div');
      d.setAttribute('onclick', 'window.bocalRan = true');
      document.body.append(d);
      d.click();
    },
    'a javascript: link': () => {
      const a = document.createElement('a');
      a.href = 'javascript:window.bocalRan=true';
      document.body.append(a);
      a.click();
    },
    'an inline style sheet': () => {
      const s = document.createElement('style');
      s.textContent = '#terminal { visibility: hidden }';
      document.head.append(s);
    },
  };
  const results = [];
  for (const [kind, attempt] of Object.entries(attempts)) {
    window.bocalViolations.length = 0;
    window.bocalRan = false;
    attempt();
    await later(150);
    const ran = window.bocalRan || getComputedStyle(document.getElementById('terminal')).visibility === 'hidden';
    results.push({ kind, ran, directives: window.bocalViolations.splice(0).map((v) => v.directive) });
  }
  return results;
};
const CODE_DIRECTIVE = {
  'a string timer': 'script-src', 'an inline script': 'script-src-elem', 'an inline handler': 'script-src-attr',
  'a javascript: link': 'script-src-elem', 'an inline style sheet': 'style-src-elem',
};

// The worked example typed key by key; the screen it leaves.
async function workedExample(driver, url) {
  await openPage(driver, url);
  for (const answer of WORKED_ANSWERS) await typeLine(driver, answer);
  await typeLine(driver, '');
  assert.equal(await driver.evaluate(status), '0');
  return driver.evaluate(transcript);
}

const click = (id) => {
  document.getElementById(id).click();
  return true;
};

for (const d of DRIVERS) {
  describe(`${d.name}: the page under its policy`, { skip: d.missing }, () => {
    let driver;
    let own;
    let bare;
    let other;
    before(async () => {
      driver = await d.launch();
      own = await recordingServer({ '/': recorded(BUILT) });
      bare = await recordingServer({ '/': unpoliced(BUILT) });
      other = await recordingServer();
      await driver.setViewport(1280, 800);
      console.log(`${driver.name} ${driver.version}`);
    });
    after(async () => {
      await driver?.close();
      await Promise.all([own, bare, other].map((s) => s?.close()));
    });

    test('the worked example reports no violation, shows the same screen and draws the terminal as without the policy; both downloads work', async () => {
      assert.equal(await workedExample(driver, bare.url), workedExampleScreen());
      const without = await driver.evaluate(terminalLook);

      own.seen.length = 0;
      assert.equal(await workedExample(driver, own.url), workedExampleScreen());
      const under = await driver.evaluate(terminalLook);
      assert.deepEqual(await driver.evaluate(takeViolations), []);
      // The terminal's three run-time sheets are adopted: no <style> of its own.
      assert.deepEqual({ adopted: under.adopted, styleElements: under.styleElements }, { adopted: 3, styleElements: 1 });
      assert.deepEqual(under, without);
      assert.equal(under.rows.color, 'rgb(255, 255, 255)', 'the theme\'s text colour');

      const session = await driver.download(() => driver.evaluate(click, 'save-session'));
      assert.deepEqual([session.name, session.text], ['bocal-session.txt', workedExampleScreen()]);
      const table = await driver.download(() => driver.evaluate(click, 'download-table'));
      assert.equal(table.name, 'quenvartis.dat');
      assert.deepEqual(await driver.evaluate(takeViolations), []);
      assert.deepEqual(own.seen, ['GET /'], 'the page asks for nothing beyond itself');
      await noPageErrors(driver);
    });

    test('every kind of request tried from inside the page is refused, to its own server and to another port, and neither server sees it', async () => {
      own.seen.length = 0;
      await openPage(driver, own.url);
      const results = await driver.evaluate(tryRequests, { own: own.url, other: other.url });
      assert.equal(results.length, 2 * Object.keys(DIRECTIVE).length);
      for (const r of results) {
        const what = `${r.kind} to ${r.where} (${r.outcome}): ${JSON.stringify(r.violations)}`;
        assert.ok(!['loaded', 'open'].includes(r.outcome), what);
        // Reported for the very address, or for its origin alone when that
        // is another than the page's.
        const reported = r.violations.some((v) => v.directive === DIRECTIVE[r.kind] && (v.uri === r.url || r.url.startsWith(`${v.uri}/`)));
        if (refusedOtherwise(driver.name, r)) assert.deepEqual(r.violations, [], what);
        else assert.ok(reported, what);
      }
      assert.deepEqual(own.seen, ['GET /'], 'only the page itself');
      assert.deepEqual(other.seen, []);
    });

    test('no code but the page\'s own runs: a string timer, an inline script, an inline handler, a javascript: link, an inline style sheet are refused', async () => {
      await openPage(driver, own.url);
      const results = await driver.evaluate(tryCode);
      assert.deepEqual(results, Object.entries(CODE_DIRECTIVE).map(([kind, directive]) => ({ kind, ran: false, directives: [directive] })));
    });

    // Last: the page's terminal is gone afterwards.
    test('the terminal\'s run-time sheets follow it: a new theme recolours it, and once disposed of it leaves none behind', async () => {
      await openPage(driver, own.url);
      const look = await driver.evaluate(async () => {
        const terminal = window.bocalTerminal;
        const rows = document.querySelector('#terminal .xterm-rows');
        terminal.options.theme = { foreground: '#102030', background: '#fafafa' };
        await new Promise((resolve) => requestAnimationFrame(resolve));
        const colour = getComputedStyle(rows).color;
        const sheets = document.adoptedStyleSheets.length;
        terminal.dispose();
        return { colour, sheets, left: document.adoptedStyleSheets.length };
      });
      assert.deepEqual(look, { colour: 'rgb(16, 32, 48)', sheets: 3, left: 0 });
      assert.deepEqual(await driver.evaluate(takeViolations), []);
    });
  });
}

// Chromium alone runs a script before the page's own: the page as built,
// with no script added, reports no violation from its first byte; its
// terminal is drawn pixel for pixel as without the policy; and the texts the
// browser parsed hash to the policy's hashes.
const chromium = DRIVERS.find((x) => x.name === 'Chromium');
describe('Chromium: the page as built', { skip: chromium.missing }, () => {
  let driver;
  let built;
  let bare;
  before(async () => {
    driver = await chromium.launch();
    built = await recordingServer({ '/': BUILT });
    bare = await recordingServer({ '/': unpoliced(BUILT) });
    await driver.page.addInitScript(() => {
      window.bocalViolations = [];
      document.addEventListener('securitypolicyviolation', (e) => window.bocalViolations.push({ directive: e.effectiveDirective, uri: e.blockedURI }));
    });
  });
  after(async () => {
    await driver?.close();
    await Promise.all([built, bare].map((s) => s?.close()));
  });

  const terminalShot = async () => {
    await driver.page.evaluate(() => document.activeElement.blur());
    return driver.page.locator('#terminal').screenshot({ animations: 'disabled', caret: 'hide' });
  };

  test('the worked example with no violation at all, served and opened as a file; the terminal\'s picture is the one without the policy', async () => {
    await workedExample(driver, bare.url);
    const without = await terminalShot();
    await workedExample(driver, built.url);
    assert.deepEqual(await driver.evaluate(takeViolations), []);
    assert.ok((await terminalShot()).equals(without), 'the same pixels');
    assert.deepEqual(built.seen, ['GET /']);
    await workedExample(driver, pathToFileURL(join(SITE, 'index.html')).href);
    assert.deepEqual(await driver.evaluate(takeViolations), []);
  });

  test('the script and style sheet the browser parsed hash to the policy\'s hashes', async () => {
    await openPage(driver, built.url);
    const parsed = await driver.page.evaluate(async () => {
      const hash = async (text) => {
        const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text));
        return `'sha256-${btoa(String.fromCharCode(...new Uint8Array(digest)))}'`;
      };
      const script = [...document.scripts].filter((s) => !s.type);
      return {
        policy: document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
        scripts: await Promise.all(script.map((s) => hash(s.textContent))),
        styles: await Promise.all([...document.querySelectorAll('style')].map((s) => hash(s.textContent))),
      };
    });
    const d = directives(parsed.policy);
    // The first script, and the panels' that it ran from its text.
    assert.deepEqual(parsed.scripts.sort(), d.get('script-src').slice(0, 2).sort());
    assert.deepEqual(parsed.styles, d.get('style-src-elem'));
  });
});
