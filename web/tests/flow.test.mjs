// From the form to the result in one action, in each browser present
// (Chromium, Firefox, WebKit) at a phone's size: "Send the answers" takes
// the run to its end (the closing prompt's Enter typed as the program asks),
// the run is kept, the result comes into view with the keyboard on its
// heading, and the console, never touched, shows the program's own screen;
// sending again starts the next run by itself. The proposals and answers
// no maker should take as they stand are named beside the program's exact
// report and exit status. Then, in Chromium, the same on a touch phone, by
// taps alone.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { KEY, sleep } from './remote-browser.mjs';
import { runCases } from './drivers.mjs';
import {
  dimensionsPrinted, focusOn, openPage, settle, shown, status, transcript, widths,
} from './in-page.mjs';
import { ROOT, WORKED_ANSWERS, WORKED_TABLE } from './paths.mjs';
import { answeredScreen, workedExampleScreen } from './screens.mjs';

const FORM_FIELDS = ['dev-1', 'dev-2', 'dev-3', 'dev-4', 'dev-5', 'dev-6', 'dim-d0', 'dim-dL', 'dim-l'];
// The native program, whose report the page's must be.
const NATIVE = process.env.BOCAL_NATIVE ?? join(ROOT, 'build', 'ci', 'app', 'bocal');

