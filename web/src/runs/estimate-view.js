// The learned sensitivity table's view: which runs it is learned from (one
// instrument's, those the maker did not leave out), each entry with its
// standard error beside the table in use, the measuring scatter, what the
// runs do not determine, a run that does not fit named with a button to
// leave it out, the next proposal with either table, and "Adopt this
// table" only where the estimate says adopting helps: asked first, with the
// table it replaces shown, and undone in one step.
import { learnTable, runsForFit } from './estimate.js';
import { estimatePanel, learnedFromText } from './estimate-panel.js';
import { inFit } from './record.js';
import { NOTES } from '../quantities.js';
import {
  ask, cell, dateText, runName, scrollBox,
} from './view-parts.js';

// The table as the program reads it: three lines of six numbers, to the
// thousandth of a cent per mm (far below what the runs can tell).
export function tableText(table) {
  return `${table.map((row) => row.map((v) => String(Number(v.toFixed(3)))).join(' ')).join('\n')}\n`;
}

// The first six numbers of each of the first three lines of a table text,
// as the program takes them; null when a line has fewer.
export function tableNumbers(text) {
  const lines = text.split(/\r?\n/).filter((l) => l.trim() !== '');
  if (lines.length < 3) return null;
  const rows = lines.slice(0, 3).map((l) => (l.match(/[-+]?(\d+\.?\d*|\.\d+)([eEdD][-+]?\d+)?/g) ?? []).slice(0, 6).map((t) => Number(t.replace(/[dD]/, 'e'))));
  return rows.every((r) => r.length === 6 && r.every(Number.isFinite)) ? rows : null;
}

// Which runs the table is learned from, and what the list says of them:
// the instrument chosen in the list, or else the latest run's; of those,
// the runs the maker has not left out and whose values are all numbers.
export function learningRuns(runs, chosenInstrument) {
  const instrument = chosenInstrument || (runs.length ? runs[runs.length - 1].instrument : '');
  const ofInstrument = runs.filter((r) => r.instrument === instrument);
  const { used, left } = runsForFit(ofInstrument.filter(inFit));
  const outOfFit = ofInstrument.filter((r) => !inFit(r));
  return { instrument, used, left: [...left.map((l) => l.run), ...outOfFit], others: runs.length - ofInstrument.length };
}

// box: the panel's element; table(): the table text in use; adopt(text,
// replaced): makes a learned table the one in use and records it; undo(text):
// brings a replaced table back; leaveOut(id): leaves a run out of the
// learning; say(text): the panel's message.
export function setUpEstimate(doc, { box, table, adopt, undo, leaveOut, say }) {
  // The table offered for adoption, and the last adoption, while it can be
  // undone.
  const state = { learned: null, undoable: null };
  box.addEventListener('click', async (event) => {
    const target = event.target.closest('button');
    if (!target) return;
    if (target.classList.contains('leave-out')) {
      await leaveOut(target.dataset.id);
    } else if (target.id === 'undo-adopt' && state.undoable) {
      const back = state.undoable;
      state.undoable = null;
      await undo(back.replaced, back.table);
      say('The table in use before the adoption is back.');
    } else if (target.id === 'adopt-table' && state.learned) {
      await adoptLearned(doc, state, { table, adopt, say });
    }
  });
  return { render: ({ runs, instrument }) => renderEstimate(doc, box, state, { runs, chosen: instrument, table }) };
}

// "Adopt this table", asked first with both tables shown.
async function adoptLearned(doc, state, { table, adopt, say }) {
  const $ = (id) => doc.getElementById(id);
  const text = state.learned;
  const replaced = table();
  const yes = await ask(doc, $('adopt'), () => {
    $('adopt-text').textContent = 'The learned table becomes the sensitivity table for the next runs. The table it replaces is kept in the workbook, and "Undo" brings it back.';
    const tables = $('adopt-tables');
    tables.replaceChildren();
    for (const [title, t] of [['Table in use now', replaced], ['Learned table', text]]) {
      const figure = doc.createElement('figure');
      figure.append(cell(doc, 'figcaption', title), cell(doc, 'pre', t.trimEnd()));
      tables.append(figure);
    }
  });
  if (!yes) return;
  state.undoable = { table: text, replaced };
  await adopt(text, replaced);
  say('The learned table is now the sensitivity table: the next run reads it. "Undo" brings the table it replaced back.');
  $('undo-adopt')?.focus();
}

