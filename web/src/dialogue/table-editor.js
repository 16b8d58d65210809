// The sensitivity table editor as a plain model (the table kept between
// visits is dialogue/kept-table.js): what is said of the table as edited, from
// the program's own reading of it (dialogue/table-check.js). Checks run
// asynchronously, one per edit; only the answer of the latest is shown, so
// that a slow check of an older text never overwrites a newer one's. No DOM:
// dialogue/table-view.js renders it and forwards the editor's events.
import { wordsOf } from '../language/words.js';
import { commaWarning, hasDecimalComma } from './answers.js';
import { DIALOGUE_WORDS } from './words.js';

// What is said of a table: result, checkTable's answer for `text`; edited,
// whether the maker changed it (not the page opening it); running, whether
// a run is on, which keeps the table it started with. Returns { text,
// state } with state 'right', 'wrong', or 'warning' for a table the
// program reads whole but whose decimal commas it reads as separators (its
// numbers are then not the ones meant). language: the page's.
export function tableMessage(result, text, { edited, running, language = 'en' }) {
  const say = wordsOf(DIALOGUE_WORDS, language);
  const later = edited && running ? say('later') : '';
  const comma = hasDecimalComma(text) ? ` ${commaWarning(language)}` : '';
  return result.ok
    ? { text: `${say('readsWhole')}${comma}${later}`, state: comma ? 'warning' : 'right' }
    : { text: `${result.text}${comma}${later}`, state: 'wrong' };
}

// The checks of the edits, each given a ticket in the order made.
// check(text): resolves to checkTable's answer.
export class TableChecks {
  constructor(check, language = 'en') {
    this.check = check;
    this.language = language;
    this.latest = 0;
  }

  // Resolves to the message for `text` (tableMessage's answer), or null
  // when a later check was started meanwhile. running(): whether a run is
  // on when the answer comes.
  async run(text, { edited, running }) {
    const ticket = ++this.latest;
    const result = await this.check(text);
    if (ticket !== this.latest) return null;
    return tableMessage(result, text, { edited, running: running(), language: this.language });
  }
}
