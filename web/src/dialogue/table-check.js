// The sensitivity table checked with the program's own reader: the program
// is run on the table with no answer typed. A table it reads whole leaves it
// waiting at its first question with nothing reported; otherwise the step
// it stopped at tells which row it was reading, and the number of its
// report what went wrong, both read from its memory; the report itself is
// shown as the program wrote it.
import { runProgram } from '../host/run-program.js';
import { concatBytes } from '../host/bytes.js';
import { DIMENSION_NAMES, DIMENSIONS, END_OF_FILE_MESSAGE, TABLE_ROW_STEPS } from '../quantities.js';

const ROWS = new Map(TABLE_ROW_STEPS.map((step, i) => [step, `row ${i + 1} (${DIMENSION_NAMES[DIMENSIONS[i]]})`]));

const decoder = new TextDecoder();

// From the run's state (the step it stopped at, the number of its report)
// and the report it wrote on standard error: the row it was reading and what
// it said, for the page to show.
export function describeTableReport(state, stderr) {
  const lines = stderr.split(/\r?\n/);
  const row = state ? ROWS.get(state.statement) : undefined;
  const message = lines.find((l) => l.trim() !== '') ?? '';
  const eof = state?.reported === END_OF_FILE_MESSAGE;
  // The report lays out the record read with a mark under the failing
  // position on the line below it.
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
  return { ok: false, ...describeTableReport(result.state, stderr) };
}
