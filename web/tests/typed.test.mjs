// What is typed into the page, in Chromium, against the program itself:
// - the values on the chart are the values the native program reads for the
//   same keystrokes (the free-form answers of free-form-cases.mjs);
// - random keystrokes (printable characters, Tab, Backspace, Enter, pastes,
//   Ctrl-D): each piece the program receives is the text shown after the
//   question that reads it, on the terminal's screen and in the saved
//   session, and nothing else is shown.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { join } from 'node:path';
import { keepTableBeforeLoad, launchBrowser } from './browser.mjs';
import { fixedCases, generatedCases, piecesOf, random } from './free-form-cases.mjs';
import { nativeValues } from './native-reader.mjs';
import { SITE, WASM, WORKED_ANSWERS, WORKED_TABLE } from './paths.mjs';
import { runProgram } from '../src/host/run-program.js';
import { END_OF_INPUT } from '../src/host/wasi-host.js';
import { LineDiscipline } from '../src/console/line-discipline.js';
import { screenTranscript } from '../src/console/transcript.js';

const DIFFERENTIAL_SEED = Number(process.env.BOCAL_TYPED_SEED ?? 20261214);
const KEYSTROKE_SEED = DIFFERENTIAL_SEED + 1;
const DIFFERENTIAL_COUNT = 260;
const KEYSTROKE_COUNT = 300;

let browser;
let page;

before(async () => {
  browser = await launchBrowser();
  page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await keepTableBeforeLoad(page, WORKED_TABLE);
  await page.goto(pathToFileURL(join(SITE, 'index.html')).href);
  await page.waitForSelector('body[data-ready]');
  page.errors = errors;
});

after(async () => {
  await browser?.close();
});

// Types each chunk as one input event of the terminal (a key, or a paste),
// from a fresh run, and waits until everything typed is handled. With
// `ending`, a run still waiting is then given the end of input, as the
// native run is when its pieces are used up.
async function typeChunks(chunks, { ending = false } = {}) {
  return page.evaluate(async ([list, end]) => {
    const $ = (id) => document.getElementById(id);
    if (!$('stop-run').hidden) $('stop-run').click();
    $('new-run').click();
    await window.bocalIdle();
    // As a fast typist: each chunk its own input event, none waiting for
    // the screen.
    for (const chunk of list) window.bocalTerminal.input(chunk, true);
    await window.bocalIdle();
    for (let i = 0; end && i < 3 && $('status').dataset.status === 'running'; i++) {
      window.bocalTerminal.input('\x04', true);
      await window.bocalIdle();
    }
    const status = $('status').dataset.status;
    const measured = $('result').hidden ? null
      : [...document.querySelectorAll('#chart .measured[data-note]')].map((e) => e.dataset.value);
    const buffer = window.bocalTerminal.buffer.active;
    return { status, measured, sent: window.bocalSent(), rows: Array.from({ length: buffer.length }, (_, i) => {
      const row = buffer.getLine(i);
      return [row.translateToString(true), row.isWrapped];
    }) };
  }, [chunks, ending]);
}

const sameFloat = (a, b) => (Number.isNaN(a) ? Number.isNaN(b) : Object.is(Math.fround(a), Math.fround(b)));

test(`the chart's measured values are the native program's, for ${DIFFERENTIAL_COUNT} generated answers and the fixed ones (seed ${DIFFERENTIAL_SEED})`, async () => {
  const cases = [...fixedCases(), ...generatedCases(DIFFERENTIAL_SEED, DIFFERENTIAL_COUNT)];
  const native = nativeValues(cases.map(({ table, pieces }) => ({ table, pieces })));
  let charted = 0;
  for (const [i, c] of cases.entries()) {
    const got = await typeChunks(c.keys.split(/(?<=[\r\x04])/), { ending: true });
    const expected = native[i];
    const where = `${c.name}: ${JSON.stringify(c.keys)}`;
    assert.equal(got.status, String(expected.status), `exit status, ${where}`);
    if (expected.status === 0) {
      assert.ok(got.measured, `a chart after a normal end, ${where}`);
      const values = got.measured.map(Number);
      assert.ok(values.every((v, k) => sameFloat(v, expected.values.dev[k])), `${where}: chart ${got.measured} native ${expected.values.dev}`);
      charted += 1;
    } else {
      assert.equal(got.measured, null, `no chart after a failed run, ${where}`);
    }
  }
  // Most answers are valid: the comparison is on charts, not on failures.
  assert.ok(charted > cases.length / 2, `${charted} of ${cases.length} runs charted`);
  console.log(`# typed: ${cases.length} answers, ${charted} charts equal to the native values`);
});

// ---- Keystrokes ----------------------------------------------------------

const PRINTABLE = '0123456789 .,-+e/*x';