// What the native program writes on standard output for these answers,
// its closing Enter included, and its exit status: the report the console
// must show, as a console shows it.
function programOutput(answers) {
  const dir = mkdtempSync(join(tmpdir(), 'bocal-flow-'));
  try {
    writeFileSync(join(dir, 'quenvartis.dat'), WORKED_TABLE);
    const run = spawnSync(NATIVE, [], { cwd: dir, input: [...answers, ''].map((a) => `${a}\n`).join(''), encoding: 'latin1' });
    assert.equal(run.error, undefined, `the native program at ${NATIVE}`);
    return { screen: answeredScreen(run.stdout, answers), status: String(run.status) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Run in the page: from now on, whether the console ever has the keyboard.
const watchConsole = () => {
  window.consoleTouched = false;
  document.getElementById('terminal').addEventListener('focusin', () => { window.consoleTouched = true; });
  document.getElementById('terminal').addEventListener('pointerdown', () => { window.consoleTouched = true; });
  return true;
};
// Run in the page: where the run stands once the form is done.
const outcome = () => {
  const heading = document.getElementById('result-title').getBoundingClientRect();
  const list = (id) => [...document.querySelectorAll(`#${id} li`)].map((li) => li.textContent);
  return {
    focus: document.activeElement.id,
    headingInView: heading.top >= -1 && heading.bottom <= window.innerHeight + 1,
    kept: document.querySelectorAll('#runs tbody tr').length,
    changes: document.getElementById('result-changes').hidden ? [] : list('result-changes'),
    remarks: document.getElementById('result-remarks').hidden ? [] : list('result-remarks'),
    message: document.getElementById('answers-message').textContent,
    touched: window.consoleTouched,
  };
};

// The nine answers into the form, each field given the keyboard and typed
// (or tapped and typed), the form sent by Enter in its last field.
async function fillForm(driver, answers, { tap = false } = {}) {
  const values = [...answers[0].split(' '), ...answers.slice(1)];
  for (const [i, value] of values.entries()) {
    if (tap) await driver.tap(`#${FORM_FIELDS[i]}`);
    else await driver.evaluate(focusOn, FORM_FIELDS[i]);
    await driver.evaluate((id) => { document.getElementById(id).select(); return true; }, FORM_FIELDS[i]);
    await driver.type(value);
  }
}

const done = (n) => document.activeElement.id === 'result-title' && document.querySelectorAll('#runs tbody tr').length === n;
const keptRuns = () => document.querySelectorAll('#runs tbody tr').length;
// Sends the form by `send`, and waits until the result's heading has the
// keyboard and `more` runs more are kept (the browser's record of runs
// lasts from one case to the next).
async function sendAndWait(driver, more, send) {
  const kept = (await driver.evaluate(keptRuns)) + more;
  await send();
  const started = Date.now();
  while (!(await driver.evaluate(done, kept))) {
    if (Date.now() - started > 20000) assert.fail(`${driver.name}: no result in view with ${kept} runs kept: ${JSON.stringify(await driver.evaluate(outcome))}`);
    await sleep(50);
  }
  await settle(driver);
  return { ...(await driver.evaluate(outcome)), kept: (await driver.evaluate(keptRuns)) - kept + more };
}

const WORKED_CHANGES = ['Narrow the small end by 0.23 mm.', 'Narrow the large end by 1.06 mm.', 'Shorten the bocal by 3.82 mm.'];

const cases = [{
  name: 'the worked example by the form alone: the golden screen, Enter at the closing prompt, status 0, the run kept, the result\'s heading in view with the keyboard; sending again runs the next bocal',
  async run(driver, site) {
    await openPage(driver, site.served);
    await driver.evaluate(watchConsole);
    await fillForm(driver, WORKED_ANSWERS);
    const first = await sendAndWait(driver, 1, () => driver.press(KEY.Enter));
    assert.equal(await driver.evaluate(transcript), workedExampleScreen(), `in ${driver.name} ${driver.version}`);
    assert.equal(await driver.evaluate(status), '0');
    assert.deepEqual(await driver.evaluate(dimensionsPrinted), ['4.019', '8.440', '116.181']);
    assert.deepEqual(first, {
      focus: 'result-title', headingInView: true, kept: 1, changes: WORKED_CHANGES, remarks: [],
      message: 'Sent 4 lines to the program, then Enter at its closing prompt: the run is over.', touched: false,
    });
    const w = await driver.evaluate(widths);
    assert.ok(w.scroll <= w.inner, `the page is ${w.scroll} pixels wide in a ${w.inner} pixel window`);

    // The next bocal: its length changed, sent by the button; a new run
    // takes the answers by itself.
    const second = [...WORKED_ANSWERS.slice(0, 3), '116.2'];
    await driver.evaluate(focusOn, 'dim-l');
    await driver.evaluate(() => { document.getElementById('dim-l').select(); return true; });
    await driver.type('116.2');
    await driver.evaluate(focusOn, 'send-answers');
    const next = await sendAndWait(driver, 1, () => driver.press(KEY.Enter));
    const expected = programOutput(second);
    assert.equal(await driver.evaluate(transcript), expected.screen);
    assert.equal(await driver.evaluate(status), expected.status);
    assert.equal(next.kept, 1);
    assert.equal(next.focus, 'result-title');
    assert.equal(next.headingInView, true);
    assert.match(next.message, /^The run before was over: a new run took the answers\. Sent 4 lines/);
    assert.equal(next.touched, false, 'the console was never touched');
  },
}];

// Proposals and answers the page names, beside the program's own report,
// which the console shows byte for byte, and its exit status.
const IMPLAUSIBLE = [
  {
    what: 'ten times the worked deviations: a large end of -1.100 mm',
    answers: ['-40 110 63 -69 -14 86', '4.25', '9.5', '120'],
    printed: ['1.943', '-1.100', '81.809'],
    remarks: [/small-end diameter changes by 54 %/, /proposed large-end diameter is -1.100 mm, at or below zero/, /large-end diameter changes by 112 %/, /length changes by 32 %/],
  },
  {
    what: 'the diameters swapped and the length in cm',
    answers: [WORKED_ANSWERS[0], '9.5', '4.25', '12'],
    remarks: [/large-end diameter changes by/, /length changes by/, /diameters look swapped/, /given in centimetres/],
  },
];
for (const c of IMPLAUSIBLE) {
  cases.push({
    name: `${c.what}: the page's remarks beside the program's exact report and status`,
    async run(driver, site) {
      await openPage(driver, site.served);
      await fillForm(driver, c.answers);
      const seen = await sendAndWait(driver, 1, () => driver.press(KEY.Enter));
      const expected = programOutput(c.answers);
      assert.equal(await driver.evaluate(transcript), expected.screen);
      assert.equal(await driver.evaluate(status), expected.status);
      assert.equal(expected.status, '0', 'the program ends as normally as ever');
      if (c.printed) assert.deepEqual(await driver.evaluate(dimensionsPrinted), c.printed);
      assert.equal(seen.remarks.length, c.remarks.length, JSON.stringify(seen.remarks));
      c.remarks.forEach((r, i) => assert.match(seen.remarks[i], r));
    },
  });
}

runCases(cases, { width: 390, height: 844, title: (name) => `${name}, 390x844` });

// A touch phone, by taps alone: the introduction and the form come before
// the console, which stays folded, never tapped.
const layout = () => {
  const top = (id) => document.getElementById(id).getBoundingClientRect().top + window.scrollY;
  return {
    intro: top('intro'),
    answers: top('answers-section'),
    console: top('console'),
    terminalShown: getComputedStyle(document.getElementById('terminal')).visibility === 'visible',
    toggle: document.getElementById('open-console').getAttribute('aria-expanded'),
  };
};
runCases([{
  name: 'the worked example by taps on the form alone: the golden screen, the run kept, the result in view, no tap on the console',
  async run(driver, site) {
    await openPage(driver, site.served);
    const at = await driver.evaluate(layout);
    assert.ok(at.intro < at.console && at.answers < at.console, `the introduction and the form first: ${JSON.stringify(at)}`);
    assert.equal(at.terminalShown, false, 'the console is folded');
    await driver.evaluate(watchConsole);
    await fillForm(driver, WORKED_ANSWERS, { tap: true });
    const seen = await sendAndWait(driver, 1, () => driver.tap('#send-answers'));
    assert.equal(await driver.evaluate(transcript), workedExampleScreen());
    assert.equal(await driver.evaluate(status), '0');
    assert.equal(seen.headingInView, true);
    assert.equal(seen.touched, false);
    assert.equal(await driver.evaluate(shown, 'result'), true);
    // The console opens when asked, and shows the program's lines whole.
    await driver.tap('#open-console');
    const open = await driver.evaluate(layout);
    assert.equal(open.terminalShown, true);
    assert.equal(open.toggle, 'true');
    const cols = await driver.evaluate(() => window.bocalTerminal.cols);
    assert.ok(cols >= 52, `${cols} columns hold the program's widest line`);
  },
}], { browsers: ['Chromium'], launch: { device: 'phone' }, width: null, title: (name) => `${name}, a touch phone (390x844)` });
