// The page for people who do not use it as its author does: axe-core's
// checks of WCAG 2.2 A and AA at a desktop window's size and a phone's, at
// the start and with a finished result; a walk through the page with the
// keyboard alone, where every stop shows its focus; and, where Chromium can
// emulate them, a touch phone and a window zoomed to 200%.
import assert from 'node:assert/strict';
import { KEY } from './remote-browser.mjs';
import { runCases } from './drivers.mjs';
import { axeViolations, describeViolations } from './axe.mjs';
import { openPage, paste, settle, shown, status, transcript, typeLine, waitFor, widths } from './in-page.mjs';
import { WORKED_ANSWERS } from './paths.mjs';
import { workedExampleScreen } from './screens.mjs';

async function assertNoViolations(driver, when) {
  const violations = await axeViolations(driver);
  assert.equal(violations.length, 0, `axe in ${driver.name}, ${when}:\n${describeViolations(violations)}`);
}

async function assertNoSidewaysScroll(driver, when) {
  const w = await driver.evaluate(widths);
  assert.ok(w.scroll <= w.inner, `${when}, the page is ${w.scroll} pixels wide in a ${w.inner} pixel window`);
}

// The worked example, all at once, to its end: the result is shown.
async function finishWorkedExample(driver) {
  await driver.evaluate(paste, `${WORKED_ANSWERS.join('\n')}\n\n`);
  await waitFor(driver, () => document.getElementById('status').dataset.status !== 'running', 'the worked example ends');
  await settle(driver);
  assert.equal(await driver.evaluate(status), '0');
  assert.equal(await driver.evaluate(shown, 'result'), true);
}

const SIZES = [{ width: 1280, height: 800 }, { width: 390, height: 844 }];
const axeCases = SIZES.flatMap(({ width, height }) => [
  {
    name: `axe finds no WCAG 2.2 A or AA violation at ${width}x${height} at the start`,
    async run(driver, site) {
      await driver.setViewport(width, height);
      await openPage(driver, site.served);
      await assertNoViolations(driver, `${width}x${height}, at the start`);
    },
  },
  {
    name: `axe finds no WCAG 2.2 A or AA violation at ${width}x${height} with the tuner's settings changed`,
    async run(driver, site) {
      await driver.setViewport(width, height);
      await openPage(driver, site.served);
      // An instrument chosen (its key then fixed), five takes, blind
      // measuring, a limit out of range said beside its field, and the
      // large reading.
      await driver.evaluate(() => {
        const set = (id, value) => {
          const e = document.getElementById(id);
          if (e.type === 'checkbox') e.checked = value;
          else e.value = value;
          e.dispatchEvent(new Event('change'));
        };
        set('instrument', 'englishHorn');
        set('takes', '5');
        set('blind', true);
        set('outlier', '40');
        document.getElementById('large-reading').click();
      });
      await settle(driver);
      const expected = { en: 'Write a number of cents from 0.5 to 20.', fr: 'Écrivez un nombre de cents de 0,5 à 20.' }[driver.language ?? 'en'];
      assert.equal(await driver.evaluate(() => document.getElementById('outlier-error').textContent), expected);
      await assertNoViolations(driver, `${width}x${height}, with the tuner's settings changed`);
    },
  },
  {
    name: `axe finds no WCAG 2.2 A or AA violation at ${width}x${height} with a finished worked example`,
    async run(driver, site) {
      await driver.setViewport(width, height);
      await openPage(driver, site.served);
      await finishWorkedExample(driver);
      await assertNoViolations(driver, `${width}x${height}, with the worked example's result`);
    },
  },
]);

const where = (f) => `${f.tag}${f.id ? `#${f.id}` : ''}${f.label ? ` "${f.label}"` : ''} in ${f.within.join(' < ') || 'the page'}`;
const inTerminal = (f) => f.within.includes('terminal');

// Tab after Tab until the element with the id has the keyboard; every stop
// on the way must show its focus. Fails, naming the stops, if it does not
// come within a page's worth of stops or Tab falls back into the console.
async function tabTo(driver, id, stops) {
  for (let i = 0; i < 40; i++) {
    await driver.press(KEY.Tab);
    const f = await driver.focused();
    stops.push(where(f));
    assert.ok(f.ring, `${driver.name} shows no focus at ${where(f)}`);
    if (f.id === id) return;
    assert.ok(!inTerminal(f), `Tab went back into the console before #${id}: ${stops.join(' -> ')}`);
  }
  assert.fail(`Tab never reached #${id}: ${stops.join(' -> ')}`);
}

