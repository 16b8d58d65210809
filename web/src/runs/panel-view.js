// The "Bocals tried" panel's view: renders the record (runs/panel-model.js)
// and forwards the maker's actions to it: the list, a page at a time and
// filtered by instrument or bocal; a run shown again or changed; deletion
// once confirmed; the workbook saved and opened; CSV in both conventions;
// the trend chart; the learned table (runs/estimate-view.js).
import { RunRecord } from './panel-model.js';
import { editRun, inFit, newRun } from './record.js';
import {
  Name, ask, button, cell, dateText, numberText, plural, runName, scrollBox,
} from './view-parts.js';
import { mergeWorkbook, readWorkbook, workbookText } from './workbook.js';
import { csvToRuns, runsToCsv } from './csv.js';
import { chartSvg } from '../charts/chart.js';
import { trendSvg } from '../charts/trend-chart.js';
import { DIMENSION_NAMES, DIMENSIONS as DIMENSION_KEYS, NOTES } from '../quantities.js';
import { setUpEstimate } from './estimate-view.js';
import { proposalChecks } from './proposal-check.js';

const DIMENSIONS = DIMENSION_KEYS.map((key) => [key, DIMENSION_NAMES[key]]);

// doc: the page; store: the opened record (runs/store.js); download(name,
// text); table(): the table text in use; setTable(text): makes a table the
// one the next runs read; tuner(): the tuner's settings; setStoreStatus(text):
// says a failure of the record in the status line beside the exit status.
export async function setUpRuns(doc, { store, download, table, setTable, tuner, setStoreStatus }) {
  const $ = (id) => doc.getElementById(id);
  const message = $('history-message');
  const model = new RunRecord(store);
  const say = (text) => { message.textContent = text; };
  // A failure is said where the maker is looking: the status line.
  const failed = (done, what) => {
    if (done.ok) return false;
    const text = `${what} ${done.message}`;
    setStoreStatus(text);
    say(text);
    return true;
  };

  const read = await model.refresh();
  model.showLatest();
  const problems = [store.problem, store.migrated.ok ? null : store.migrated.message, read.ok ? null : read.message].filter(Boolean);
  if (problems.length) setStoreStatus(problems.join(' '));
  if (store.migrated.ok && store.migrated.count > 0) say(`${plural(store.migrated.count, 'run')} kept by an earlier version of the page moved into the record.`);

  // Adopting a learned table, and undoing it: each is kept in the record
  // as the table that came in and the one it replaced.
  const recordTable = async (text, replaced) => {
    setTable(text);
    const done = await model.adopt({ id: crypto.randomUUID(), date: new Date().toISOString(), table: text, replaced });
    failed(done, 'The table was changed, but the record of the change was not kept.');
    render();
  };
  const estimate = setUpEstimate(doc, {
    box: $('estimate'),
    table,
    adopt: recordTable,
    undo: recordTable,
    async leaveOut(id) {
      const run = model.byId(id);
      if (!run) return;
      const number = model.shown().indexOf(run) + 1;
      const done = await model.change(editRun(run, { fit: 'out' }, new Date().toISOString()));
      render();
      if (!failed(done, `${Name(run, number)} was not left out.`)) say(`${Name(run, number)} is left out of the learned table ("Edit" puts it back).`);
    },
    say,
  });
  // A table typed in the editor is the learned table's new starting point.
  let retable = null;
  doc.getElementById('table').addEventListener('input', () => {
    clearTimeout(retable);
    retable = setTimeout(() => estimate.render({ runs: model.runs, instrument: model.instrument }), 300);
  });

  const list = $('runs').tBodies[0];
  // Everything the panel shows: the list, the words about the workbook, the
  // trend chart and the learned table.
  const render = () => {
    renderFilters();
    renderList();
    $('workbook-status').textContent = model.workbookText();
    renderTrend();
    estimate.render({ runs: model.runs, instrument: model.instrument });
    $('history').dataset.settled = String(Date.now());
  };

  const renderFilters = () => {
    // Each list of choices made again only when the names in it changed.
    const fill = (select, values, chosen, all) => {
      const names = JSON.stringify(values);
      if (select.dataset.names !== names) {
        select.dataset.names = names;
        select.replaceChildren(cell(doc, 'option', all, { value: '' }), ...values.map((v) => cell(doc, 'option', v, { value: v })));
      }
      select.value = values.includes(chosen) ? chosen : '';
    };
    fill($('filter-instrument'), model.instruments(), model.instrument, 'every instrument');
    fill($('filter-bocal'), model.bocals(), model.bocal, 'every bocal');
    const instruments = $('run-instruments');
    const names = JSON.stringify(model.instruments());
    if (instruments.dataset.names !== names) {
      instruments.dataset.names = names;
      instruments.replaceChildren(...model.instruments().map((v) => cell(doc, 'option', '', { value: v })));
    }
  };

  // The proposal checks of the whole record, worked out once for each list
  // of runs the model holds (the model makes a new list at every change).
  let checked = { runs: null, byId: null };
  const checks = () => {
    if (checked.runs !== model.runs) checked = { runs: model.runs, byId: new Map(proposalChecks(model.runs).map((c) => [c.id, c])) };
    return checked.byId;
  };

  // One row of the list: made anew only when its run, its number or its
  // check changed, so that keeping or deleting one run lays out one row,
  // not the page of them (a fresh row costs the browser far more than one
  // left in place).
  const makeRow = (run, number, check, key) => {
    const row = doc.createElement('tr');
    row.dataset.id = run.id;
    row.dataset.key = key;
    const name = runName(run, number);
    const box = cell(doc, 'input', '', { type: 'checkbox', 'aria-label': `Show ${name}` });
    box.dataset.id = run.id;
    const pick = doc.createElement('td');
    pick.append(box);
    const marks = [];
    if (run.flags.decimalComma) marks.push('decimal comma');
    if (run.flags.report) marks.push('no usable proposal');
    if (run.conflictOf) marks.push('conflicting copy');
    const fit = inFit(run) ? 'in' : 'left out';
    const action = doc.createElement('td');
    action.append(button(doc, 'Edit', { class: 'edit-run', 'data-id': run.id }, ` ${name}`), ' ',
      button(doc, 'Delete', { class: 'delete-run', 'data-id': run.id }, ` ${name}`));
    row.append(pick, cell(doc, 'td', String(number)), cell(doc, 'td', dateText(run.date), { 'data-date': run.date }),
      cell(doc, 'td', run.bocal), cell(doc, 'td', run.instrument), cell(doc, 'td', run.note),
      ...DIMENSIONS.map(([k]) => cell(doc, 'td', numberText(run.dimensions[k]))),
      cell(doc, 'td', [fit, ...marks].join(', ')),
      cell(doc, 'td', check ? `${check.rms.toFixed(1)} cents` : ''),
      action);
    return row;
  };

  const renderList = () => {
    const shown = model.shown();
    const checked = checks();
    const wanted = model.pageRuns().map(({ run, number }) => {
      const check = checked.get(run.id);
      return { run, number, check, key: `${run.id} ${run.version} ${number} ${check ? check.rms.toFixed(1) : ''}` };
    });
    const keys = new Set(wanted.map((w) => w.key));
    for (const row of [...list.rows]) if (!keys.has(row.dataset.key)) row.remove();
    const kept = new Map([...list.rows].map((r) => [r.dataset.key, r]));
    let at = list.firstElementChild;
    for (const w of wanted) {
      if (at && at.dataset.key === w.key) {
        at = at.nextElementSibling;
        continue;
      }
      list.insertBefore(kept.get(w.key) ?? makeRow(w.run, w.number, w.check, w.key), at);
    }
    const pages = model.pages();
    $('runs').closest('.scroll').hidden = shown.length === 0;
    $('runs-caption').textContent = shown.length === model.runs.length
      ? `${plural(model.runs.length, 'run')} kept, oldest first`
      : `${plural(shown.length, 'run')} of the ${model.runs.length} kept, oldest first`;
    $('runs-pager').hidden = pages === 1;
    $('runs-page').textContent = `Page ${model.page + 1} of ${pages}`;
    $('runs-previous').disabled = model.page === 0;
    $('runs-next').disabled = model.page === pages - 1;
    for (const id of ['show-runs', 'export-runs', 'export-runs-fr', 'delete-runs']) $(id).disabled = shown.length === 0;
    $('delete-runs').textContent = shown.length === model.runs.length ? 'Delete all runs' : `Delete the ${plural(shown.length, 'run')} listed`;
  };

  let trendOpen = false;
  const renderTrend = () => {
    const trend = $('trend');
    trend.replaceChildren();
    const runs = model.trendRuns();
    $('trend-title').hidden = runs.length === 0;
    $('trend-predicted').parentElement.hidden = runs.length === 0;
    if (runs.length === 0) return;
    // What the proposals predicted for the bocals made from them, beside
    // what was measured, when the maker asks for it.
    const checked = checks();
    const withPredicted = $('trend-predicted').checked;
    const figure = doc.createElement('div');
    figure.innerHTML = trendSvg(runs.map((r) => r.run), {
      numbers: runs.map((r) => r.number),
      predicted: withPredicted ? runs.map((r) => checked.get(r.run.id)?.predicted ?? null) : null,
    });
    const t = doc.createElement('table');
    t.className = 'trend-values';
    const all = model.shown().length;
    t.append(cell(doc, 'caption', runs.length < all ? `Measured deviations of the last ${runs.length} of ${all} runs, in cents` : 'Measured deviations over the runs, in cents'));
    const head = doc.createElement('thead');
    const headRow = doc.createElement('tr');
    headRow.append(cell(doc, 'th', 'run', { scope: 'col' }), ...NOTES.map((n) => cell(doc, 'th', n, { scope: 'col' })));
    head.append(headRow);
    const body = doc.createElement('tbody');
    const value = (v) => cell(doc, 'td', Number.isFinite(v) ? v.toFixed(2) : String(v), { 'data-value': String(v) });
    for (const { run, number } of runs) {
      const row = doc.createElement('tr');
      row.append(cell(doc, 'th', String(number), { scope: 'row' }), ...run.deviations.map(value));
      body.append(row);
      const p = withPredicted ? checked.get(run.id)?.predicted : null;
      if (p) {
        const predictedRow = doc.createElement('tr');
        predictedRow.className = 'predicted';
        predictedRow.append(cell(doc, 'th', `${number}, predicted`, { scope: 'row' }), ...p.map(value));
        body.append(predictedRow);
      }
    }
    t.append(head, body);
    // The chart's values, a table of up to 30 rows, folded until asked for
    // (and kept open once opened): laid out only when read.
    const values = doc.createElement('details');
    values.className = 'trend-details';
    values.open = trendOpen;
    values.addEventListener('toggle', () => { trendOpen = values.open; });
    values.append(cell(doc, 'summary', 'The chart\'s values'), scrollBox(doc, t, 'Measured deviations over the runs'));
    trend.append(figure, values);
  };

  // Another tab kept, changed or deleted runs: read the record again, and
  // keep the page shown unless it is gone. The other tabs say so on a
  // channel; in case the news is lost (WebKit loses it between pages
  // opened from one file), the record's generation is also looked at every
  // two seconds while the page is in view, a read of one small value.
  let seen = await store.generation();
  const reread = async () => {
    seen = await store.generation();
    const again = await model.refresh();
    if (!again.ok) setStoreStatus(again.message);
    render();
  };
  store.onChange((change) => {
    if (change.kind === 'closed') {
      setStoreStatus('Another tab opened a newer version of the page: reload this one to go on keeping runs.');
      return;
    }
    reread();
  });
  setInterval(async () => {
    if (doc.visibilityState !== 'visible' || !store.lasting) return;
    const now = await store.generation();
    if (now === seen) return;
    if (now === store.ownGeneration) seen = now;
    else reread();
  }, 2000);

  $('trend-predicted').addEventListener('change', renderTrend);
  $('filter-instrument').addEventListener('change', (e) => {
    model.setFilter({ instrument: e.target.value });
    render();
  });
  $('filter-bocal').addEventListener('change', (e) => {
    model.setFilter({ bocal: e.target.value });
    render();
  });
  $('runs-previous').addEventListener('click', () => {
    model.turnTo(model.page - 1);
    renderList();
    if ($('runs-previous').disabled) $('runs-next').focus();
  });
  $('runs-next').addEventListener('click', () => {
    model.turnTo(model.page + 1);
    renderList();
    if ($('runs-next').disabled) $('runs-previous').focus();
  });

  const deleteDialog = $('confirm');
  const confirmDelete = (text) => ask(doc, deleteDialog, () => { $('confirm-text').textContent = text; }, { focusBackOnYes: false });

  list.addEventListener('click', async (event) => {
    const del = event.target.closest('button.delete-run');
    const edit = event.target.closest('button.edit-run');
    const id = (del ?? edit)?.dataset.id;
    const run = id && model.byId(id);
    if (!run) return;
    const number = model.shown().indexOf(run) + 1;
    if (edit) {
      await editDialog(run, number);
      return;
    }
    if (!(await confirmDelete(`Delete ${runName(run, number)} (${dateText(run.date)}${run.note ? `, ${run.note}` : ''})? It cannot be brought back, unless it is in a workbook or CSV file saved earlier.`))) return;
    const row = [...list.rows].findIndex((r) => r.dataset.id === run.id);
    const done = await model.remove([run.id]);
    render();
    if (!failed(done, `${Name(run, number)} was not deleted.`)) say(`${Name(run, number)} deleted.`);
    // The focus to the row that took the deleted one's place, or the one
    // before it, or the list's box when none is left.
    const next = list.rows[Math.min(row, list.rows.length - 1)];
    (next?.querySelector('button.delete-run') ?? $('runs').closest('.scroll')).focus({ preventScroll: true });
  });

  $('delete-runs').addEventListener('click', async () => {
    const shown = model.shown();
    if (shown.length === 0) return;
    const all = shown.length === model.runs.length;
    if (!(await confirmDelete(`Delete ${all ? 'all ' : 'the '}${plural(shown.length, 'run')}${all ? '' : ' listed'}? They cannot be brought back, unless they are in a workbook or CSV file saved earlier.`))) return;
    const done = await model.remove(shown.map((r) => r.id));
    render();
    $('shown-runs').replaceChildren();
    $('delete-runs').focus({ preventScroll: true });
    if (!failed(done, 'The runs were not deleted.')) say(`${plural(shown.length, 'run')} deleted.`);
  });

  // Changing a run afterwards: its bocal, instrument, note and conditions,
  // and whether the learned table takes it.
  const editDialog = async (run, number) => {
    const fields = { bocal: 'edit-bocal', instrument: 'edit-instrument', note: 'edit-note', reed: 'edit-reed', player: 'edit-player' };
    const ok = await ask(doc, $('edit-run'), () => {
      $('edit-run-title').textContent = `Change ${runName(run, number)} (${dateText(run.date)})`;
      for (const [k, id] of Object.entries(fields)) $(id).value = k === 'reed' || k === 'player' ? run.conditions[k] : run[k];
      $('edit-temperature').value = run.conditions.temperature === null ? '' : String(run.conditions.temperature);
      $('edit-fit').value = run.fit;
      $('edit-temperature-error').textContent = '';
    });
    if (!ok) return;
    const temperature = readTemperature($('edit-temperature').value);
    if (temperature === undefined) {
      say('The run was not changed: the temperature is not a number of degrees Celsius.');
      return;
    }
    const changed = editRun(run, {
      bocal: $('edit-bocal').value.trim(),
      instrument: $('edit-instrument').value.trim(),
      note: $('edit-note').value.trim(),
      conditions: { ...run.conditions, temperature, reed: $('edit-reed').value.trim(), player: $('edit-player').value.trim() },
      fit: $('edit-fit').value,
    }, new Date().toISOString());
    const done = await model.change(changed);
    render();
    if (!failed(done, `${Name(run, number)} was not changed.`)) say(`${Name(changed, number)} changed.`);
  };

  $('show-runs').addEventListener('click', () => {
    const chosen = [...list.querySelectorAll('input[type=checkbox]:checked')].map((b) => model.byId(b.dataset.id)).filter(Boolean);
    const shown = $('shown-runs');
    shown.replaceChildren();
    if (chosen.length === 0) {
      say('Choose one or more runs in the list to show them.');
      return;
    }
    const all = model.shown();
    const checked = checks();
    for (const run of chosen) shown.append(runView(doc, run, all.indexOf(run) + 1, checked.get(run.id)));
    say(`Showing ${chosen.length === 1 ? 'one run' : `${chosen.length} runs`} below the list.`);
  });

  // CSV, in a spreadsheet's two conventions.
  const exportCsv = (convention) => download(convention === 'fr' ? 'bocal-runs-fr.csv' : 'bocal-runs.csv', runsToCsv(model.shown(), convention));
  $('export-runs').addEventListener('click', () => exportCsv('en'));
  $('export-runs-fr').addEventListener('click', () => exportCsv('fr'));

  // A file chosen in `input`, read by `read` into what merge takes, then
  // merged; a file that cannot be read is said, naming what is wrong.
  const mergeFileOf = (input, read, refused) => input.addEventListener('change', async (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (!file) return;
    let incoming;
    try {
      incoming = read(await file.text());
    } catch (e) {
      failed({ ok: false, message: e.message }, `${file.name} was not ${refused}:`);
      return;
    }
    await merge(incoming, file.name);
  });
  mergeFileOf($('import-runs'), (text) => ({ runs: csvToRuns(text), deleted: [], adopted: [] }), 'imported');

  // Opening a workbook, or importing a CSV file: merged by id, nothing
  // duplicated, nothing deleted brought back, a conflict kept twice and named.
  const merge = async (incoming, name) => {
    const plan = mergeWorkbook({ runs: model.runs, deleted: model.deleted, adopted: model.adopted }, incoming);
    const done = await model.apply(plan);
    model.showLatest();
    render();
    if (failed(done, `${name} was not opened.`)) return;
    const c = plan.counts;
    const parts = [`${plural(c.added ?? 0, 'run')} added`];
    if (c.updated) parts.push(`${c.updated} updated`);
    if (c.unchanged) parts.push(`${c.unchanged} already kept`);
    if (c.deleted) parts.push(`${c.deleted} deleted as in the file`);
    if (c.refused) parts.push(`${c.refused} left deleted`);
    let text = `${name}: ${parts.join(', ')}.`;
    if (plan.conflicts.length) {
      text += ` ${plural(plan.conflicts.length, 'run')} changed both here and in the file, both versions kept (the copy marked "conflicting copy"): ${plan.conflicts.map((k) => `${k.bocal ? `bocal ${k.bocal}` : 'a run'} of ${dateText(k.date)}`).join('; ')}.`;
    }
    say(text);
  };

  // The workbook: saved in place where the browser lets the page write a
  // file it chose, downloaded elsewhere.
  let fileHandle = null;
  const state = () => ({ runs: model.runs, deleted: model.deleted, adopted: model.adopted, table: table(), tuner: tuner(), saved: new Date().toISOString() });
  $('save-workbook').addEventListener('click', async () => {
    const s = state();
    const text = workbookText(s);
    try {
      if (typeof window.showSaveFilePicker === 'function') {
        fileHandle ??= await window.showSaveFilePicker({ suggestedName: 'bocal-workbook.json', types: [{ description: 'Bocal workbook', accept: { 'application/json': ['.json'] } }] });
        const writable = await fileHandle.createWritable();
        await writable.write(text);
        await writable.close();
      } else {
        download('bocal-workbook.json', text, 'application/json');
      }
    } catch (e) {
      if (e && e.name === 'AbortError') return;
      fileHandle = null;
      failed({ ok: false, message: e.message }, 'The workbook was not saved:');
      return;
    }
    const done = await model.markSaved(s.saved);
    render();
    if (!failed(done, 'The workbook was saved, but the record could not note it.')) {
      say(`The workbook was saved${fileHandle ? ` to ${fileHandle.name}` : ''}: ${plural(model.runs.length, 'run')}.`);
    }
  });
  mergeFileOf($('open-workbook'), readWorkbook, 'opened');

  // After the first run kept, the browser is asked to keep the page's
  // storage. Some browsers ask the maker first (Firefox shows a question
  // and answers only then), so the answer is said when it comes, after the
  // run's own message, never holding it up.
  let persistAsked = false;
  const askPersistence = () => {
    if (persistAsked || !store.lasting || !navigator.storage?.persist) return;
    persistAsked = true;
    (async () => {
      if (await navigator.storage.persisted()) return 'The browser keeps this page\'s storage until you clear it.';
      return (await navigator.storage.persist())
        ? 'The browser agreed to keep this page\'s storage until you clear it.'
        : 'The browser did not promise to keep this page\'s storage: it may erase it (Safari does after seven days without a visit). Save the workbook to keep the runs.';
    })().then((answer) => {
      $('persistence').textContent = answer;
    }, () => {});
  };

  render();
  return {
    // Keeps a finished run: `fields` the program's values and the run's
    // flags, as record.js's newRun takes them; the panel adds what the maker
    // filled in under "Kept with the next run" and the tuner's settings.
    // The note is then cleared for the next bocal, while the bocal,
    // instrument and conditions stay for the next run of it. Resolves to
    // { ok, message }.
    async record(fields) {
      const text = (id) => $(id).value.trim();
      const settings = tuner();
      const run = newRun({
        ...fields,
        note: text('run-note'),
        bocal: text('run-bocal'),
        instrument: text('run-instrument'),
        conditions: {
          reference: settings.referenceA,
          transposition: settings.transposition,
          temperature: readTemperature($('run-temperature').value) ?? null,
          reed: text('run-reed'),
          player: text('run-player'),
        },
      });
      const done = await model.keep(run);
      render();
      if (failed(done, 'The run was not kept.')) return done;
      $('run-note').value = '';
      const number = model.shown().indexOf(run) + 1;
      say(`${Name(run, number === 0 ? model.runs.length : number)} kept (${dateText(run.date)}).`);
      askPersistence();
      return done;
    },
  };
}

