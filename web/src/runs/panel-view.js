// The "Bocals tried" panel's view: renders the record (runs/panel-model.js)
// and forwards the maker's actions to it. Its parts each have a module: the
// list, a page at a time and filtered by instrument or bocal, with a run
// changed (edit-dialog.js) or deleted once confirmed (list-view.js); runs
// shown again (shown-run-view.js); the workbook and CSV (files-view.js); the
// trend chart (trend-view.js); the learned table (estimate-view.js). Here:
// the panel they share, the record kept in step with other tabs, and a
// finished run kept.
import { keptRun, persistenceText, RunRecord } from './panel-model.js';
import { editRun } from './record.js';
import { dateText, Name, runsText } from './view-parts.js';
import { applyWords } from '../language/apply.js';
import { wordsOf } from '../language/words.js';
import { messageOf, RUNS_WORDS } from './words.js';
import { setUpEstimate } from './estimate-view.js';
import { proposalChecks } from './proposal-check.js';
import { renderFilters, renderList, setUpList } from './list-view.js';
import { trendView } from './trend-view.js';
import { showChosen } from './shown-run-view.js';
import { setUpFiles } from './files-view.js';

// The panel its parts share: the page, the model, the language and its
// words (words(key, values), runs/words.js), the message said, and
// render(), which draws everything the panel shows.
function panel(doc, { store, download, table, tuner, setStoreStatus, language }) {
  const $ = (id) => doc.getElementById(id);
  const words = wordsOf(RUNS_WORDS, language);
  const p = { doc, $, store, model: new RunRecord(store, { language }), download, table, tuner, setStoreStatus, language, words };
  p.say = (text) => { $('history-message').textContent = text; };
  // A failure is said where the maker is looking: the status line.
  p.failed = (done, what) => {
    if (done.ok) return false;
    const text = `${what} ${messageOf(words, done)}`;
    setStoreStatus(text);
    p.say(text);
    return true;
  };
  // The proposal checks of the whole record, worked out once for each list
  // of runs the model holds (the model makes a new list at every change).
  let checked = { runs: null, byId: null };
  p.checks = () => {
    if (checked.runs !== p.model.runs) checked = { runs: p.model.runs, byId: new Map(proposalChecks(p.model.runs).map((c) => [c.id, c])) };
    return checked.byId;
  };
  return p;
}

// The learned table, and a table adopted from it or undone: each is kept in
// the record as the table that came in and the one it replaced.
function learnedTable(p, setTable) {
  const { doc, $, model, words } = p;
  const recordTable = async (text, replaced) => {
    setTable(text);
    const done = await model.adopt({ id: crypto.randomUUID(), date: new Date().toISOString(), table: text, replaced });
    p.failed(done, words('tableChangeNotKept'));
    p.render();
  };
  const leaveOut = async (id) => {
    const run = model.byId(id);
    if (!run) return;
    const number = model.numberOf(run);
    const done = await model.change(editRun(run, { fit: 'out' }, new Date().toISOString()));
    p.render();
    const named = { Name: Name(words, run, number) };
    if (!p.failed(done, words('notLeftOut', named))) p.say(words('leftOut', named));
  };
  const estimate = setUpEstimate(doc, { box: $('estimate'), table: p.table, adopt: recordTable, undo: recordTable, leaveOut, say: p.say, language: p.language });
  const render = () => estimate.render({ runs: model.runs, instrument: model.instrument });
  // A table typed in the editor is the learned table's new starting point.
  let retable = null;
  $('table').addEventListener('input', () => {
    clearTimeout(retable);
    retable = setTimeout(render, 300);
  });
  return render;
}

