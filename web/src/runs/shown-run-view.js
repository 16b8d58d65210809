// The runs chosen in the list shown again below it: each one's chart and
// dimensions, present and proposed, the tuner's takes of each note when it
// was measured with the tuner, and when it was made from an earlier run's
// proposal, what that proposal predicted beside what was then measured.
// p: the panel (runs/panel-view.js).
import { chartSvg } from '../charts/chart.js';
import { DIMENSIONS, NOTES } from '../quantities.js';
import { cell, dateText, Name, numberText, runName, scrollBox } from './view-parts.js';
import { figure } from './words.js';
import { INSTRUMENT_WORDS } from '../language/instruments.js';
import { wordsOf } from '../language/words.js';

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
function runTable({ doc, words, language }, run, name) {
  const table = doc.createElement('table');
  const number = (v) => numberText(v, language);
  table.append(cell(doc, 'caption', words('runTableCaption', { name })));
  const head = doc.createElement('thead');
  head.append(headRow(doc, [words('headNote'), words('headMeasured'), words('headPredicted')]));
  const body = doc.createElement('tbody');
  NOTES.forEach((n, j) => body.append(bodyRow(doc, n, [number(run.deviations[j]), number(run.predicted[j])])));
  body.append(headRow(doc, [words('headMm'), words('headPresent'), words('headProposed')]));
  for (const k of DIMENSIONS) body.append(bodyRow(doc, words(`dimension.${k}`), [number(run.dimensions[k]), number(run.proposed[k])]));
  table.append(head, body);
  return table;
}

function runView(p, run, number, check) {
  const { doc, words, language } = p;
  const article = doc.createElement('article');
  article.className = 'shown-run';
  article.dataset.id = run.id;
  const name = runName(words, run, number);
  const note = run.note ? words('shownNote', { note: run.note }) : '';
  article.append(cell(doc, 'h3', words('shownTitle', { Name: Name(words, run, number), date: dateText(run.date), note })));
  const chart = doc.createElement('div');
  // The chart's labels are the page's own: its printed texts the values
  // as the list shows them, the chart putting them in the page's language.
  chart.innerHTML = chartSvg(run.deviations, run.predicted.map((v) => ({ text: numberText(v), value: v })), { language });
  article.append(chart, runTable(p, run, name));
  if (run.measurement) article.append(takesView(p, run.measurement, name));
  if (check) article.append(checkView(p, check, name));
  return article;
}

// The tuner's takes the run was answered with: each note's takes, their
// mean (the deviation sent) and the spread between them, in cents, to the
// tenth the tuner shows.
function takesView({ doc, words, language }, m, name) {
  const table = doc.createElement('table');
  table.className = 'run-takes';
  const names = wordsOf(INSTRUMENT_WORDS, language);
  const known = Object.hasOwn(INSTRUMENT_WORDS.en, `instrument.${m.instrument}`);
  const instrument = known ? names(`instrument.${m.instrument}`) : m.instrument;
  table.append(cell(doc, 'caption', words('takesCaption', { name, takes: m.takes, instrument, blind: m.blind })));
  const head = doc.createElement('thead');
  head.append(headRow(doc, [words('headNote'), words('headTakes'), words('headMean'), words('headSpread')]));
  const body = doc.createElement('tbody');
  const cents = (v) => figure(v, language, 1, true);
  NOTES.forEach((n, j) => {
    const note = m.notes[j];
    body.append(bodyRow(doc, n, [note.takes.map(cents).join(' · '), cents(note.mean), cents(note.spread)]));
  });
  table.append(head, body);
  return scrollBox(doc, table, words('takesRegion', { name }));
}

// The loop's own check of the model: this bocal was made from an earlier
// run's proposal, whose predicted deviations stand beside those measured.
function checkView({ doc, words, language }, check, name) {
  const table = doc.createElement('table');
  table.className = 'proposal-check';
  table.append(cell(doc, 'caption', words('checkCaption', { name, date: dateText(check.fromDate), rms: figure(check.rms, language, 2) })));
  const head = doc.createElement('thead');
  head.append(headRow(doc, [words('headNote'), words('headPredictedThen'), words('headMeasuredNow'), words('headDifference')]));
  const body = doc.createElement('tbody');
  const number = (v) => numberText(v, language);
  NOTES.forEach((n, j) => body.append(bodyRow(doc, n, [number(check.predicted[j]), number(check.measured[j]),
    check.difference[j] === null ? '—' : figure(check.difference[j], language, 2)])));
  table.append(head, body);
  return scrollBox(doc, table, words('checkRegion', { name }));
}

// "Show the chosen runs".
export function showChosen(p) {
  const { $, model } = p;
  const list = $('runs').tBodies[0];
  const chosen = [...list.querySelectorAll('input[type=checkbox]:checked')].map((b) => model.byId(b.dataset.id)).filter(Boolean);
  const shown = $('shown-runs');
  shown.replaceChildren();
  if (chosen.length === 0) {
    p.say(p.words('chooseRuns'));
    return;
  }
  const checked = p.checks();
  for (const run of chosen) shown.append(runView(p, run, model.numberOf(run), checked.get(run.id)));
  p.say(p.words('showing', { n: chosen.length }));
}