// A temperature as typed: a number with a point or a comma, null when
// empty, undefined when it is not a number.
export function readTemperature(text) {
  const t = text.trim().replace(',', '.');
  if (t === '') return null;
  if (!/^[+-]?(\d+\.?\d*|\.\d+)$/.test(t)) return undefined;
  return Number(t);
}

// One kept run shown again: its chart and its dimensions, present and
// proposed, and when it was made from an earlier run's proposal, what that
// proposal predicted beside what was then measured.
function runView(doc, run, number, check) {
  const article = doc.createElement('article');
  article.className = 'shown-run';
  article.dataset.id = run.id;
  const name = runName(run, number);
  article.append(cell(doc, 'h3', `${Name(run, number)}, ${dateText(run.date)}${run.note ? `: ${run.note}` : ''}`));
  const chart = doc.createElement('div');
  chart.innerHTML = chartSvg(run.deviations, run.predicted.map((v) => ({ text: numberText(v), value: v })));
  article.append(chart);
  const table = doc.createElement('table');
  table.append(cell(doc, 'caption', `${name}: deviations (cents) and dimensions (mm)`));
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
  for (const [k, label] of DIMENSIONS) {
    const row = doc.createElement('tr');
    row.append(cell(doc, 'th', label, { scope: 'row' }), cell(doc, 'td', numberText(run.dimensions[k])), cell(doc, 'td', numberText(run.proposed[k])));
    body.append(row);
  }
  table.append(head, body);
  article.append(table);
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
  const headRow = doc.createElement('tr');
  headRow.append(...['note', 'predicted then', 'measured now', 'difference'].map((t) => cell(doc, 'th', t, { scope: 'col' })));
  head.append(headRow);
  const body = doc.createElement('tbody');
  NOTES.forEach((n, j) => {
    const row = doc.createElement('tr');
    row.append(cell(doc, 'th', n, { scope: 'row' }), cell(doc, 'td', numberText(check.predicted[j])),
      cell(doc, 'td', numberText(check.measured[j])), cell(doc, 'td', check.difference[j] === null ? '—' : check.difference[j].toFixed(2)));
    body.append(row);
  });
  table.append(head, body);
  return scrollBox(doc, table, `${name}: proposal checked`);
}