// Another tab kept, changed or deleted runs: read the record again, and
// keep the page shown unless it is gone. The other tabs say so on a
// channel; in case the news is lost (WebKit loses it between pages opened
// from one file), the record's generation is also looked at every two
// seconds while the page is in view, a read of one small value.
async function keepInStep(p) {
  const { doc, store, model } = p;
  let seen = await store.generation();
  const reread = async () => {
    seen = await store.generation();
    const again = await model.refresh();
    if (!again.ok) p.setStoreStatus(messageOf(p.words, again));
    p.render();
  };
  store.onChange((change) => {
    if (change.kind === 'closed') {
      p.setStoreStatus(p.words('otherTabNewer'));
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
}

// After the first run kept, the browser is asked to keep the page's
// storage. Some browsers ask the maker first (Firefox shows a question and
// answers only then), so the answer is said when it comes, after the run's
// own message, never holding it up.
function persistenceAsker(p) {
  let asked = false;
  return () => {
    if (asked || !p.store.lasting || !navigator.storage?.persist) return;
    asked = true;
    (async () => {
      const persisted = await navigator.storage.persisted();
      return persistenceText(persisted, persisted || await navigator.storage.persist(), p.language);
    })().then((answer) => {
      p.$('persistence').textContent = answer;
    }, () => {});
  };
}

// What the record said when it opened: its problems in the status line, a
// migration of an earlier version's runs in the panel.
function sayOpened(p, read) {
  const { store, words } = p;
  const problem = store.problemWords ? messageOf(words, { words: store.problemWords }) : store.problem;
  const problems = [problem, store.migrated.ok ? null : messageOf(words, store.migrated), read.ok ? null : messageOf(words, read)].filter(Boolean);
  if (problems.length) p.setStoreStatus(problems.join(' '));
  const n = store.migrated.count;
  if (store.migrated.ok && n > 0) p.say(words('migratedRuns', { runs: runsText(words, n), n }));
}

// doc: the page; store: the opened record (runs/store.js); download(name,
// text, type); table(): the table text in use; setTable(text): makes a table
// the one the next runs read; tuner(): the tuner's settings;
// setStoreStatus(text): says a failure of the record in the status line
// beside the exit status; language: the page's, 'en' or 'fr' (the panel's
// markup is given its words at once). Resolves to { record(fields) }.
export async function setUpRuns(doc, { store, download, table, setTable, tuner, setStoreStatus, language = 'en' }) {
  const p = panel(doc, { store, download, table, tuner, setStoreStatus, language });
  const { $, model, words } = p;
  for (const id of ['history', 'confirm', 'edit-run', 'adopt']) applyWords($(id), words);
  $('history').dataset.language = language;
  const read = await model.refresh();
  model.showLatest();
  sayOpened(p, read);
  const renderEstimate = learnedTable(p, setTable);
  const renderTrend = trendView(p);
  // Everything the panel shows: the list, the words about the workbook, the
  // trend chart and the learned table.
  p.render = () => {
    renderFilters(p);
    renderList(p);
    $('workbook-status').textContent = model.workbookText();
    renderTrend();
    renderEstimate();
    $('history').dataset.settled = String(Date.now());
  };
  await keepInStep(p);
  setUpList(p);
  $('show-runs').addEventListener('click', () => showChosen(p));
  setUpFiles(p);
  const askPersistence = persistenceAsker(p);
  p.render();
  return {
    // Keeps a finished run: `fields` the program's values and the run's
    // flags, as record.js's newRun takes them; the panel adds what the maker
    // filled in under "Kept with the next run" and the tuner's settings.
    // The note is then cleared for the next bocal, while the bocal,
    // instrument and conditions stay for the next run of it. Resolves to
    // { ok, message }.
    async record(fields) {
      const typed = Object.fromEntries(['note', 'bocal', 'instrument', 'temperature', 'reed', 'player'].map((k) => [k, $(`run-${k}`).value]));
      const run = keptRun(fields, typed, tuner());
      const done = await model.keep(run);
      p.render();
      if (p.failed(done, words('runNotKept'))) return done;
      $('run-note').value = '';
      const number = model.numberOf(run);
      p.say(words('runKept', { Name: Name(words, run, number === 0 ? model.runs.length : number), date: dateText(run.date) }));
      askPersistence();
      return done;
    },
  };
}
