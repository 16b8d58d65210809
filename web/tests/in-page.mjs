// What the browser tests run in the page and how they open it, for any of
// the three drivers (chromium.mjs, firefox.mjs, webkit.mjs): each function
// here is sent as its source, so it uses nothing from this module's scope.
import assert from 'node:assert/strict';
import { screenTranscript } from '../src/console/transcript.js';
import { KEY, sleep } from './remote-browser.mjs';
import { WORKED_TABLE } from './paths.mjs';

// Until the page is set up, and then until every error it throws is kept.
// A page that is not set up within 15 seconds answers what its status says.
export const ready = () => new Promise((resolve) => {
  const started = performance.now();
  const poll = setInterval(() => {
    if (!document.body.dataset.ready && performance.now() - started > 15000) {
      clearInterval(poll);
      const status = document.getElementById('status');
      resolve(`not set up: ${status ? status.textContent : 'no status'}`);
    } else if (document.body.dataset.ready) {
      clearInterval(poll);
      window.bocalErrors = [];
      window.addEventListener('error', (e) => window.bocalErrors.push(String(e.message)));
      window.addEventListener('unhandledrejection', (e) => window.bocalErrors.push(String(e.reason)));
      resolve(true);
    }
  }, 10);
});

// Until the screen, the status and the lines sent stay the same over two of
// the terminal's writes, each followed by a frame: what a key or a line set
// going (a run of the program, its output, the echo) is then done.
const settled = () => new Promise((resolve) => {
  const t = window.bocalTerminal;
  const state = () => {
    const b = t.buffer.active;
    return [b.length, b.baseY, b.cursorX, b.cursorY, document.getElementById('status').dataset.status,
      window.bocalSent().length, document.getElementById('result').hidden].join();
  };
  let last = null;
  const round = () => t.write('', () => requestAnimationFrame(() => {
    const now = state();
    if (now === last) resolve(true);
    else {
      last = now;
      round();
    }
  }));
  round();
});

export const status = () => document.getElementById('status').dataset.status;
export const sent = () => window.bocalSent();
export const errors = () => window.bocalErrors;
// Shown: not hidden and laid out.
export const shown = (id) => {
  const el = document.getElementById(id);
  return !el.hidden && el.getClientRects().length > 0;
};
export const chartPredicted = () => [...document.querySelectorAll('#chart [class~="predicted"][data-note]')].map((e) => e.dataset.printed);
export const chartNotes = () => [...document.querySelectorAll('#chart [class~="predicted"][data-note]')].map((e) => e.dataset.note);
export const chartMeasured = () => [...document.querySelectorAll('#chart [class~="measured"][data-note]')].map((e) => e.dataset.printed);
export const dimensionsPrinted = () => [...document.querySelectorAll('#dimensions td')].map((e) => e.dataset.printed);
export const focusOn = (id) => {
  document.getElementById(id).focus();
  return document.activeElement.id;
};
export const focusTerminal = () => {
  window.bocalTerminal.focus();
  return true;
};
export const paste = (text) => {
  window.bocalTerminal.paste(text);
  return true;
};
// The page is no wider than the window: nothing scrolls sideways.
export const widths = () => ({ scroll: document.documentElement.scrollWidth, inner: window.innerWidth });
// The screen as text, by the page's own transcript of the terminal.
export const transcript = `() => (${screenTranscript})(window.bocalTerminal.buffer.active)`;

// Opens the page and waits until it is set up, its storage as it is.
export async function load(driver, url) {
  await driver.goto(url);
  assert.equal(await driver.evaluate(ready), true, `${driver.name} at ${url}`);
}

// The page afresh with the example table: a table another test edited is
// kept in the browser's storage, so it is cleared and the page opened again.
// The page's language is the driver's (runCases' language), kept as the
// maker's choice: the page opens again in it where it is not the one shown.
export async function openPage(driver, url) {
  await load(driver, url);
  const language = driver.language ?? 'en';
  const again = await driver.evaluate(([example, kept]) => {
    const text = document.getElementById('table').value;
    localStorage.clear();
    localStorage.setItem('bocal.language', kept);
    return text !== example || document.documentElement.lang !== kept;
  }, [WORKED_TABLE, language]);
  if (again) await load(driver, url);
  assert.equal(await driver.evaluate(() => document.documentElement.lang), language, 'the page speaks the language kept');
}

export const settle = (driver) => driver.evaluate(settled);

// Types a line key by key, then Enter, and waits until what it set going is
// done. slip: a wrong digit typed at the end and taken back by Backspace.
export async function typeLine(driver, text, { slip = false } = {}) {
  await driver.type(slip ? `${text}7` : text);
  if (slip) await driver.press(KEY.Backspace);
  await driver.press(KEY.Enter);
  await settle(driver);
}

// Asks the page until fn answers something true; fails with what after ms.
export async function waitFor(driver, fn, what, ms = 10000) {
  const started = Date.now();
  for (;;) {
    const value = await driver.evaluate(fn);
    if (value) return value;
    if (Date.now() - started > ms) assert.fail(`${driver.name}: ${what}, not within ${ms} ms`);
    await sleep(50);
  }
}

// No error thrown in the page since it was opened; where the driver sees
// the page's errors itself (Chromium), none since the last check either,
// load included.
export async function noPageErrors(driver) {
  const seen = [...(driver.errors?.splice(0) ?? []), ...(await driver.evaluate(errors))];
  assert.deepEqual(seen, [], `no error in ${driver.name}'s page`);
}
