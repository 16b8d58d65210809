// The sensitivity table checked with the program's own reader: the program
// is run on the table with no answer typed. A table it reads whole leaves it
// waiting at its first question with nothing reported; otherwise its
// report says what is wrong, and the statement it names tells which row it
// was reading.
import { runProgram } from '../host/run-program.js';
import { concatBytes } from '../host/bytes.js';

const ROWS = new Map([
  [28, 'row 1 (small-end diameter)'],
  [29, 'row 2 (large-end diameter)'],
  [30, 'row 3 (length)'],
]);

const decoder = new TextDecoder();

// From the report the program wrote on standard error: the row it was
// reading and what it said, for the page to show.
export function describeTableReport(stderr) {
  const lines = stderr.split(/\r?\n/);
  const where = /Error occurs at or near line (\d+) of/.exec(stderr);
  const row = where ? ROWS.get(Number(where[1])) : undefined;
  const message = lines.find((l) => l.trim() !== '') ?? '';
  const eof = /end-of-file/.test(stderr);
  // The report shows the record read and a "?" under the failing position.
  const mark = lines.findIndex((l) => /^\s*\?$/.test(l));
  const record = mark > 0 ? lines[mark - 1] : null;
  const position = mark > 0 ? lines[mark].indexOf('?') : -1;
  const value = record !== null ? badValue(record, position) : null;
  let text = row ? `The table's ${row} cannot be read: ` : 'The table cannot be read: ';
  if (eof) text += `the file ends before ${row ? 'that row has' : 'the table has'} its six numbers (three rows of six numbers are needed).`;
  else if (value !== null) text += `"${value}" is not a number (${message.trim()})`;
  else text += message.trim();
  return { row: row ?? null, value, text };
}

// The blank-, comma- or slash-separated item around a position of a record.
function badValue(record, position) {
  if (position < 0 || position >= record.length) return null;
  let from = position;
  let to = position;
  while (from > 0 && !/[\s,/]/.test(record[from - 1])) from--;
  while (to < record.length && !/[\s,/]/.test(record[to])) to++;
  return record.slice(from, to);
}

// { ok: true, rows } or { ok: false, text, row, value }.
export async function checkTable(module, tableBytes) {
  const result = await runProgram(module, { table: tableBytes, input: [] });
  const reported = result.output.some((o) => o.fd === 2);
  // A report ends the run at a closing prompt that waits too: the table is
  // read whole only when the program waits with nothing reported.
  if (result.waiting && !reported) {
    const v = result.values;
    return { ok: true, rows: v ? [v.sdd0, v.sddL, v.sdl] : null };
  }
  const stderr = decoder.decode(concatBytes(result.output.filter((o) => o.fd === 2).map((o) => o.bytes)));
  return { ok: false, ...describeTableReport(stderr) };
}
