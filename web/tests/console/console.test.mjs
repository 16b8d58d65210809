// The console's parts: line editing and its echo, and the terminal's width.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LineDiscipline } from '../../src/console/line-discipline.js';
import { editSequence, shownText } from '../../src/console/line-echo.js';
import { fitColumns, fitFont, PROGRAM_COLUMNS } from '../../src/console/fit.js';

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

test('columns: the width allows, at most 80 and at least 20', () => {
  for (const [available, cell, cols] of [[354, 8.43, 41], [2000, 8.43, 80], [100, 8.43, 20], [354, 0, 80]]) {
    assert.equal(fitColumns(available, cell, 80), cols, `${available} / ${cell}`);
  }
});

test('font: the terminal\'s own where the program\'s widest line fits, else smaller to the half point, never below 10', () => {
  // A cell is 0.602 of the font size in the terminal's face.
  for (const [available, size] of [[1000, 14], [PROGRAM_COLUMNS * 0.602 * 14, 14], [366, 11.5], [300, 10], [200, 10], [0, 14]]) {
    assert.equal(fitFont(available, 0.602, 14), size, `${available} px`);
  }
  // At the font chosen for a phone, the program's lines fit whole.
  assert.ok(fitColumns(366, 0.602 * fitFont(366, 0.602, 14), 80) >= PROGRAM_COLUMNS);
});
