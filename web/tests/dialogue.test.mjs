// The page's dialogue in each browser present (Chromium, Firefox, WebKit),
// written once: the console typed key by key through the browser's own
// keyboard events, a paste, the answer form, a phone-sized window. The
// screen is read back with the page's own transcript of the terminal.
import assert from 'node:assert/strict';
import { KEY, chord } from './remote-browser.mjs';
import { runCases } from './drivers.mjs';
import {
  chartMeasured, chartNotes, chartPredicted, dimensionsPrinted, focusOn, focusTerminal, openPage, paste, ready, sent,
  settle, shown, status, transcript, typeLine, waitFor, widths,
} from './in-page.mjs';
import { WORKED_ANSWERS } from './paths.mjs';
import { WRONG_ANSWER_CASES, reportPredicted, workedExampleScreen, wrongAnswerTail } from './screens.mjs';

const WORKED_SENT = WORKED_ANSWERS.map((a) => `${a}\n`);
const inTerminal = (focus) => focus.within.includes('terminal');

// What a finished worked example shows beside the console: the chart of the
// six notes with the report's predicted values as printed and the measured
// ones as typed, and the three proposed dimensions as printed.
// The status says so in the page's language; the program's screen is the
// same in both.
const EXIT_ZERO = { en: /^Exit status 0: normal end\./, fr: /^Code de retour 0 : fin normale\./ };
async function assertWorkedResult(driver, screen) {
  assert.equal(await driver.evaluate(status), '0');
  assert.match(await driver.evaluate(() => document.getElementById('status').textContent), EXIT_ZERO[driver.language ?? 'en']);
  assert.equal(await driver.evaluate(shown, 'result'), true, 'the result is shown');
  assert.deepEqual(await driver.evaluate(chartPredicted), reportPredicted(screen));
  assert.deepEqual(await driver.evaluate(chartNotes), ['re1', 'fa#1', 'la1', 're2', 'fa#2', 'la2']);
  assert.deepEqual((await driver.evaluate(chartMeasured)).map(Number), WORKED_ANSWERS[0].split(' ').map(Number));
  const lines = screen.split('\r\n');
  const optimal = lines.slice(lines.findIndex((l) => l.startsWith('Voila les dimensions')) + 1);
  assert.deepEqual(await driver.evaluate(dimensionsPrinted), optimal.slice(0, 3).map((l) => l.slice(25).trim()));
}

// The worked example through the form, by keyboard: each field typed, Tab
// to the next, Enter on "Send the answers". The console then shows what
// typing the answers there shows, and the form has typed the closing
// prompt's Enter: the run is over, its result shown, the keyboard on the
// result's heading.
// comma: each decimal point typed as a comma, which the form sends as a
// point: the same lines, the same screen.
const FORM_FIELDS = ['dev-1', 'dev-2', 'dev-3', 'dev-4', 'dev-5', 'dev-6', 'dim-d0', 'dim-dL', 'dim-l'];
async function answerByForm(driver, { comma = false } = {}) {
  const values = [...WORKED_ANSWERS[0].split(' '), ...WORKED_ANSWERS.slice(1)].map((v) => (comma ? v.replace('.', ',') : v));
  if (comma) assert.ok(values.filter((v) => v.includes(',')).length >= 3, 'the worked example has decimals to type with a comma');
  assert.equal(await driver.evaluate(focusOn, FORM_FIELDS[0]), FORM_FIELDS[0]);
  for (const [i, value] of values.entries()) {
    assert.equal((await driver.focused()).id, FORM_FIELDS[i], `Tab goes from field to field in ${driver.name}`);
    await driver.type(value);
    await driver.press(KEY.Tab);
  }
  assert.equal((await driver.focused()).id, 'send-answers');
  await driver.press(KEY.Enter);
  await waitFor(driver, () => window.bocalSent().length === 5 && document.activeElement.id === 'result-title', 'the form sends four lines and the closing Enter');
  await settle(driver);
  const screen = await driver.evaluate(transcript);
  assert.equal(screen, workedExampleScreen(), `in ${driver.name} ${driver.version}`);
  assert.deepEqual(await driver.evaluate(sent), [...WORKED_SENT, '\n']);
  await assertWorkedResult(driver, screen);
}

