// The page's pure parts: the console's line editing and its echo, the form's
// answers, the terminal's width, the values read back from the report, what
// a result means, the table check's message and the chart's markup.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LineDiscipline } from '../src/line-discipline.js';
import { reportValues } from '../src/report-values.js';
import { editSequence, shownText } from '../src/line-echo.js';
import { answerLines, answerText, waitingQuestion } from '../src/answers.js';
import { fitColumns } from '../src/fit.js';
import { resultMeaning } from '../src/result-view.js';
import { describeTableReport } from '../src/table-check.js';
import { chartSvg } from '../src/chart.js';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { inflateRawSync } from 'node:zlib';
import { SITE, VERSION, WEB_DIR, WORKED_GOLDEN } from './paths.mjs';

test('line editing: what each key does to the line, and the pieces sent', () => {
  const cases = [
    ['12\r', [{ edit: '1' }, { edit: '12' }, { close: '\r\n' }, { line: '12\n' }]],
    ['1x\x7f2\r', [{ edit: '1' }, { edit: '1x' }, { edit: '1' }, { edit: '12' }, { close: '\r\n' }, { line: '12\n' }]],
    ['\x7f\r', [{ close: '\r\n' }, { line: '\n' }]],
    ['\x04', [{ end: true }]],
    ['ab\x04', [{ edit: 'a' }, { edit: 'ab' }, { close: '^D' }, { line: 'ab' }]],
    ['\x1a\r', [{ edit: '\x1a' }, { close: '\r\n' }, { end: true }]],
    ['5\x1a\r', [{ edit: '5' }, { edit: '5\x1a' }, { close: '\r\n' }, { line: '5' }, { end: true }]],
    ['\t\x7f7\r', [{ edit: '\t' }, { edit: '' }, { edit: '7' }, { close: '\r\n' }, { line: '7\n' }]],
    ['1\x1b[D2\r\n', [{ edit: '1' }, { edit: '12' }, { close: '\r\n' }, { line: '12\n' }]],
    ['9\x03', [{ edit: '9' }, { close: '^C' }, { interrupt: true }]],
  ];
  for (const [keys, expected] of cases) {
    assert.deepEqual(new LineDiscipline().feed(keys), expected, JSON.stringify(keys));
  }
});

