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
import { wordsOf } from '../language/words.js';
import { RUNS_WORDS } from './words.js';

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
// learning; say(text): the panel's message; language: the page's.
export function setUpEstimate(doc, { box, table, adopt, undo, leaveOut, say, language = 'en' }) {
  // The table offered for adoption, and the last adoption, while it can be
  // undone; the words of the language.
  const state = { learned: null, undoable: null, language, words: wordsOf(RUNS_WORDS, language) };
  box.addEventListener('click', async (event) => {
    const target = event.target.closest('button');
    if (!target) return;
    if (target.classList.contains('leave-out')) {
      await leaveOut(target.dataset.id);
    } else if (target.id === 'undo-adopt' && state.undoable) {
      const back = state.undoable;
      state.undoable = null;
      await undo(back.replaced, back.table);
      say(state.words('adoptionUndone'));
    } else if (target.id === 'adopt-table' && state.learned) {
      await adoptLearned(doc, state, { table, adopt, say });
    }
  });
  return { render: ({ runs, instrument }) => renderEstimate(doc, box, state, { runs, chosen: instrument, table }) };
}

// "Adopt this table", asked first with both tables shown.
async function adoptLearned(doc, state, { table, adopt, say }) {
  const $ = (id) => doc.getElementById(id);
  const { words } = state;
  const text = state.learned;
  const replaced = table();
  const yes = await ask(doc, $('adopt'), () => {
    $('adopt-text').textContent = words('adoptText');
    const tables = $('adopt-tables');
    tables.replaceChildren();
    for (const [title, t] of [[words('tableInUseNow'), replaced], [words('learnedTable'), text]]) {
      const figure = doc.createElement('figure');
      figure.append(cell(doc, 'figcaption', title), cell(doc, 'pre', t.trimEnd()));
      tables.append(figure);
    }
  });
  if (!yes) return;
  state.undoable = { table: text, replaced };
  await adopt(text, replaced);
  say(words('adopted'));
  $('undo-adopt')?.focus();
}

function renderEstimate(doc, box, state, { runs, chosen, table }) {
  const { words, language } = state;
  box.replaceChildren();
  state.learned = null;
  const learning = learningRuns(runs, chosen);
  const { used } = learning;
  const inUse = tableNumbers(table()) ?? (used.length ? used[used.length - 1].table : null);
  box.append(cell(doc, 'p', learnedFromText(learning, chosen, language), { id: 'estimate-runs', class: 'help' }));
  if (state.undoable) box.append(undoBar(doc, words));
  if (!inUse) {
    box.append(cell(doc, 'p', words('tableUnreadable'), { class: 'help' }));
    return;
  }
  // A run named as not fitting is called as the list calls it.
  const nameOf = (run) => words('runAndDate', { name: runName(words, run, runs.indexOf(run) + 1), date: dateText(run.date) });
  const result = used.length ? learnTable(used, inUse, { nameOf, language }) : { usable: false, reason: words('noRunYet') };
  const panel = estimatePanel(result, language);
  if (!result.usable) {
    box.append(cell(doc, 'p', words('noTableLearned', { reason: panel.messages[0] }), { class: 'help', id: 'estimate-none' }));
    return;
  }
  box.append(entriesTable(doc, panel, used.length, words),
    cell(doc, 'p', panel.scatter, { class: 'help', id: 'estimate-scatter' }),
    cell(doc, 'p', words('priorText', { percent: Math.round(100 * result.priorFraction) }), { class: 'help' }),
    list(doc, panel.messages, { id: 'estimate-directions' }),
    ...outlierNotes(doc, panel, runs, words),
    cell(doc, 'p', words('proposalIntro'), { class: 'help' }),
    list(doc, panel.proposals.map((p) => p.text), { id: 'estimate-proposals', 'aria-label': words('proposalsLabel') }),
    cell(doc, 'p', panel.adopt.text, { id: 'estimate-offer', class: panel.adopt.offered ? 'offer' : 'help' }));
  if (panel.adopt.offered) {
    state.learned = tableText(result.table);
    const buttons = doc.createElement('div');
    buttons.className = 'buttons';
    buttons.append(cell(doc, 'button', words('adoptButton'), { type: 'button', id: 'adopt-table' }));
    box.append(buttons);
  }
}

function list(doc, texts, attributes) {
  const ul = cell(doc, 'ul', '', attributes);
  for (const t of texts) ul.append(cell(doc, 'li', t));
  return ul;
}

// Each run that does not fit, with a button to leave it out.
function outlierNotes(doc, panel, runs, words) {
  return panel.outliers.map((o) => {
    const run = runs.find((r) => r.id === o.id);
    const p = cell(doc, 'p', `${o.text} `, { class: 'warning outlier', 'data-id': o.id });
    const name = run ? runName(words, run, runs.indexOf(run) + 1) : words('thisRun');
    p.append(cell(doc, 'button', words('leaveOutRun', { name }), { type: 'button', class: 'leave-out', 'data-id': o.id }));
    return p;
  });
}

function undoBar(doc, words) {
  const p = cell(doc, 'p', words('adoptedBar'), { id: 'adopted', class: 'message' });
  p.append(cell(doc, 'button', words('undo'), { type: 'button', id: 'undo-adopt' }));
  return p;
}

// The entries as the panel shows them: for each row of the table, the
// learned value with its standard error, the table in use's value and the
// difference, note by note.
function entriesTable(doc, panel, n, words) {
  const table = doc.createElement('table');
  table.id = 'estimate-table';
  table.append(cell(doc, 'caption', words('entriesCaption', { n })));
  const head = doc.createElement('thead');
  const headRow = doc.createElement('tr');
  headRow.append(cell(doc, 'th', words('headRow'), { scope: 'col' }), cell(doc, 'th', '', { scope: 'col' }), ...NOTES.map((note) => cell(doc, 'th', note, { scope: 'col' })));
  head.append(headRow);
  const body = doc.createElement('tbody');
  panel.rows.forEach((row, r) => {
    // Each line named in data-line the same in every language.
    const lines = [['learned', 'lineLearned', (c) => c.text], ['in use', 'lineInUse', (c) => c.inUse], ['difference', 'lineDifference', (c) => c.difference]];
    lines.forEach(([line, label, text], k) => {
      const tr = doc.createElement('tr');
      tr.dataset.row = String(r);
      tr.dataset.line = line;
      if (k === 0) tr.append(cell(doc, 'th', row.name, { scope: 'rowgroup', rowspan: '3' }));
      tr.append(cell(doc, 'th', words(label), { scope: 'row' }), ...row.cells.map((c) => cell(doc, 'td', text(c), k === 0 ? { 'data-se': String(c.se) } : {})));
      body.append(tr);
    });
  });
  table.append(head, body);
  return scrollBox(doc, table, words('entriesRegion'));
}