const cases = [];

for (const origin of ['served', 'file']) {
  cases.push({
    name: `the worked example typed key by key (${origin}), a slip taken back by Backspace: the console's screen, status 0, the chart; an Enter too many keeps the result`,
    async run(driver, site) {
      await openPage(driver, site[origin]);
      for (const [i, answer] of WORKED_ANSWERS.entries()) await typeLine(driver, answer, { slip: i === WORKED_ANSWERS.length - 1 });
      assert.equal(await driver.evaluate(status), 'running', 'the closing prompt waits');
      const screen = await driver.evaluate(transcript);
      assert.equal(screen, workedExampleScreen(), `in ${driver.name} ${driver.version}`);
      assert.deepEqual(await driver.evaluate(sent), WORKED_SENT);
      await typeLine(driver, '');
      await assertWorkedResult(driver, screen);
      // A second Enter (a habit, or a key held) starts nothing.
      await typeLine(driver, '');
      assert.equal(await driver.evaluate(status), '0');
      assert.equal(await driver.evaluate(shown, 'result'), true, 'the result stays shown');
      assert.equal(await driver.evaluate(transcript), screen);
    },
  });
}

for (const c of WRONG_ANSWER_CASES) {
  cases.push({
    name: `"12.5mm" typed ${c.name} gives the report with its position mark and status 4`,
    async run(driver, site) {
      await openPage(driver, site.served);
      for (const answer of c.before) await typeLine(driver, answer);
      await typeLine(driver, '12.5mm');
      const screen = await driver.evaluate(transcript);
      assert.ok(screen.endsWith(wrongAnswerTail(c.prompt, c.line)), screen);
      await typeLine(driver, '');
      assert.equal(await driver.evaluate(status), '4');
      assert.equal(await driver.evaluate(shown, 'result'), false, 'no result after a failed run');
    },
  });
}

// The end of input typed at the first question, as on each console: the
// report of message 21 for the keyboard, then at the closing prompt the
// other way of ending the input, which is not reported again. Ctrl-D shows
// nothing, as on a Unix console; Ctrl-Z shows "^Z" and its Enter ends the
// line, as on a Windows console, before the line end of the question.
const CTRL_D = [chord(KEY.Control, 'd')];
const CTRL_Z_ENTER = [chord(KEY.Control, 'z'), KEY.Enter];
const endOfInputScreen = (typed) => [
  'donner les ecarts de justesse mesures en cents',
  'sur les notes  re1, fa#1,  la1,  re2, fa#2,  la2',
  ...typed,
  'An end-of-file record was met during a read (unit= 5).',
  ' Error occurs at or near line 38 of _MAIN__   ',
  'Program Completed',
  'Press Enter to Continue.',
].map((l) => `${l}\r\n`).join('');
for (const c of [
  { name: 'Ctrl-D', first: CTRL_D, shown: ['avec le bocal initial '], second: CTRL_Z_ENTER },
  { name: 'Ctrl-Z then Enter', first: CTRL_Z_ENTER, shown: ['avec le bocal initial ^Z', ''], second: CTRL_D },
]) {
  cases.push({
    name: `${c.name} at a question ends the input: message 21 for the keyboard, status 12`,
    async run(driver, site) {
      await openPage(driver, site.served);
      await driver.keys(c.first);
      await settle(driver);
      assert.deepEqual(await driver.evaluate(sent), [null], 'the program is told the input has ended');
      assert.equal(await driver.evaluate(transcript), endOfInputScreen(c.shown));
      await driver.keys(c.second);
      await settle(driver);
      assert.equal(await driver.evaluate(status), '12');
      assert.deepEqual(await driver.evaluate(sent), [null, null]);
    },
  });
}

cases.push({
  name: 'Ctrl-C interrupts the run at once: no report, no closing prompt, nothing sent',
  async run(driver, site) {
    await openPage(driver, site.served);
    await driver.type('1 2');
    await driver.keys([chord(KEY.Control, 'c')]);
    await settle(driver);
    assert.equal(await driver.evaluate(status), 'interrupted');
    const screen = await driver.evaluate(transcript);
    assert.ok(screen.endsWith('avec le bocal initial 1 2^C\r\n'), screen);
    assert.deepEqual(await driver.evaluate(sent), []);
  },
});

