// The sensitivity table checked with the program's own reader: the program
// is run on the table with no answer typed. A table it reads whole leaves it
// waiting at its first question with nothing reported; otherwise the step
// it stopped at tells which row it was reading, and the number of its
// report what went wrong, both read from its memory; the report itself is
// shown as the program wrote it.
import { runProgram } from '../host/run-program.js';
import { concatBytes } from '../host/bytes.js';
import { wordsOf } from '../language/words.js';
import { DIMENSIONS, END_OF_FILE_MESSAGE, TABLE_ROW_STEPS } from '../quantities.js';
import { DIALOGUE_WORDS } from './words.js';

// The table's rows by the step of the program that reads them: the row's
// index in the table.
const ROWS = new Map(TABLE_ROW_STEPS.map((step, i) => [step, i]));

const decoder = new TextDecoder();

// From the run's state (the step it stopped at, the number of its report)
// and the report it wrote on standard error: the row it was reading and what
// it said, for the page to show in its language (the program's own words
// quoted as it wrote them).
export function describeTableReport(state, stderr, language = 'en') {
  const say = wordsOf(DIALOGUE_WORDS, language);
  const lines = stderr.split(/\r?\n/);
  const index = state ? ROWS.get(state.statement) : undefined;
  const row = index === undefined ? undefined : say('row', { n: index + 1, name: say(`name-${DIMENSIONS[index]}`) });
  const message = lines.find((l) => l.trim() !== '') ?? '';
  const eof = state?.reported === END_OF_FILE_MESSAGE;
  // The report lays out the record read with a mark under the failing
  // position on the line below it.
  const mark = lines.findIndex((l) => /^\s*\?$/.test(l));
  const record = mark > 0 ? lines[mark - 1] : null;
  const position = mark > 0 ? lines[mark].indexOf('?') : -1;
  const value = record !== null ? badValue(record, position) : null;
  let text = row ? say('cannotReadRow', { row }) : say('cannotRead');
  if (eof) text += say(row ? 'endsRow' : 'ends');
  else if (value !== null) text += say('badValue', { value, message: message.trim() });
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

// { ok: true, rows } or { ok: false, text, row, value }; language: the page's.
export async function checkTable(module, tableBytes, language = 'en') {
  const result = await runProgram(module, { table: tableBytes, input: [] });
  const reported = result.output.some((o) => o.fd === 2);
  // A report ends the run at a closing prompt that waits too: the table is
  // read whole only when the program waits with nothing reported.
  if (result.waiting && !reported) {
    const v = result.values;
    return { ok: true, rows: v ? [v.sdd0, v.sddL, v.sdl] : null };
  }
  const stderr = decoder.decode(concatBytes(result.output.filter((o) => o.fd === 2).map((o) => o.bytes)));
  return { ok: false, ...describeTableReport(result.state, stderr, language) };
}
