// The page on paper, in Chromium: after the worked example, printing gives
// one A4 page with the console's screen in black on white, the status line,
// the chart, the table of values and the proposed dimensions, and nothing to
// act on. On screen, the print rules change nothing.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { chromiumMissing, launchChromium } from './chromium.mjs';
import { serveFolder } from './static-server.mjs';
import { openPage, status, typeLine } from './in-page.mjs';
import { SITE, VERSION, WORKED_ANSWERS, WORKED_TABLE } from './paths.mjs';

// An A4 sheet less the page's 12 mm margins, in CSS pixels (96 to the inch).
const MM = 96 / 25.4;
const A4_CONTENT = { width: Math.floor((210 - 24) * MM), height: Math.floor((297 - 24) * MM) };

// Run in the page: what the printed page must and must not show. Drawn: laid
// out with a box of some size and not made invisible.
const printLook = () => {
  const drawn = (el) => {
    if (!el) return false;
    const r = el.getBoundingClientRect();
    return el.getClientRects().length > 0 && r.width > 0 && r.height > 0 && getComputedStyle(el).visibility === 'visible';
  };
  const box = (el) => {
    const r = el.getBoundingClientRect();
    return { left: r.left, right: r.right, top: r.top, bottom: r.bottom };
  };
  const terminal = document.getElementById('terminal');
  const inside = [...terminal.querySelectorAll('*')];
  const painted = (c) => c !== 'rgba(0, 0, 0, 0)' && c !== 'transparent' && c !== 'rgb(255, 255, 255)';
  const text = [...terminal.querySelectorAll('.xterm-rows > div')];
  return {
    background: getComputedStyle(terminal).backgroundColor,
    // Anything in the terminal that paints a background other than white.
    paintedInside: inside.filter((el) => drawn(el) && painted(getComputedStyle(el).backgroundColor)).map((el) => el.className),
    // The colours its text is drawn in.
    textColours: [...new Set([...text, ...terminal.querySelectorAll('.xterm-rows span')].map((el) => getComputedStyle(el).color))],
    rows: text.map((row) => row.textContent),
    buttons: [...document.querySelectorAll('button')].filter(drawn).map((b) => b.id || b.textContent),
    left: ['answers', 'table-editor', 'stop-run', 'end-input', 'new-run', 'save-session', 'table-file', 'console-help', 'intro']
      .filter((id) => drawn(document.getElementById(id))),
    shown: ['run-sheet', 'terminal', 'status', 'chart', 'values', 'dimensions'].filter((id) => drawn(document.getElementById(id))),
    sheet: [...document.querySelectorAll('#run-sheet h2, #run-sheet dt, #run-sheet dd, #run-sheet p, #run-sheet pre')].map((e) => e.textContent),
    boxes: Object.fromEntries(['terminal', 'status', 'chart', 'values', 'dimensions'].map((id) => [id, box(document.getElementById(id))])),
  };
};

let driver;
let server;
before(async () => {
  if (chromiumMissing()) return;
  driver = await launchChromium();
  server = await serveFolder(SITE);
  await driver.setViewport(1280, 800);
  await openPage(driver, server.url);
  await driver.evaluate(() => { document.getElementById('run-bocal').value = 'CD1'; return true; });
  for (const answer of [...WORKED_ANSWERS, '']) await typeLine(driver, answer);
  assert.equal(await driver.evaluate(status), '0');
});
after(async () => {
  await driver?.close();
  await server?.close();
});

test('printed on A4 after the worked example, the page is one page', { skip: chromiumMissing() }, async () => {
  const pdf = (await driver.page.pdf({ format: 'A4' })).toString('latin1');
  assert.equal(pdf.match(/\/Type\s*\/Page\b/g)?.length, 1);
});

test('on paper the terminal is black on white with its screen\'s rows; the status, chart, values and dimensions are there, no button, form or table editor', { skip: chromiumMissing() }, async () => {
  const onScreen = await driver.evaluate(printLook);
  // On screen the print rules change nothing: the terminal is white on black
  // and the buttons are there.
  assert.equal(onScreen.background, 'rgb(0, 0, 0)');
  assert.deepEqual(onScreen.textColours, ['rgb(255, 255, 255)']);
  assert.ok(onScreen.buttons.length > 0 && onScreen.left.includes('table-editor'), JSON.stringify(onScreen.left));

  // Laid out as on an A4 sheet within its margins.
  await driver.page.setViewportSize(A4_CONTENT);
  await driver.page.emulateMedia({ media: 'print' });
  try {
    const paper = await driver.evaluate(printLook);
    assert.equal(paper.background, 'rgb(255, 255, 255)');
    assert.deepEqual(paper.paintedInside, []);
    assert.deepEqual(paper.textColours, ['rgb(0, 0, 0)']);
    assert.deepEqual(paper.rows, onScreen.rows, 'the screen as shown');
    assert.ok(paper.rows.some((row) => row.startsWith('Voila les dimensions')), 'the report is on it');
    assert.deepEqual(paper.buttons, []);
    assert.deepEqual(paper.left, []);
    assert.deepEqual(paper.shown, ['run-sheet', 'terminal', 'status', 'chart', 'values', 'dimensions']);
    // Headed by the date, the bocal, the page's version and the table read.
    const [title, ...rest] = paper.sheet;
    assert.match(title, new RegExp(`^bocal: a run of \\d{1,2} \\w+ ${new Date().getFullYear()}(,| at) \\d\\d:\\d\\d$`));
    assert.deepEqual(rest, ['Bocal', 'CD1', 'Page version', VERSION, 'Sensitivity table used (quenvartis.dat)', WORKED_TABLE.trimEnd()]);
    assert.equal(onScreen.shown.includes('run-sheet'), false, 'on paper only');
    // Nothing cut at the sheet's edges.
    for (const [id, b] of Object.entries(paper.boxes)) {
      assert.ok(b.left >= 0 && b.right <= A4_CONTENT.width && b.top >= 0 && b.bottom <= A4_CONTENT.height, `${id}: ${JSON.stringify(b)}`);
    }
  } finally {
    await driver.page.emulateMedia({ media: null });
    await driver.setViewport(1280, 800);
  }
});
