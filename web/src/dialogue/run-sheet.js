// The printed sheet of a run: what the screen shows of it (the console, the
// status, the result), headed by what a sheet in a folder needs beside it:
// the date, the bocal, the table the run read and the page's version. Shown
// on paper only (print.css).
import { wordsOf } from '../language/words.js';

export const SHEET_WORDS = {
  en: {
    title: 'bocal: a run of {date}',
    bocal: 'Bocal',
    noBocal: '(not named)',
    table: 'Sensitivity table used (quenvartis.dat)',
    version: 'Page version',
  },
  fr: {
    title: 'bocal : exécution du {date}',
    bocal: 'Bocal',
    noBocal: '(sans nom)',
    table: 'Table des sensibilités utilisée (quenvartis.dat)',
    version: 'Version de la page',
  },
};

// The sheet's lines: { title, rows: [[label, text]], tableLabel, table }.
// date: a Date; bocal: the name typed for the run, maybe empty; table: the
// table's text as the run read it; version: the page's.
export function sheetLines({ date, bocal, table, version, language }) {
  const say = wordsOf(SHEET_WORDS, language);
  const when = date.toLocaleString(language === 'fr' ? 'fr-FR' : 'en-GB', { dateStyle: 'long', timeStyle: 'short' });
  return {
    title: say('title', { date: when }),
    rows: [[say('bocal'), bocal.trim() === '' ? say('noBocal') : bocal.trim()], [say('version'), version]],
    tableLabel: say('table'),
    table: table.replace(/\s+$/, ''),
  };
}

export function fillSheet(doc, values) {
  const lines = sheetLines(values);
  const sheet = doc.getElementById('run-sheet');
  const title = doc.createElement('h2');
  title.textContent = lines.title;
  const list = doc.createElement('dl');
  for (const [label, text] of lines.rows) {
    const term = doc.createElement('dt');
    term.textContent = label;
    const value = doc.createElement('dd');
    value.textContent = text;
    list.append(term, value);
  }
  const tableLabel = doc.createElement('p');
  tableLabel.textContent = lines.tableLabel;
  const table = doc.createElement('pre');
  table.textContent = lines.table;
  sheet.replaceChildren(title, list, tableLabel, table);
}
