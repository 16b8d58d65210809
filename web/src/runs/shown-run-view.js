// The runs chosen in the list shown again below it: each one's chart and
// dimensions, present and proposed, and when it was made from an earlier
// run's proposal, what that proposal predicted beside what was then
// measured. p: the panel (runs/panel-view.js).
import { chartSvg } from '../charts/chart.js';
import { DIMENSION_NAMES, DIMENSIONS, NOTES } from '../quantities.js';
import { cell, dateText, Name, numberText, runName, scrollBox } from './view-parts.js';

const headRow = (doc, titles) => {
  const row = doc.createElement('tr');
  row.append(...titles.map((t) => cell(doc, 'th', t, { scope: 'col' })));
  return row;
};

const bodyRow = (doc, title, texts) => {
  const row = doc.createElement('tr');
  row.append(cell(doc, 'th', title, { scope: 'row' }), ...texts.map((t) => cell(doc, 'td', t)));
  return row;
};

// The run's deviations, measured and predicted, then its dimensions.
function runTable(doc, run, name) {
  const table = doc.createElement('table');
  table.append(cell(doc, 'caption', `${name}: deviations (cents) and dimensions (mm)`));
  const head = doc.createElement('thead');
  head.append(headRow(doc, ['note', 'measured', 'predicted']));
  const body = doc.createElement('tbody');
  NOTES.forEach((n, j) => body.append(bodyRow(doc, n, [numberText(run.deviations[j]), numberText(run.predicted[j])])));
  body.append(headRow(doc, ['mm', 'present', 'proposed']));
  for (const k of DIMENSIONS) body.append(bodyRow(doc, DIMENSION_NAMES[k], [numberText(run.dimensions[k]), numberText(run.proposed[k])]));
  table.append(head, body);
  return table;
}

function runView(doc, run, number, check) {
  const article = doc.createElement('article');
  article.className = 'shown-run';
  article.dataset.id = run.id;
  const name = runName(run, number);
  article.append(cell(doc, 'h3', `${Name(run, number)}, ${dateText(run.date)}${run.note ? `: ${run.note}` : ''}`));
  const chart = doc.createElement('div');
  chart.innerHTML = chartSvg(run.deviations, run.predicted.map((v) => ({ text: numberText(v), value: v })));
  article.append(chart, runTable(doc, run, name));
  if (check) article.append(checkView(doc, check, name));
  return article;
}

// The loop's own check of the model: this bocal was made from an earlier
// run's proposal, whose predicted deviations stand beside those measured.
function checkView(doc, check, name) {
  const table = doc.createElement('table');
  table.className = 'proposal-check';
  table.append(cell(doc, 'caption', `${name} was made from the proposal of the run of ${dateText(check.fromDate)}: its predicted deviations against those measured, in cents; RMS difference ${check.rms.toFixed(2)}`));
  const head = doc.createElement('thead');
  head.append(headRow(doc, ['note', 'predicted then', 'measured now', 'difference']));
  const body = doc.createElement('tbody');
  NOTES.forEach((n, j) => body.append(bodyRow(doc, n, [numberText(check.predicted[j]), numberText(check.measured[j]),
    check.difference[j] === null ? '—' : check.difference[j].toFixed(2)])));
  table.append(head, body);
  return scrollBox(doc, table, `${name}: proposal checked`);
}

// "Show the chosen runs".
export function showChosen(p) {
  const { doc, $, model } = p;
  const list = $('runs').tBodies[0];
  const chosen = [...list.querySelectorAll('input[type=checkbox]:checked')].map((b) => model.byId(b.dataset.id)).filter(Boolean);
  const shown = $('shown-runs');
  shown.replaceChildren();
  if (chosen.length === 0) {
    p.say('Choose one or more runs in the list to show them.');
    return;
  }
  const checked = p.checks();
  for (const run of chosen) shown.append(runView(doc, run, model.numberOf(run), checked.get(run.id)));
  p.say(`Showing ${chosen.length === 1 ? 'one run' : `${chosen.length} runs`} below the list.`);
}