// A paste of every answer, the closing Enter and a line too many: each line
// is echoed after the question that reads it, so the screen is the typed
// one, and the line the program never reads is neither sent nor shown.
cases.push({
  name: 'a paste of all the answers runs as typed: the same screen, and a line too many neither sent nor shown',
  async run(driver, site) {
    await openPage(driver, site.served);
    await driver.evaluate(paste, `${WORKED_ANSWERS.join('\n')}\n\nnever read\n`);
    await waitFor(driver, () => document.getElementById('status').dataset.status !== 'running', 'the pasted run ends');
    await settle(driver);
    const screen = await driver.evaluate(transcript);
    assert.equal(screen, workedExampleScreen(), `in ${driver.name} ${driver.version}`);
    assert.deepEqual(await driver.evaluate(sent), [...WORKED_SENT, '\n']);
    await assertWorkedResult(driver, screen);
  },
});

// Tab belongs to the answer (the program reads it as a separator); Escape
// then Tab, or Escape then Shift-Tab, leaves the console: the page lets the
// browser have the key, and the keyboard comes back to the console where
// the answer was left. The console is the page's first stop, so Shift-Tab
// leaves the page itself, which WebKit's browser under automation does not
// do (the key reaches it, focus stays): there the key's being left to the
// browser is what is checked.
// The terminal stops a key it takes from going further, so the events are
// caught on their way down and read once dispatched.
const watchTabs = () => {
  window.tabKeys = [];
  window.addEventListener('keydown', (e) => {
    if (e.key === 'Tab') window.tabKeys.push(e);
  }, { capture: true });
  return true;
};
const lastTab = () => {
  const e = window.tabKeys[window.tabKeys.length - 1];
  return e && (e.defaultPrevented ? 'kept' : 'left');
};
cases.push({
  name: 'Tab is typed into the answer; Escape then Tab or Shift-Tab leaves the console, and typing goes on when it comes back',
  async run(driver, site) {
    await openPage(driver, site.served);
    await driver.evaluate(watchTabs);
    const [first, ...rest] = WORKED_ANSWERS[0].split(' ');
    await driver.type(first);
    await driver.press(KEY.Tab);
    assert.equal(await driver.evaluate(lastTab), 'kept', 'the console keeps Tab');
    assert.ok(inTerminal(await driver.focused()), 'Tab stays in the console');
    await driver.keys([KEY.Escape, KEY.Tab]);
    assert.equal(await driver.evaluate(lastTab), 'left', 'Tab after Escape is the browser\'s');
    const out = await driver.focused();
    assert.ok(!inTerminal(out), `Escape then Tab leaves the console: ${JSON.stringify(out)}`);
    await driver.keys([chord(KEY.Shift, KEY.Tab)]);
    assert.ok(inTerminal(await driver.focused()), 'Shift-Tab comes back to the console');
    await driver.keys([KEY.Escape, chord(KEY.Shift, KEY.Tab)]);
    assert.equal(await driver.evaluate(lastTab), 'left', 'Shift-Tab after Escape is the browser\'s');
    if (driver.name !== 'WebKit') assert.ok(!inTerminal(await driver.focused()), 'Escape then Shift-Tab leaves the console');
    await driver.evaluate(focusTerminal);
    await typeLine(driver, rest.join(' '));
    for (const answer of WORKED_ANSWERS.slice(1)) await typeLine(driver, answer);
    await typeLine(driver, '');
    assert.deepEqual((await driver.evaluate(sent))[0], `${first}\t${rest.join(' ')}\n`);
    assert.equal(await driver.evaluate(status), '0');
  },
});

cases.push({
  name: 'the answer form filled by keyboard gives the screen of the typed dialogue and the same result',
  async run(driver, site) {
    await openPage(driver, site.served);
    await answerByForm(driver);
  },
});

