// How the line being typed is shown on the terminal, so that the screen
// always holds exactly what will be sent. The line is drawn from the column
// where its question left the cursor; an edit moves back to the first cell
// that changes, erases the rest and writes the new tail, wherever the line
// has wrapped. A Tab is drawn as the blanks up to the next tab stop (every
// eight columns, never past the row's end), so that Backspace takes all of
// them back at once; Ctrl-Z is drawn "^Z".
//
// Cursor positions are { row, col, pending } relative to the line's first
// row: after a character is written in a row's last column the terminal
// keeps the cursor there, "pending", and moves to the next row only when the
// next character comes.

const TAB_STOP = 8;

export function shownText(line, start, cols) {
  let out = '';
  for (const c of line) {
    if (c === '\t') {
      const at = advance(start, out.length, cols);
      const col = at.pending ? 0 : at.col;
      out += ' '.repeat(Math.min(TAB_STOP - (col % TAB_STOP), cols - col));
    } else if (c === '\x1a') {
      out += '^Z';
    } else {
      out += c;
    }
  }
  return out;
}

// The cursor after writing count characters from start.
export function advance(start, count, cols) {
  let { row, col, pending } = start;
  for (let i = 0; i < count; i++) {
    if (pending) {
      row += 1;
      col = 0;
      pending = false;
    }
    if (col === cols - 1) pending = true;
    else col += 1;
  }
  return { row, col, pending };
}

// The escape sequence that turns the shown text `before` into `after`.
export function editSequence(before, after, start, cols) {
  let common = 0;
  while (common < before.length && common < after.length && before[common] === after[common]) common++;
  if (common === before.length) return after.slice(common);
  const cursor = advance(start, before.length, cols);
  let target = advance(start, common, cols);
  if (target.pending) {
    // The cursor cannot be placed in the pending state: go back one cell and
    // write that character again, or, at the line's very start, go on to
    // where the next character would be written.
    if (common > 0) {
      common -= 1;
      target = advance(start, common, cols);
    } else {
      target = { row: target.row + 1, col: 0, pending: false };
    }
  }
  const up = cursor.row - target.row;
  return `${up > 0 ? `\x1b[${up}A` : ''}\r${target.col > 0 ? `\x1b[${target.col}C` : ''}\x1b[J${after.slice(common)}`;
}
