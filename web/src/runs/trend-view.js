// The trend chart of the runs listed (the latest TREND_RUNS), with what the
// proposals predicted beside what was measured when the maker asks for it,
// and its values as a table, folded until asked for. p: the panel
// (runs/panel-view.js).
import { trendSvg } from '../charts/trend-chart.js';
import { NOTES } from '../quantities.js';
import { cell, scrollBox } from './view-parts.js';
import { figure } from './words.js';

// The chart's values: a row of measured deviations for each run, and one of
// the predicted below it where shown. predicted(run): those, or null.
function trendTable({ doc, words, language }, caption, runs, predicted) {
  const t = doc.createElement('table');
  t.className = 'trend-values';
  t.append(cell(doc, 'caption', caption));
  const head = doc.createElement('thead');
  const headRow = doc.createElement('tr');
  headRow.append(cell(doc, 'th', words('trendRun'), { scope: 'col' }), ...NOTES.map((n) => cell(doc, 'th', n, { scope: 'col' })));
  head.append(headRow);
  const body = doc.createElement('tbody');
  const value = (v) => cell(doc, 'td', Number.isFinite(v) ? figure(v, language, 2) : String(v), { 'data-value': String(v) });
  for (const { run, number } of runs) {
    const row = doc.createElement('tr');
    row.append(cell(doc, 'th', String(number), { scope: 'row' }), ...run.deviations.map(value));
    body.append(row);
    const p = predicted(run);
    if (p) {
      const predictedRow = doc.createElement('tr');
      predictedRow.className = 'predicted';
      predictedRow.append(cell(doc, 'th', words('trendPredictedRow', { number }), { scope: 'row' }), ...p.map(value));
      body.append(predictedRow);
    }
  }
  t.append(head, body);
  return t;
}

// Returns render(), which draws the trend afresh; the folded values stay
// open once opened.
export function trendView(p) {
  const { doc, $, model, words, language } = p;
  let open = false;
  const render = () => {
    const trend = $('trend');
    trend.replaceChildren();
    const runs = model.trendRuns();
    $('trend-title').hidden = runs.length === 0;
    $('trend-predicted').parentElement.hidden = runs.length === 0;
    if (runs.length === 0) return;
    const checked = p.checks();
    const withPredicted = $('trend-predicted').checked;
    const predicted = (run) => (withPredicted ? checked.get(run.id)?.predicted ?? null : null);
    const figure = doc.createElement('div');
    figure.innerHTML = trendSvg(runs.map((r) => r.run), {
      numbers: runs.map((r) => r.number),
      predicted: withPredicted ? runs.map((r) => predicted(r.run)) : null,
      language,
    });
    const values = doc.createElement('details');
    values.className = 'trend-details';
    values.open = open;
    values.addEventListener('toggle', () => { open = values.open; });
    values.append(cell(doc, 'summary', words('trendValues')),
      scrollBox(doc, trendTable(p, model.trendCaption(runs.length), runs, predicted), words('trendRegion')));
    trend.append(figure, values);
  };
  $('trend-predicted').addEventListener('change', render);
  return render;
}