cases.push({
  name: 'the answer form filled with decimal commas sends points: the screen of the typed dialogue and the same result',
  async run(driver, site) {
    await openPage(driver, site.served);
    await answerByForm(driver, { comma: true });
  },
});

// A phone held upright: the page fits its width (the terminal takes fewer
// columns and wraps the long lines, which the transcript joins again), and
// the worked example through the form gives the same screen.
cases.push({
  name: 'at a phone\'s size (390x844) nothing scrolls sideways, and the form gives the worked example\'s screen',
  async run(driver, site) {
    assert.deepEqual(await driver.setViewport(390, 844), { width: 390, height: 844 }, `${driver.name} reaches a phone's size`);
    await openPage(driver, site.served);
    const before = await driver.evaluate(widths);
    assert.ok(before.scroll <= before.inner, `the page is ${before.scroll} pixels wide in a ${before.inner} pixel window`);
    await answerByForm(driver);
    const after = await driver.evaluate(widths);
    assert.ok(after.scroll <= after.inner, `with the result, the page is ${after.scroll} pixels wide in a ${after.inner} pixel window`);
  },
});

runCases(cases);
// The same table with the page in French: the program's screen is the same,
// the page's words French.
runCases(cases, { language: 'fr', title: (name) => `${name}, the page in French` });

// The language switch: the choice is kept and taken up by a reload, and
// stays across the next; with answers typed in the console, the page says
// first that the run starts again and reloads only when asked. The record
// kept stays.
runCases([{
  name: 'the language chosen on the page is kept across reloads; with answers typed the page says the run starts again before reloading',
  async run(driver, site) {
    await openPage(driver, site.served);
    const words = () => ({
      lang: document.documentElement.lang,
      title: document.title,
      send: document.getElementById('send-answers').textContent,
      pressed: [...document.querySelectorAll('button[data-language]')].map((b) => `${b.dataset.language}:${b.getAttribute('aria-pressed')}`),
      terminal: document.getElementById('terminal').lang,
      log: document.getElementById('console-log').lang,
    });
    assert.deepEqual(await driver.evaluate(words), {
      lang: 'en', title: 'bocal: correction of a bocal from six notes', send: 'Send the answers', pressed: ['en:true', 'fr:false'], terminal: 'fr', log: 'fr',
    });
    await Promise.all([driver.page.waitForNavigation(), driver.page.click('button[data-language="fr"]')]);
    assert.equal(await driver.evaluate(ready), true, 'the page set up again');
    const french = {
      lang: 'fr', title: 'bocal : correction d’un bocal à partir de six notes', send: 'Envoyer les réponses', pressed: ['en:false', 'fr:true'], terminal: 'fr', log: 'fr',
    };
    assert.deepEqual(await driver.evaluate(words), french);
    await driver.page.reload();
    assert.equal(await driver.evaluate(ready), true, 'the page set up again');
    assert.deepEqual(await driver.evaluate(words), french, 'the choice stays across a reload');
    // An answer typed: the switch says what a reload loses, and waits.
    await driver.evaluate(focusTerminal);
    await typeLine(driver, WORKED_ANSWERS[0]);
    await driver.page.click('button[data-language="en"]');
    const note = await driver.evaluate(() => ({ hidden: document.getElementById('language-note').hidden, text: document.getElementById('language-note').textContent, focus: document.activeElement.id }));
    assert.equal(note.hidden, false);
    assert.match(note.text, /l’exécution en cours dans la console, avec les réponses tapées, recommence/);
    assert.equal(note.focus, 'language-reload');
    assert.deepEqual(await driver.evaluate(sent), [`${WORKED_ANSWERS[0]}\n`], 'nothing reloaded yet');
    await Promise.all([driver.page.waitForNavigation(), driver.page.keyboard.press('Enter')]);
    assert.equal(await driver.evaluate(ready), true, 'the page set up again');
    assert.equal(await driver.evaluate(() => document.documentElement.lang), 'en');
    assert.deepEqual(await driver.evaluate(sent), [], 'the run in the console started again');
  },
}], { browsers: ['Chromium'], title: (name) => `${name}, the language switch` });
