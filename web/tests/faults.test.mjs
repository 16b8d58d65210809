// The smaller faults of the way through the page, each shown where it was
// seen: in each browser present, the keyboard after "Stop the run", the
// status of a run on a table the program refuses, a decimal comma typed in
// the console said as the line is sent; in Chromium, Ctrl-C on a selection
// and a reduced-motion setting.
import assert from 'node:assert/strict';
import { KEY, chord } from './remote-browser.mjs';
import { runCases } from './drivers.mjs';
import { focusOn, load, openPage, sent, settle, status, transcript, typeLine, waitFor } from './in-page.mjs';
import { WORKED_ANSWERS } from './paths.mjs';

const statusText = () => ({
  text: document.getElementById('status').textContent,
  report: document.getElementById('status-report').hidden ? null : document.getElementById('status-report').textContent,
});
const warning = () => (document.getElementById('console-warning').hidden ? null : document.getElementById('console-warning').textContent);

const cases = [
  {
    name: '"Stop the run" gives the keyboard to the status that says so, and Tab goes on to "New run"',
    async run(driver, site) {
      await openPage(driver, site.served);
      await driver.evaluate(focusOn, 'stop-run');
      await driver.press(KEY.Enter);
      await settle(driver);
      assert.equal(await driver.evaluate(status), 'stopped');
      assert.equal((await driver.focused()).id, 'status');
      await driver.press(KEY.Enter);
      assert.equal(await driver.evaluate(status), 'stopped', 'Enter there starts nothing');
      await driver.press(KEY.Tab);
      assert.equal((await driver.focused()).id, 'new-run');
    },
  },
  {
    name: 'a table the program refuses: at the closing prompt the status says so and explains the report, and the run ends with its status',
    async run(driver, site) {
      await openPage(driver, site.served);
      await driver.evaluate(() => { localStorage.setItem('bocal.quenvartis.dat', '1 2 3\n'); return true; });
      await load(driver, site.served);
      await settle(driver);
      const at = await driver.evaluate(statusText);
      assert.match(at.text, /^The program has written its report and waits at its closing prompt/);
      assert.match(at.report, /table file ends before row 1 of the table has its six numbers/);
      assert.equal(await driver.evaluate(status), 'running');
      await typeLine(driver, '');
      assert.equal(await driver.evaluate(status), '12');
      const end = await driver.evaluate(statusText);
      assert.match(end.text, /^Exit status 12/);
      assert.match(end.report, /table file ends before row 1/, 'the report still explained beside the status');
      await driver.evaluate(() => { localStorage.clear(); return true; });
    },
  },
  {
    name: 'a decimal comma typed in the console is said as the line is sent, the line read as the program reads it; a line without one clears it',
    async run(driver, site) {
      await openPage(driver, site.served);
      assert.equal(await driver.evaluate(warning), null);
      await typeLine(driver, WORKED_ANSWERS[0]);
      await typeLine(driver, '4,25');
      assert.match(await driver.evaluate(warning), /^The line just sent holds a comma between digits: .* The program reads the line as it is\.$/);
      assert.deepEqual((await driver.evaluate(sent)).slice(-1), ['4,25\n'], 'sent as typed');
      assert.ok((await driver.evaluate(transcript)).includes('diametre du bocal au petit bout =4,25\r\n'), 'the screen as typed');
      assert.equal(await driver.evaluate(status), 'running', 'said before the run ends');
      await typeLine(driver, '9.5');
      assert.equal(await driver.evaluate(warning), null);
    },
  },
];
runCases(cases);

// What the page reads from the clipboard's copy event.
const watchCopy = () => {
  window.copied = null;
  document.addEventListener('copy', (e) => { window.copied = e.clipboardData.getData('text/plain'); });
  return true;
};
runCases([
  {
    name: 'Ctrl-C with text selected on the screen copies it and the run goes on; with nothing selected it interrupts',
    async run(driver, site) {
      await openPage(driver, site.served);
      await driver.evaluate(watchCopy);
      await driver.evaluate(() => { window.bocalTerminal.select(0, 0, 6); return window.bocalTerminal.getSelection(); });
      await driver.keys([chord(KEY.Control, 'c')]);
      await settle(driver);
      assert.equal(await driver.evaluate(status), 'running', 'not interrupted');
      assert.equal(await driver.evaluate(() => window.copied), 'donner');
      await driver.evaluate(() => { window.bocalTerminal.clearSelection(); return true; });
      await driver.keys([chord(KEY.Control, 'c')]);
      await settle(driver);
      assert.equal(await driver.evaluate(status), 'interrupted');
    },
  },
  {
    name: 'the cursor blinks, but not where motion is reduced',
    async run(driver, site) {
      await openPage(driver, site.served);
      assert.equal(await driver.evaluate(() => window.bocalTerminal.options.cursorBlink), true);
      await driver.page.emulateMedia({ reducedMotion: 'reduce' });
      try {
        await waitFor(driver, () => window.bocalTerminal.options.cursorBlink === false, 'the setting taken up as it changes');
        await openPage(driver, site.served);
        assert.equal(await driver.evaluate(() => window.bocalTerminal.options.cursorBlink), false, 'and from the start');
        await driver.evaluate(() => { document.getElementById('stop-run').click(); return true; });
        await driver.evaluate(() => { document.getElementById('new-run').click(); return true; });
        await settle(driver);
        assert.equal(await driver.evaluate(() => window.bocalTerminal.options.cursorBlink), false, 'and in a new run');
      } finally {
        await driver.page.emulateMedia({ reducedMotion: null });
      }
    },
  },
], { browsers: ['Chromium'] });