// From the page's load with keys alone: the dialogue in the console, out of
// it by Escape then Tab, "Save the session" by Tab and Enter, then the
// table's text by Tab, and typing there changes it.
const walk = {
  name: 'with the keyboard alone: the dialogue, out of the console, "Save the session", the table, on round the page to its first link and never into the console, and every stop shows its focus',
  async run(driver, site) {
    await openPage(driver, site.served);
    const stops = [];
    const start = await driver.focused();
    assert.ok(inTerminal(start), `the console has the keyboard at the start, not ${where(start)}`);
    assert.ok(start.ring, `the console shows it has the keyboard: ${where(start)}`);
    for (const answer of [...WORKED_ANSWERS, '']) await typeLine(driver, answer);
    assert.equal(await driver.evaluate(status), '0');
    assert.equal(await driver.evaluate(transcript), workedExampleScreen());

    await driver.keys([KEY.Escape, KEY.Tab]);
    const out = await driver.focused();
    stops.push(where(out));
    assert.ok(!inTerminal(out), `Escape then Tab leaves the console: ${where(out)}`);
    assert.ok(out.ring, `${driver.name} shows no focus at ${where(out)}`);
    if (out.id !== 'save-session') await tabTo(driver, 'save-session', stops);
    const file = await driver.download(() => driver.press(KEY.Enter));
    assert.equal(file.name, 'bocal-session.txt');
    assert.equal(file.text, workedExampleScreen());
    assert.equal((await driver.focused()).id, 'save-session', 'the keyboard stays on the button');

    await tabTo(driver, 'table', stops);
    const before = await driver.evaluate(() => document.getElementById('table').value);
    await driver.type('1 ');
    const { text, caret } = await driver.evaluate(() => {
      const table = document.getElementById('table');
      return { text: table.value, caret: table.selectionStart };
    });
    assert.notEqual(text, before, 'typing changes the table');
    assert.equal(text.slice(caret - 2, caret), '1 ', 'what is typed goes in at the caret');
    assert.equal(text.slice(0, caret - 2) + text.slice(caret), before);

    // On past the page's last control: Tab comes round to the link to the
    // form, first in the page, and never into the console.
    for (let i = 0; ; i++) {
      assert.ok(i < 200, `Tab never came round: ${stops.slice(-10).join(' -> ')}`);
      await driver.press(KEY.Tab);
      const f = await driver.focused();
      stops.push(where(f));
      assert.ok(!inTerminal(f), `Tab went back into the console: ${stops.slice(-6).join(' -> ')}`);
      if (f.id === 'skip') break;
    }
    // (Its ring is not asked for here: the browser's own controls had the
    // keyboard in between, and Firefox then shows no page's focus at all.)
  },
};

runCases([...axeCases, walk]);
// axe's checks again with the page in French, at both sizes: its words and
// their lang attributes.
runCases(axeCases, { language: 'fr', title: (name) => `${name}, the page in French` });

// What only Chromium emulates: a phone held upright, with touch and the
// page's viewport meta; a 1280x800 window at 200% zoom, whose page is 640
// CSS pixels wide. The page fits either without scrolling sideways, axe
// finds nothing, and on the phone the form is used by touch.
const FORM_FIELDS = ['dev-1', 'dev-2', 'dev-3', 'dev-4', 'dev-5', 'dev-6', 'dim-d0', 'dim-dL', 'dim-l'];
const fitCase = (what, width) => ({
  name: `${what}: the page is ${width} CSS pixels wide, nothing scrolls sideways and axe finds nothing, at the start and with a finished worked example`,
  async run(driver, site) {
    await openPage(driver, site.served);
    assert.equal((await driver.evaluate(widths)).inner, width);
    await assertNoSidewaysScroll(driver, `${what}, at the start`);
    await assertNoViolations(driver, `${what}, at the start`);
    await finishWorkedExample(driver);
    await assertNoSidewaysScroll(driver, `${what}, with the result`);
    await assertNoViolations(driver, `${what}, with the result`);
  },
});

runCases([
  fitCase('on a touch phone', 390),
  {
    name: 'on a touch phone the form is filled by tapping each field and sent by a tap: the console shows the typed dialogue, the run is over',
    async run(driver, site) {
      await openPage(driver, site.served);
      const values = [...WORKED_ANSWERS[0].split(' '), ...WORKED_ANSWERS.slice(1)];
      for (const [i, value] of values.entries()) {
        await driver.tap(`#${FORM_FIELDS[i]}`);
        assert.equal((await driver.focused()).id, FORM_FIELDS[i], 'a tap gives the field the keyboard');
        await driver.type(value);
      }
      await driver.tap('#send-answers');
      // The form types the closing prompt's Enter too: no tap on the console.
      await waitFor(driver, () => window.bocalSent().length === 5 && document.activeElement.id === 'result-title', 'the form sends four lines and the closing Enter');
      await settle(driver);
      assert.equal(await driver.evaluate(transcript), workedExampleScreen());
      assert.equal(await driver.evaluate(status), '0');
      assert.equal(await driver.evaluate(shown, 'result'), true);
      await assertNoViolations(driver, 'on a touch phone, with the result sent from the form');
    },
  },
], { browsers: ['Chromium'], launch: { device: 'phone' }, width: null, title: (name) => `${name}, a touch phone (390x844)` });

runCases([fitCase('at 200% zoom', 640)], {
  browsers: ['Chromium'], launch: { device: 'zoomed' }, width: null, title: (name) => `${name}, a 1280x800 window at 200% zoom`,
});

// The dark colour scheme, which Chromium emulates: axe finds nothing in it
// either, at a desktop's size and a phone's, at the start and with a
// result; and the terminal takes its dark colours.
const darkCases = SIZES.map(({ width, height }) => ({
  name: `in the dark colour scheme at ${width}x${height}, axe finds nothing at the start and with a finished worked example, and the terminal is dark with the page`,
  async run(driver, site) {
    await driver.page.emulateMedia({ colorScheme: 'dark' });
    try {
      await driver.setViewport(width, height);
      await openPage(driver, site.served);
      const colours = await driver.evaluate(() => ({
        page: getComputedStyle(document.body).backgroundColor,
        terminal: window.bocalTerminal.options.theme.background,
      }));
      assert.deepEqual(colours, { page: 'rgb(18, 18, 18)', terminal: '#1c1c1c' });
      await assertNoViolations(driver, `dark, ${width}x${height}, at the start`);
      await finishWorkedExample(driver);
      await assertNoViolations(driver, `dark, ${width}x${height}, with the worked example's result`);
    } finally {
      await driver.page.emulateMedia({ colorScheme: null });
    }
  },
}));
runCases(darkCases, { browsers: ['Chromium'], title: (name) => `${name}, dark colour scheme` });
