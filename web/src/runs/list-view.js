// The "Bocals tried" list: its filters, its rows a page at a time, the
// pager, and a run's Edit and Delete buttons and the deletion of every run
// listed. p: the panel (runs/panel-view.js): { doc, $, model, say, failed,
// render, checks }.
import { DIMENSIONS } from '../quantities.js';
import { deleteQuestion, rowKey, runMarks } from './panel-model.js';
import { ask, button, cell, dateText, Name, numberText, runName, runsText } from './view-parts.js';
import { figure } from './words.js';
import { editRunDialog } from './edit-dialog.js';

// Each list of choices made again only when the names in it changed.
function fillChoices(doc, select, values, chosen, all) {
  const names = JSON.stringify(values);
  if (select.dataset.names !== names) {
    select.dataset.names = names;
    select.replaceChildren(cell(doc, 'option', all, { value: '' }), ...values.map((v) => cell(doc, 'option', v, { value: v })));
  }
  select.value = values.includes(chosen) ? chosen : '';
}

export function renderFilters({ doc, $, model, words }) {
  fillChoices(doc, $('filter-instrument'), model.instruments(), model.instrument, words('everyInstrument'));
  fillChoices(doc, $('filter-bocal'), model.bocals(), model.bocal, words('everyBocal'));
  const instruments = $('run-instruments');
  const names = JSON.stringify(model.instruments());
  if (instruments.dataset.names !== names) {
    instruments.dataset.names = names;
    instruments.replaceChildren(...model.instruments().map((v) => cell(doc, 'option', '', { value: v })));
  }
}

// One row of the list, in the panel's language.
function makeRow({ doc, words, language }, { run, number, check, key }) {
  const row = doc.createElement('tr');
  row.dataset.id = run.id;
  row.dataset.key = key;
  const name = runName(words, run, number);
  const box = cell(doc, 'input', '', { type: 'checkbox', 'aria-label': words('showRun', { name }) });
  box.dataset.id = run.id;
  const pick = doc.createElement('td');
  pick.append(box);
  const action = doc.createElement('td');
  action.append(button(doc, words('edit'), { class: 'edit-run', 'data-id': run.id }, ` ${name}`), ' ',
    button(doc, words('delete'), { class: 'delete-run', 'data-id': run.id }, ` ${name}`));
  row.append(pick, cell(doc, 'td', String(number)), cell(doc, 'td', dateText(run.date), { 'data-date': run.date }),
    cell(doc, 'td', run.bocal), cell(doc, 'td', run.instrument), cell(doc, 'td', run.note),
    ...DIMENSIONS.map((k) => cell(doc, 'td', numberText(run.dimensions[k], language))),
    cell(doc, 'td', runMarks(run, language)),
    cell(doc, 'td', check ? words('rmsCents', { rms: figure(check.rms, language, 1) }) : ''),
    action);
  return row;
}

// The rows of the page shown: a row is made anew only when its run, its
// number or its check changed, so that keeping or deleting one run lays out
// one row, not the page of them (a fresh row costs the browser far more
// than one left in place).
function renderRows(p) {
  const { $, model, checks } = p;
  const list = $('runs').tBodies[0];
  const checked = checks();
  const wanted = model.pageRuns().map(({ run, number }) => {
    const check = checked.get(run.id);
    return { run, number, check, key: rowKey(run, number, check) };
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
    list.insertBefore(kept.get(w.key) ?? makeRow(p, w), at);
  }
}

export function renderList(p) {
  const { $, model } = p;
  renderRows(p);
  const shown = model.shown().length;
  const pages = model.pages();
  $('runs').closest('.scroll').hidden = shown === 0;
  $('runs-caption').textContent = model.caption();
  $('runs-pager').hidden = pages === 1;
  $('runs-page').textContent = p.words('page', { page: model.page + 1, pages });
  $('runs-previous').disabled = model.page === 0;
  $('runs-next').disabled = model.page === pages - 1;
  for (const id of ['show-runs', 'export-runs', 'export-runs-fr', 'delete-runs']) $(id).disabled = shown === 0;
  $('delete-runs').textContent = model.deleteListedLabel();
}

const confirmDelete = ({ doc, $ }, text) => ask(doc, $('confirm'), () => { $('confirm-text').textContent = text; }, { focusBackOnYes: false });

// One run deleted once confirmed; the focus to the row that took its place,
// or the one before it, or the list's box when none is left.
async function deleteRun(p, run, number) {
  const { $, model } = p;
  if (!(await confirmDelete(p, deleteQuestion(run, number, p.language)))) return;
  const list = $('runs').tBodies[0];
  const row = [...list.rows].findIndex((r) => r.dataset.id === run.id);
  const done = await model.remove([run.id]);
  p.render();
  const named = { Name: Name(p.words, run, number) };
  if (!p.failed(done, p.words('notDeleted', named))) p.say(p.words('deleted', named));
  const next = list.rows[Math.min(row, list.rows.length - 1)];
  (next?.querySelector('button.delete-run') ?? $('runs').closest('.scroll')).focus({ preventScroll: true });
}

async function deleteListed(p) {
  const { $, model } = p;
  const shown = model.shown();
  if (shown.length === 0) return;
  if (!(await confirmDelete(p, model.deleteListedQuestion()))) return;
  const done = await model.remove(shown.map((r) => r.id));
  p.render();
  $('shown-runs').replaceChildren();
  $('delete-runs').focus({ preventScroll: true });
  const n = shown.length;
  if (!p.failed(done, p.words('runsNotDeleted'))) p.say(p.words('runsDeleted', { runs: runsText(p.words, n), n }));
}

// A page turned; when it is the first or the last, the focus goes to the
// other button, since the one pressed is now disabled.
function turn(p, by, pressed, other) {
  p.model.turnTo(p.model.page + by);
  renderList(p);
  if (p.$(pressed).disabled) p.$(other).focus();
}

export function setUpList(p) {
  const { $, model } = p;
  $('filter-instrument').addEventListener('change', (e) => {
    model.setFilter({ instrument: e.target.value });
    p.render();
  });
  $('filter-bocal').addEventListener('change', (e) => {
    model.setFilter({ bocal: e.target.value });
    p.render();
  });
  $('runs-previous').addEventListener('click', () => turn(p, -1, 'runs-previous', 'runs-next'));
  $('runs-next').addEventListener('click', () => turn(p, 1, 'runs-next', 'runs-previous'));
  $('runs').tBodies[0].addEventListener('click', async (event) => {
    const del = event.target.closest('button.delete-run');
    const edit = event.target.closest('button.edit-run');
    const id = (del ?? edit)?.dataset.id;
    const run = id && model.byId(id);
    if (!run) return;
    if (edit) await editRunDialog(p, run, model.numberOf(run));
    else await deleteRun(p, run, model.numberOf(run));
  });
  $('delete-runs').addEventListener('click', () => deleteListed(p));
}