function keystrokes(r) {
  const chunks = [];
  const total = r.int(10, 90);
  while (chunks.length < total) {
    const p = r.next();
    if (p < 0.08) chunks.push('\t');
    else if (p < 0.2) for (let n = r.int(1, 4); n > 0; n--) chunks.push('\x7f');
    else if (p < 0.3) chunks.push('\r');
    else if (p < 0.33) chunks.push('\x04');
    else if (p < 0.38) {
      // A paste of a few lines.
      const lines = Array.from({ length: r.int(2, 4) }, () => Array.from({ length: r.int(0, 12) }, () => r.pick([...PRINTABLE, '\t'])).join(''));
      chunks.push(`${lines.join('\r')}\r`);
    } else chunks.push(r.pick([...PRINTABLE]));
  }
  return chunks;
}

const escapeRegExp = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
// A Tab is shown as one to eight blanks, depending on its column.
const shownPattern = (text) => [...text].map((c) => (c === '\t' ? ' {1,8}' : escapeRegExp(c))).join('');

// The screen the rule allows, as a pattern: the program's output after each
// piece it read, each piece shown after it (its line end as "\r\n", or "^D"
// when Ctrl-D handed it over in mid-line; nothing for an end of input), and,
// while the program still waits, the line being typed.
async function allowedScreen(module, pieces, ended, typing) {
  let pattern = '';
  let shown = 0;
  const input = [];
  const decoder = new TextDecoder('latin1');
  for (let k = 0; ; k++) {
    const result = await runProgram(module, { table: new TextEncoder().encode(WORKED_TABLE), input: [...input] });
    const bytes = Buffer.concat(result.output.map((o) => Buffer.from(o.bytes)));
    // A carriage return alone (the first line's line control) only moves the
    // cursor to the start of the row it is on.
    // A Tab the program writes (in a report's copy of the line read) moves
    // the cursor to the next tab stop, over cells it does not write; the
    // terminal ends a line at a line feed alone too (standard error's).
    const output = decoder.decode(bytes.subarray(shown)).replace(/\r(?!\n)/g, '').replace(/(?<!\r)\n/g, '\r\n');
    pattern += [...output].map((c) => (c === '\t' ? ' {0,8}' : escapeRegExp(c))).join('');
    shown = bytes.length;
    if (!result.waiting || k === pieces.length) {
      assert.equal(!result.waiting, ended, 'the page and the program agree on whether the run ended');
      break;
    }
    const piece = pieces[k];
    if (piece !== null) pattern += piece.endsWith('\n') ? `${shownPattern(piece.slice(0, -1))}\r\n` : `${shownPattern(piece)}\\^D`;
    input.push(piece === null ? END_OF_INPUT : new TextEncoder().encode(piece));
  }
  if (!ended) pattern += shownPattern(typing);
  return pattern;
}

// The page's own transcript of the rows read from the terminal.
const transcriptOf = (rows) => screenTranscript({
  length: rows.length,
  getLine: (i) => ({ translateToString: () => rows[i][0], isWrapped: rows[i][1] }),
});

test(`random keystrokes: each piece the program receives is the text shown after its question, ${KEYSTROKE_COUNT} sequences (seed ${KEYSTROKE_SEED})`, async () => {
  const module = await WebAssembly.compile(readFileSync(WASM));
  const r = random(KEYSTROKE_SEED);
  let pieces = 0;
  const long = '1234567890 '.repeat(12);
  // The slips that once showed text that was never sent, then random ones.
  const fixed = [
    ['1', '2', '3', '4', '5', '\t', '\x7f', '6', '\r'],
    [`${WORKED_ANSWERS.join('\r')}\r\r`],
    [...long, ...'\x7f'.repeat(40), '\r'],
    [...long, ...'\x7f'.repeat(long.length + 3), '7', '\r'],
    ['1', ' ', '2', '\x04', '\x7f', '3', '\r', '\t', '\t', '\x7f', '\r'],
  ];
  for (let n = 0; n < fixed.length + KEYSTROKE_COUNT; n++) {
    const chunks = n < fixed.length ? fixed[n] : keystrokes(r);
    const got = await typeChunks(chunks);
    const where = `sequence ${n}: ${JSON.stringify(chunks.join(''))}`;
    // What the program received is what the console's line editing makes
    // of the keys, up to the run's end.
    const all = piecesOf(chunks.join(''));
    const sent = got.sent;
    assert.deepEqual(sent, all.slice(0, sent.length), `pieces received, ${where}`);
    const ended = got.status !== 'running';
    if (!ended) assert.equal(sent.length, all.length, `every piece reached the waiting program, ${where}`);
    const discipline = new LineDiscipline();
    discipline.feed(chunks.join(''));
    const pattern = await allowedScreen(module, sent, ended, discipline.line);
    // The transcript ends every line with CR LF and leaves out empty lines
    // at the end.
    const transcript = transcriptOf(got.rows);
    const allowed = new RegExp(`^${pattern.replace(/(\r\n)+$/, '')}(?:\r\n)?$`);
    if (!allowed.test(transcript) && process.env.BOCAL_TYPED_DEBUG) console.log(JSON.stringify({ pattern, transcript }));
    assert.match(transcript, allowed, where);
    pieces += sent.length;
  }
  console.log(`# typed: ${fixed.length + KEYSTROKE_COUNT} keystroke sequences, ${pieces} pieces shown as received`);
  assert.deepEqual(page.errors, []);
});