// A model of the terminal's cells, enough to replay the echo: printable
// characters with the pending wrap at a row's end, CR, cursor up and right,
// and erase to the end of the screen.
function replay(cols, startCol, writes) {
  const rows = [[]];
  let row = 0;
  let col = startCol;
  let pending = false;
  for (const data of writes) {
    for (let i = 0; i < data.length; i++) {
      const c = data[i];
      if (c === '\x1b') {
        const m = /^\x1b\[(\d*)([ACJ])/.exec(data.slice(i));
        const n = Number(m[1] || 1);
        if (m[2] === 'A') row = Math.max(0, row - n);
        if (m[2] === 'C') col = Math.min(cols - 1, col + n);
        if (m[2] === 'J') {
          rows[row].length = Math.min(rows[row].length, col);
          rows.length = row + 1;
        }
        pending = false;
        i += m[0].length - 1;
      } else if (c === '\r') {
        col = 0;
        pending = false;
      } else {
        if (pending) {
          row += 1;
          col = 0;
          pending = false;
        }
        while (rows.length <= row) rows.push([]);
        while (rows[row].length < col) rows[row].push(' ');
        rows[row][col] = c;
        if (col === cols - 1) pending = true;
        else col += 1;
      }
    }
  }
  return rows.map((r) => r.join('')).join('');
}

test('the echo keeps the screen equal to the line, across wraps, Tabs and erasures', () => {
  // Random edits at several widths and starting columns: after each, the
  // cells from the start column on hold exactly the shown text.
  let seed = 7;
  const random = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  for (let trial = 0; trial < 300; trial++) {
    const cols = [10, 13, 20, 80][trial % 4];
    const startCol = random(cols);
    const start = { row: 0, col: startCol, pending: false };
    let line = '';
    let shown = '';
    const writes = [];
    for (let k = 0; k < 40; k++) {
      const r = random(10);
      if (r < 3 && line.length > 0) line = line.slice(0, -1);
      else if (r === 3) line += '\t';
      else line += 'abcdefgh'[random(8)];
      const after = shownText(line, start, cols);
      writes.push(editSequence(shown, after, start, cols));
      shown = after;
      const prefix = ' '.repeat(startCol);
      assert.equal(replay(cols, startCol, writes).replace(/ +$/, ''), (prefix + shown).replace(/ +$/, ''), `cols ${cols}, start ${startCol}, line ${JSON.stringify(line)}`);
    }
  }
});

test('a Tab is shown as the blanks to the next tab stop and erased with them', () => {
  const start = { row: 0, col: 3, pending: false };
  assert.equal(shownText('12345\t6', start, 80), '12345        6');
  assert.equal(shownText('12345\t6', { row: 0, col: 0, pending: false }, 80), '12345   6');
  // Never past the row's end.
  assert.equal(shownText('\t', { row: 0, col: 17, pending: false }, 20), '   ');
  const before = shownText('12345\t', start, 80);
  assert.equal(editSequence(before, shownText('12345', start, 80), start, 80), '\r\x1b[8C\x1b[J');
});

test('the form takes a decimal comma, and answers from the question the console waits at', () => {
  const texts = [['6,3', '6.3'], [' -4 ', '-4'], ['4.25', '4.25'], ['.5', '.5'], ['1e3', '1e3'], ['4,25,1', null], ['12.5mm', null], ['', null], ['nan', null], ['1 2', null]];
  for (const [raw, sent] of texts) assert.equal(answerText(raw), sent, raw);
  const screen = WORKED_GOLDEN.split('\r\n');
  assert.equal(waitingQuestion(screen.slice(0, 3)), 0);
  assert.equal(waitingQuestion(screen.slice(0, 6)), 1);
  assert.equal(waitingQuestion([...screen.slice(0, 3), '-4 11']), null, 'an answer already typed');
  assert.deepEqual(answerLines(['1', '2', '3', '4', '5', '6'], ['4.25', '9.5', '120'], 0), ['1 2 3 4 5 6', '4.25', '9.5', '120']);
  assert.deepEqual(answerLines(['1', '2', '3', '4', '5', '6'], ['4.25', '9.5', '120'], 2), ['9.5', '120']);
});

test('columns: the width allows, at most 80 and at least 20', () => {
  for (const [available, cell, cols] of [[354, 8.43, 41], [2000, 8.43, 80], [100, 8.43, 20], [354, 0, 80]]) {
    assert.equal(fitColumns(available, cell, 80), cols, `${available} / ${cell}`);
  }
});

test('the report values are the printed texts of the cents line and the three dimensions', () => {
  const values = reportValues(WORKED_GOLDEN);
  assert.deepEqual(values.predicted.map((p) => p.text), ['-3.7', '9.0', '0.9', '-3.7', '-1.0', '5.4']);
  assert.deepEqual(values.dimensions.map((d) => d.text), ['4.019', '8.440', '116.181']);
  const odd = WORKED_GOLDEN.replace('cents         -3.7   9.0', 'cents       Inf   ******');
  assert.deepEqual(reportValues(odd).predicted.slice(0, 2), [{ text: 'Inf', value: null }, { text: '******', value: null }]);
  assert.equal(reportValues(WORKED_GOLDEN.split('Et voila')[0]), null, 'no chart for an unfinished report');
});

test('a report with values that are not numbers, or too wide for their fields, is named as no usable proposal', () => {
  const nan = reportValues(WORKED_GOLDEN.replace('cents         -3.7', 'cents         -NaN').replace('=        4.019', '=         -NaN'));
  assert.match(resultMeaning(nan, [1, 2, 3, 4, 5, 6]), /no usable proposal.*not numbers.*singular/);
  assert.match(resultMeaning(nan, [NaN, 2, 3, 4, 5, 6]), /no usable proposal.*deviation read was not a finite number/);
  const wide = reportValues(WORKED_GOLDEN.replace('cents         -3.7', 'cents       ******'));
  assert.match(resultMeaning(wide, [1, 2, 3, 4, 5, 6]), /no usable proposal.*asterisks/);
  assert.equal(resultMeaning(reportValues(WORKED_GOLDEN), [1, 2, 3, 4, 5, 6]), null);
});

test('the table check names the row the program was reading and the value it could not read', () => {
  const report = (line, body) => `${body}\r\n Error occurs at or near line ${line} of _MAIN__   \r\nProgram Completed\r\n`;
  const bad = describeTableReport(report(29, 'Invalid decimal character x was detected (unit= 7).\r\n(the relative position causing an error in a record = 9 )\r\n1 2 3 4 x5 6\r\n        ?'));
  assert.equal(bad.row, 'row 2 (large-end diameter)');
  assert.equal(bad.value, 'x5');
  assert.match(bad.text, /row 2 \(large-end diameter\) cannot be read: "x5" is not a number/);
  const short = describeTableReport(report(30, 'An end-of-file record was met during a read (unit= 7).'));
  assert.match(short.text, /row 3 \(length\) cannot be read: the file ends before that row has its six numbers/);
});

test('the chart carries the values the program read and printed, one bar or mark per note, labels apart', () => {
  const predicted = ['-3.7', '9.0', '0.9', '-3.7', 'Inf', '5.4'].map((text) => ({ text, value: text === 'Inf' ? null : Number(text) }));
  const measured = [-3.75, 9, 0.9, -3.7, 5, 6].map(Math.fround);
  const svg = chartSvg(measured, predicted);
  const printed = [...svg.matchAll(/class="predicted[^"]*" data-note="([^"]+)" data-printed="([^"]+)"/g)].map((m) => [m[1], m[2]]);
  assert.deepEqual(printed, [['re1', '-3.7'], ['fa#1', '9.0'], ['la1', '0.9'], ['re2', '-3.7'], ['fa#2', 'Inf'], ['la2', '5.4']]);
  const values = [...svg.matchAll(/class="measured" data-note="[^"]+" data-printed="([^"]+)" data-value="([^"]+)"/g)].map((m) => [m[1], Number(m[2])]);
  assert.deepEqual(values, measured.map((v) => [String(Number(v.toPrecision(7))), v]));
  // Labels of a note's two bars, where the values are close, stand a line
  // apart.
  const labels = [...svg.matchAll(/<text class="value" x="([\d.]+)" y="([\d.]+)"[^>]*>([^<]+)</g)].map((m) => ({ x: Number(m[1]), y: Number(m[2]), text: m[3] }));
  for (let i = 0; i + 1 < labels.length; i++) {
    const [a, b] = [labels[i], labels[i + 1]];
    if (Math.abs(a.x - b.x) < 40) {
      const overlapX = Math.abs(a.x - b.x) < ((a.text.length + b.text.length) * 7.3) / 2;
      assert.ok(!overlapX || Math.abs(a.y - b.y) >= 13, `labels ${a.text} and ${b.text} overlap`);
    }
  }
});

test('the package holds the built page under bocal-web-VERSION/', () => {
  const zip = readFileSync(join(WEB_DIR, `bocal-web-${VERSION}.zip`));
  const end = zip.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  const count = zip.readUInt16LE(end + 10);
  let at = zip.readUInt32LE(end + 16);
  const entries = new Map();
  for (let i = 0; i < count; i++) {
    const size = zip.readUInt32LE(at + 20);
    const nameLength = zip.readUInt16LE(at + 28);
    const local = zip.readUInt32LE(at + 42);
    const name = zip.toString('utf8', at + 46, at + 46 + nameLength);
    const dataStart = local + 30 + zip.readUInt16LE(local + 26) + zip.readUInt16LE(local + 28);
    entries.set(name, inflateRawSync(zip.subarray(dataStart, dataStart + size)));
    at += 46 + nameLength + zip.readUInt16LE(at + 30) + zip.readUInt16LE(at + 32);
  }
  assert.deepEqual([...entries.keys()], [`bocal-web-${VERSION}/index.html`]);
  assert.ok(entries.get(`bocal-web-${VERSION}/index.html`).equals(readFileSync(join(SITE, 'index.html'))));
});
