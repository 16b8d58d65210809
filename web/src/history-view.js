// The "Bocals tried" panel: every run that ended with a report, kept in the
// browser; the list of them, runs shown again, the deviations over the
// runs, the export and import as CSV, deletion with a confirmation, and the
// sensitivity table learned from the runs, which the maker may adopt.
import { historyStore, serializeHistory } from './history.js';
import { csvToRuns, runsToCsv } from './history-csv.js';
import { estimateTable, MIN_RUNS } from './estimate.js';
import { chartSvg } from './chart.js';
import { trendSvg } from './trend-chart.js';
import { NOTES } from './report-values.js';
import { measuredText } from './result-view.js';

const ROW_NAMES = ['small-end diameter', 'large-end diameter', 'length'];
const DIMENSIONS = [['d0', 'small-end diameter'], ['dL', 'large-end diameter'], ['l', 'length']];

const numberText = (v) => (v === null ? '—' : measuredText(v));

// A run's date as the list shows it: the local date and time to the minute.
export function dateText(iso) {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return iso;
  const two = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ${two(d.getHours())}:${two(d.getMinutes())}`;
}

// The learned table as the program reads it: three lines of six numbers,
// to the thousandth of a cent per mm (far below what the fit can tell).
export function tableText(table) {
  return `${table.map((row) => row.map((v) => String(Number(v.toFixed(3)))).join(' ')).join('\n')}\n`;
}

// The runs a fit can use: those whose deviations and dimensions are all
// finite numbers.
export function fittableRuns(runs) {
  return runs.filter((r) => r.deviations.every(Number.isFinite)
    && ['d0', 'dL', 'l'].every((k) => Number.isFinite(r.dimensions[k])));
}

// A wide table in a box of its own that scrolls sideways on a narrow
// screen instead of the page; the box takes the focus, so that the keyboard
// can scroll it too, and is named for screen readers.
function scrollBox(doc, table, label) {
  const box = doc.createElement('div');
  box.className = 'scroll';
  box.tabIndex = 0;
  box.setAttribute('role', 'region');
  box.setAttribute('aria-label', label);
  box.append(table);
  return box;
}

function cell(doc, tag, text, attributes = {}) {
  const e = doc.createElement(tag);
  e.textContent = text;
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
  return e;
}

// doc: the page; storage: a function giving localStorage; download(name,
// text); adopt(text): makes a table text the one the next runs read.
export function setUpHistory(doc, { storage, download, adopt }) {
  const $ = (id) => doc.getElementById(id);
  const message = $('history-message');
  const store = historyStore(storage);
  let runs = [];
  // Set when the stored history cannot be read or the storage is refused:
  // runs are then kept for this visit only, and what is stored is left as
  // it is, never overwritten by a shorter list.
  let notStored = null;
  const loaded = store.load();
  if (loaded.ok) {
    runs = loaded.runs;
  } else {
    notStored = loaded.message;
    message.textContent = `${loaded.message} Runs are kept for this visit only.`;
  }

  const save = (what) => {
    if (notStored) {
      message.textContent = `${what} For this visit only: ${notStored}`;
      return;
    }
    const saved = store.save(runs);
    message.textContent = saved.ok ? what : `${what} ${saved.message}`;
  };

  const confirm = (text) => new Promise((resolve) => {
    const dialog = $('confirm');
    $('confirm-text').textContent = text;
    const opener = doc.activeElement;
    dialog.addEventListener('close', () => {
      resolve(dialog.returnValue === 'yes');
      if (opener && opener.isConnected) opener.focus();
    }, { once: true });
    dialog.returnValue = '';
    dialog.showModal();
  });

  const list = $('runs').tBodies[0];
  const render = () => {
    list.replaceChildren();
    runs.forEach((run, i) => {
      const row = doc.createElement('tr');
      const pick = doc.createElement('td');
      const box = doc.createElement('input');
      box.type = 'checkbox';
      box.dataset.run = String(i);
      box.setAttribute('aria-label', `Show run ${i + 1}`);
      pick.append(box);
      const del = doc.createElement('button');
      del.type = 'button';
      del.dataset.run = String(i);
      del.className = 'delete-run';
      del.append('Delete', cell(doc, 'span', ` run ${i + 1}`, { class: 'visually-hidden' }));
      const action = doc.createElement('td');
      action.append(del);
      row.append(pick, cell(doc, 'td', dateText(run.date), { 'data-date': run.date }), cell(doc, 'td', run.note),
        ...DIMENSIONS.map(([k]) => cell(doc, 'td', numberText(run.dimensions[k]))), action);
      list.append(row);
    });
    $('runs').parentElement.hidden = runs.length === 0;
    for (const id of ['show-runs', 'export-runs', 'delete-runs']) $(id).disabled = runs.length === 0;
    renderTrend();
    renderEstimate();
  };

  const renderTrend = () => {
    const trend = $('trend');
    trend.replaceChildren();
    $('trend-title').hidden = runs.length === 0;
    if (runs.length === 0) return;
    const figure = doc.createElement('div');
    figure.innerHTML = trendSvg(runs);
    const table = doc.createElement('table');
    table.className = 'trend-values';
    table.append(cell(doc, 'caption', 'Measured deviations over the runs, in cents'));
    const head = doc.createElement('thead');
    const headRow = doc.createElement('tr');
    headRow.append(cell(doc, 'th', 'run', { scope: 'col' }), ...NOTES.map((n) => cell(doc, 'th', n, { scope: 'col' })));
    head.append(headRow);
    const body = doc.createElement('tbody');
    runs.forEach((run, i) => {
      const row = doc.createElement('tr');
      row.append(cell(doc, 'th', String(i + 1), { scope: 'row' }), ...run.deviations.map((v) => cell(doc, 'td', Number.isFinite(v) ? v.toFixed(2) : String(v), { 'data-value': String(v) })));
      body.append(row);
    });
    table.append(head, body);
    trend.append(figure, scrollBox(doc, table, 'Measured deviations over the runs'));
  };

  let learned = null;
  const renderEstimate = () => {
    const box = $('estimate');
    box.replaceChildren();
    learned = null;
    const usable = fittableRuns(runs);
    const result = estimateTable(usable);
    if (!result.usable) {
      const why = usable.length < runs.length
        ? `${runs.length - usable.length} of the ${runs.length} runs have a value that is not a finite number and are left out; `
        : '';
      box.append(cell(doc, 'p', `No table yet: ${why}${result.reason}. It needs at least ${MIN_RUNS} runs of bocals whose dimensions differ.`, { class: 'help' }));
      return;
    }
    learned = result;
    const table = doc.createElement('table');
    table.id = 'estimate-table';
    table.append(cell(doc, 'caption', `Cents per mm, fitted to ${usable.length} runs; condition number ${result.condition.toFixed(0)}`));
    const head = doc.createElement('thead');
    const headRow = doc.createElement('tr');
    headRow.append(cell(doc, 'th', 'row', { scope: 'col' }), ...NOTES.map((n) => cell(doc, 'th', n, { scope: 'col' })));
    head.append(headRow);
    const body = doc.createElement('tbody');
    result.table.forEach((values, r) => {
      const row = doc.createElement('tr');
      row.append(cell(doc, 'th', ROW_NAMES[r], { scope: 'row' }), ...values.map((v) => cell(doc, 'td', v.toFixed(2), { 'data-value': String(v) })));
      body.append(row);
    });
    const residualRow = doc.createElement('tr');
    residualRow.className = 'residuals';
    residualRow.append(cell(doc, 'th', 'residual (cents)', { scope: 'row' }), ...result.residuals.map((v) => cell(doc, 'td', v.toFixed(2), { 'data-value': String(v) })));
    body.append(residualRow);
    table.append(head, body);
    const note = usable.length === MIN_RUNS
      ? 'With four runs the fit passes through each of them: the residuals are zero and say nothing of the measurements\' scatter.'
      : 'The residual is how far, in cents, the runs lie from the fitted table: about the scatter of the measurements.';
    const adoptButton = cell(doc, 'button', 'Adopt this table', { type: 'button', id: 'adopt-table' });
    const buttons = doc.createElement('div');
    buttons.className = 'buttons';
    buttons.append(adoptButton);
    box.append(scrollBox(doc, table, 'Learned sensitivity table'), cell(doc, 'p', `${note} Adopting it puts it into the sensitivity table for the next runs, where it is checked as a typed table is; the present table is otherwise kept.`, { class: 'help' }), buttons);
  };

  $('estimate').addEventListener('click', (event) => {
    if (event.target.id !== 'adopt-table' || !learned) return;
    adopt(tableText(learned.table));
    message.textContent = 'The learned table is now the sensitivity table: the next run reads it.';
  });

  list.addEventListener('click', async (event) => {
    const button = event.target.closest('button.delete-run');
    if (!button) return;
    const i = Number(button.dataset.run);
    const run = runs[i];
    if (!(await confirm(`Delete run ${i + 1} (${dateText(run.date)}${run.note ? `, ${run.note}` : ''})? It cannot be brought back, unless it was exported.`))) return;
    runs = runs.filter((r) => r !== run);
    render();
    save(`Run ${i + 1} deleted.`);
    $('run-note').focus();
  });

  $('delete-runs').addEventListener('click', async () => {
    if (runs.length === 0) return;
    if (!(await confirm(`Delete all ${runs.length} runs? They cannot be brought back, unless they were exported.`))) return;
    runs = [];
    render();
    $('shown-runs').replaceChildren();
    save('All runs deleted.');
  });

  $('export-runs').addEventListener('click', () => download('bocal-runs.csv', runsToCsv(runs)));

  $('import-runs').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (!file) return;
    let imported;
    try {
      imported = csvToRuns(await file.text());
    } catch (e) {
      message.textContent = `${file.name} was not imported: ${e.message}.`;
      return;
    }
    // A run already kept (the same record in every field) is not kept twice,
    // so that importing an export back changes nothing.
    const kept = new Set(runs.map((r) => serializeHistory([r])));
    const fresh = imported.filter((r) => {
      const key = serializeHistory([r]);
      if (kept.has(key)) return false;
      kept.add(key);
      return true;
    });
    runs = [...runs, ...fresh].sort((a, b) => Date.parse(a.date) - Date.parse(b.date));
    render();
    const already = imported.length - fresh.length;
    save(`Imported ${fresh.length} run${fresh.length === 1 ? '' : 's'} from ${file.name}${already ? ` (${already} already kept)` : ''}.`);
  });

  $('show-runs').addEventListener('click', () => {
    const chosen = [...list.querySelectorAll('input[type=checkbox]:checked')].map((b) => Number(b.dataset.run));
    const shown = $('shown-runs');
    shown.replaceChildren();
    if (chosen.length === 0) {
      message.textContent = 'Choose one or more runs in the list to show them.';
      return;
    }
    for (const i of chosen) shown.append(runView(doc, runs[i], i));
    message.textContent = `Showing ${chosen.length === 1 ? 'one run' : `${chosen.length} runs`} below the list.`;
  });

  render();
  return {
    // Keeps a finished run; `run` is a record as history.js describes it.
    record(run) {
      runs = [...runs, run];
      render();
      save(`Run ${runs.length} kept (${dateText(run.date)}).`);
    },
    runs: () => runs,
  };
}

// One kept run shown again: its chart and its dimensions, present and
// proposed.
function runView(doc, run, i) {
  const article = doc.createElement('article');
  article.className = 'shown-run';
  article.dataset.run = String(i);
  article.append(cell(doc, 'h3', `Run ${i + 1}, ${dateText(run.date)}${run.note ? `: ${run.note}` : ''}`));
  const chart = doc.createElement('div');
  chart.innerHTML = chartSvg(run.deviations, run.predicted.map((v) => ({ text: numberText(v), value: v })));
  article.append(chart);
  const table = doc.createElement('table');
  table.append(cell(doc, 'caption', `Run ${i + 1}: deviations (cents) and dimensions (mm)`));
  const head = doc.createElement('thead');
  const headRow = doc.createElement('tr');
  headRow.append(cell(doc, 'th', 'note', { scope: 'col' }), cell(doc, 'th', 'measured', { scope: 'col' }), cell(doc, 'th', 'predicted', { scope: 'col' }));
  head.append(headRow);
  const body = doc.createElement('tbody');
  NOTES.forEach((n, j) => {
    const row = doc.createElement('tr');
    row.append(cell(doc, 'th', n, { scope: 'row' }), cell(doc, 'td', numberText(run.deviations[j])), cell(doc, 'td', numberText(run.predicted[j])));
    body.append(row);
  });
  const dimensionHead = doc.createElement('tr');
  dimensionHead.append(cell(doc, 'th', 'mm', { scope: 'col' }), cell(doc, 'th', 'present', { scope: 'col' }), cell(doc, 'th', 'proposed', { scope: 'col' }));
  body.append(dimensionHead);
  for (const [k, name] of DIMENSIONS) {
    const row = doc.createElement('tr');
    row.append(cell(doc, 'th', name, { scope: 'row' }), cell(doc, 'td', numberText(run.dimensions[k])), cell(doc, 'td', numberText(run.proposed[k])));
    body.append(row);
  }
  table.append(head, body);
  article.append(table);
  return article;
}
