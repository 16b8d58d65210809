// What a finished run shows beside the console: the chart of the six notes,
// the same values as a table (the chart's text alternative, shown to
// everyone), the proposed dimensions, and what the result means when the
// report holds no usable numbers.
import { NOTES } from '../quantities.js';
import { reportValues } from './report-values.js';
import { chartSvg } from '../charts/chart.js';
import { wordsOf } from '../language/words.js';
import { commaWarning } from './answers.js';
import { aboutProposal, explainResult } from './result-explained.js';
import { DIALOGUE_WORDS } from './words.js';

// The measured values as the chart and table print them: the float the
// program read, to the digits that tell it apart.
export const measuredText = (v) => (Number.isFinite(v) ? String(Number(v.toPrecision(7))) : String(v));

// A number as printed, shown in the page's language: in French with a
// decimal comma (the printed text itself is kept in data-printed); what is
// not a plain decimal number (asterisks, NaN) as printed.
export const shownText = (text, language) => (language === 'fr' && /^[+-]?\d*\.\d+([eE][+-]?\d+)?$/.test(text.trim()) ? text.replace('.', ',') : text);

// Why a normal end may still give nothing to build: the sentence shown when
// the report's proposal holds a value that is not a finite number, or null;
// in the page's language.
export function resultMeaning(report, measured, language = 'en') {
  const say = wordsOf(DIALOGUE_WORDS, language);
  const printed = [...report.dimensions, ...report.predicted].map((p) => p.text);
  const notNumber = printed.some((t) => /nan|inf/i.test(t));
  const tooWide = printed.some((t) => t.includes('*'));
  if (!notNumber && !tooWide) return null;
  if (!notNumber) return say('tooWide');
  const typedNaN = measured !== null && measured.some((v) => !Number.isFinite(v));
  return say('notFinite') + say(typedNaN ? 'typedNaN' : 'singular');
}

// Fills #chart, #values, #dimensions and #result-note from the run's
// proposal and the values the program read; false when the run has no
// report, else { unusable, report }. decimalComma: an answer typed with a comma between digits.
export function showResult(doc, proposal, read, decimalComma = false) {
  const report = reportValues(proposal);
  if (report === null) return false;
  const language = doc.documentElement.lang || 'en';
  const say = wordsOf(DIALOGUE_WORDS, language);
  const measured = read ? read.dev : null;
  doc.getElementById('chart').innerHTML = chartSvg(measured, report.predicted, { language });

  const values = doc.getElementById('values');
  const body = values.tBodies[0];
  body.replaceChildren();
  NOTES.forEach((note, i) => {
    const row = doc.createElement('tr');
    const name = doc.createElement('th');
    name.scope = 'row';
    name.textContent = note;
    const m = doc.createElement('td');
    m.textContent = measured ? shownText(measuredText(measured[i]), language) : '';
    const p = doc.createElement('td');
    p.textContent = shownText(report.predicted[i].text, language);
    row.append(name, m, p);
    body.append(row);
  });

  const dims = doc.getElementById('dimensions');
  const dimsBody = dims.tBodies[0];
  dimsBody.replaceChildren();
  proposal.dimensions.forEach((own, i) => {
    const d = report.dimensions[i];
    const row = doc.createElement('tr');
    const name = doc.createElement('th');
    name.scope = 'row';
    name.textContent = say(`name-${own.key}`);
    const value = doc.createElement('td');
    value.textContent = `${shownText(d.text, language)} mm`;
    value.dataset.printed = d.text;
    row.append(name, value);
    dimsBody.append(row);
  });

  showExplained(doc, read, proposal);

  const note = doc.getElementById('result-note');
  const meaning = resultMeaning(report, measured, language);
  const comma = decimalComma ? say('commaAnswer', { warning: commaWarning(language) }) : null;
  const text = [meaning, comma].filter((t) => t !== null).join(' ');
  note.textContent = text;
  note.hidden = text === '';
  return { unusable: meaning !== null, report };
}

// A list under its heading, hidden when it has no item.
function fillList(doc, id, title, items) {
  const box = doc.getElementById(id);
  box.querySelector('h3').textContent = title;
  box.querySelector('ul').replaceChildren(...items.map((text) => {
    const item = doc.createElement('li');
    item.textContent = text;
    return item;
  }));
  box.hidden = items.length === 0;
}

// Beside the program's report: what to change and by how much, what the
// page finds implausible, how the proposal comes about, which sign is sharp.
function showExplained(doc, read, proposal) {
  const language = doc.documentElement.lang || 'en';
  const about = aboutProposal(language);
  const { changes, remarks } = read ? explainResult(read, proposal, language) : { changes: [], remarks: [] };
  fillList(doc, 'result-changes', about.changesTitle, changes.map((c) => c.text));
  fillList(doc, 'result-remarks', about.remarksTitle, remarks);
  doc.getElementById('result-half').textContent = about.half;
  doc.getElementById('result-sign').textContent = about.sign;
}
