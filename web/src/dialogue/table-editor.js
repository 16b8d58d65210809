// The sensitivity table editor as a plain model: the table kept between
// visits (or the example), and what is said of the table as edited, from
// the program's own reading of it (dialogue/table-check.js). Checks run
// asynchronously, one per edit; only the answer of the latest is shown, so
// that a slow check of an older text never overwrites a newer one's. No DOM:
// dialogue/table-view.js renders it and forwards the editor's events.
import { DECIMAL_COMMA_WARNING, hasDecimalComma } from './answers.js';

export const TABLE_KEY = 'bocal.quenvartis.dat';

// The table kept by an earlier visit, or the example. storage: a function
// giving localStorage (merely reading it throws where the browser refuses
// the page its storage).
export function storedTable(storage, example) {
  try {
    const kept = storage().getItem(TABLE_KEY);
    if (kept !== null) return kept;
  } catch {
    // Storage refused (private mode, file:// in some browsers): the example.
  }
  return example;
}

export function keepTable(storage, text) {
  try {
    storage().setItem(TABLE_KEY, text);
  } catch {
    // Not kept between visits; the run still uses the text as edited.
  }
}

const LATER = ' This run keeps the table it started with; the change takes effect at the next run.';

// What is said of a table: result, checkTable's answer for `text`; edited,
// whether the maker changed it (not the page opening it); running, whether
// a run is on, which keeps the table it started with. Returns { text,
// state } with state 'right', 'wrong', or 'warning' for a table the
// program reads whole but whose decimal commas it reads as separators (its
// numbers are then not the ones meant).
export function tableMessage(result, text, { edited, running }) {
  const later = edited && running ? LATER : '';
  const comma = hasDecimalComma(text) ? ` ${DECIMAL_COMMA_WARNING}` : '';
  return result.ok
    ? { text: `The table reads as three rows of six numbers.${comma}${later}`, state: comma ? 'warning' : 'right' }
    : { text: `${result.text}${comma}${later}`, state: 'wrong' };
}

// The checks of the edits, each given a ticket in the order made.
// check(text): resolves to checkTable's answer.
export class TableChecks {
  constructor(check) {
    this.check = check;
    this.latest = 0;
  }

  // Resolves to the message for `text` (tableMessage's answer), or null
  // when a later check was started meanwhile. running(): whether a run is
  // on when the answer comes.
  async run(text, { edited, running }) {
    const ticket = ++this.latest;
    const result = await this.check(text);
    if (ticket !== this.latest) return null;
    return tableMessage(result, text, { edited, running: running() });
  }
}