function renderEstimate(doc, box, state, { runs, chosen, table }) {
  box.replaceChildren();
  state.learned = null;
  const learning = learningRuns(runs, chosen);
  const { used } = learning;
  const inUse = tableNumbers(table()) ?? (used.length ? used[used.length - 1].table : null);
  box.append(cell(doc, 'p', learnedFromText(learning, chosen), { id: 'estimate-runs', class: 'help' }));
  if (state.undoable) box.append(undoBar(doc));
  if (!inUse) {
    box.append(cell(doc, 'p', 'No table learned: the table in use cannot be read as three rows of six numbers, and it is the starting point.', { class: 'help' }));
    return;
  }
  // A run named as not fitting is called as the list calls it.
  const nameOf = (run) => `${runName(run, runs.indexOf(run) + 1)} (${dateText(run.date)})`;
  const result = used.length ? learnTable(used, inUse, { nameOf }) : { usable: false, reason: 'no run to learn from yet' };
  const panel = estimatePanel(result);
  if (!result.usable) {
    box.append(cell(doc, 'p', `No table learned: ${panel.messages[0]}.`, { class: 'help', id: 'estimate-none' }));
    return;
  }
  box.append(entriesTable(doc, panel, used.length),
    cell(doc, 'p', panel.scatter, { class: 'help', id: 'estimate-scatter' }),
    cell(doc, 'p', `The starting point is the table in use, each entry within ${Math.round(100 * result.priorFraction)}% of its value (one standard deviation); the runs move an entry only as far as they determine it. ± is one standard error.`, { class: 'help' }),
    list(doc, panel.messages, { id: 'estimate-directions' }),
    ...outlierNotes(doc, panel, runs),
    cell(doc, 'p', 'The proposal for the last run, with each table (± one standard deviation):', { class: 'help' }),
    list(doc, panel.proposals.map((p) => p.text), { id: 'estimate-proposals', 'aria-label': 'The next proposal for the last run' }),
    cell(doc, 'p', panel.adopt.text, { id: 'estimate-offer', class: panel.adopt.offered ? 'offer' : 'help' }));
  if (panel.adopt.offered) {
    state.learned = tableText(result.table);
    const buttons = doc.createElement('div');
    buttons.className = 'buttons';
    buttons.append(cell(doc, 'button', 'Adopt this table', { type: 'button', id: 'adopt-table' }));
    box.append(buttons);
  }
}

function list(doc, texts, attributes) {
  const ul = cell(doc, 'ul', '', attributes);
  for (const t of texts) ul.append(cell(doc, 'li', t));
  return ul;
}

// Each run that does not fit, with a button to leave it out.
function outlierNotes(doc, panel, runs) {
  return panel.outliers.map((o) => {
    const run = runs.find((r) => r.id === o.id);
    const p = cell(doc, 'p', `${o.text} `, { class: 'warning outlier', 'data-id': o.id });
    p.append(cell(doc, 'button', `Leave out ${run ? runName(run, runs.indexOf(run) + 1) : 'this run'}`, { type: 'button', class: 'leave-out', 'data-id': o.id }));
    return p;
  });
}

function undoBar(doc) {
  const p = cell(doc, 'p', 'The learned table is the sensitivity table in use: the next run reads it. ', { id: 'adopted', class: 'message' });
  p.append(cell(doc, 'button', 'Undo', { type: 'button', id: 'undo-adopt' }));
  return p;
}

// The entries as the panel shows them: for each row of the table, the
// learned value with its standard error, the table in use's value and the
// difference, note by note.
function entriesTable(doc, panel, n) {
  const table = doc.createElement('table');
  table.id = 'estimate-table';
  table.append(cell(doc, 'caption', `Cents per mm learned from ${n} runs, ± one standard error, beside the table in use`));
  const head = doc.createElement('thead');
  const headRow = doc.createElement('tr');
  headRow.append(cell(doc, 'th', 'row', { scope: 'col' }), cell(doc, 'th', '', { scope: 'col' }), ...NOTES.map((note) => cell(doc, 'th', note, { scope: 'col' })));
  head.append(headRow);
  const body = doc.createElement('tbody');
  panel.rows.forEach((row, r) => {
    const lines = [['learned', (c) => c.text], ['in use', (c) => c.inUse], ['difference', (c) => c.difference]];
    lines.forEach(([label, text], k) => {
      const tr = doc.createElement('tr');
      tr.dataset.row = String(r);
      tr.dataset.line = label;
      if (k === 0) tr.append(cell(doc, 'th', row.name, { scope: 'rowgroup', rowspan: '3' }));
      tr.append(cell(doc, 'th', label, { scope: 'row' }), ...row.cells.map((c) => cell(doc, 'td', text(c), k === 0 ? { 'data-se': String(c.se) } : {})));
      body.append(tr);
    });
  });
  table.append(head, body);
  return scrollBox(doc, table, 'Learned sensitivity table');
}
