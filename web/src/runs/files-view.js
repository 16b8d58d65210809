// The record's files: CSV exported in a spreadsheet's two conventions and
// imported, the workbook saved (in place where the browser lets the page
// write a file it chose, downloaded elsewhere) and opened. A file opened or
// imported is merged by id: nothing duplicated, nothing deleted brought
// back, a conflict kept twice and named. p: the panel (runs/panel-view.js).
import { mergeText } from './panel-model.js';
import { runsText } from './view-parts.js';
import { mergeWorkbook, readWorkbook, workbookText } from './workbook.js';
import { csvToRuns, runsToCsv } from './csv.js';

async function merge(p, incoming, name) {
  const { model } = p;
  const plan = mergeWorkbook({ runs: model.runs, deleted: model.deleted, adopted: model.adopted }, incoming);
  const done = await model.apply(plan);
  model.showLatest();
  p.render();
  if (p.failed(done, p.words('notOpened', { name }))) return;
  p.say(mergeText(name, plan, p.language));
}

// A file chosen in `input`, read by `read` into what merge takes, then
// merged; a file that cannot be read is said, naming what is wrong
// (refused: the words' key of what was not done).
function mergeFileOf(p, input, read, refused) {
  input.addEventListener('change', async (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (!file) return;
    let incoming;
    try {
      incoming = read(await file.text());
    } catch (e) {
      p.failed({ ok: false, message: e.message, words: e.words }, p.words(refused, { name: file.name }));
      return;
    }
    await merge(p, incoming, file.name);
  });
}

// Writes the workbook's text into the file chosen (file.handle, chosen the
// first time), or downloads it where the browser cannot write a file in
// place. Throws as the file picker does.
async function writeWorkbook(text, file, download, description) {
  if (typeof window.showSaveFilePicker !== 'function') {
    download('bocal-workbook.json', text, 'application/json');
    return;
  }
  file.handle ??= await window.showSaveFilePicker({ suggestedName: 'bocal-workbook.json', types: [{ description, accept: { 'application/json': ['.json'] } }] });
  const writable = await file.handle.createWritable();
  await writable.write(text);
  await writable.close();
}

// p.table(), p.tuner(): the table in use and the tuner's settings, saved
// with the runs; p.download(name, text, type).
function setUpWorkbook(p) {
  const { $, model } = p;
  const file = { handle: null };
  $('save-workbook').addEventListener('click', async () => {
    const state = { runs: model.runs, deleted: model.deleted, adopted: model.adopted, table: p.table(), tuner: p.tuner(), saved: new Date().toISOString() };
    try {
      await writeWorkbook(workbookText(state), file, p.download, p.words('workbookFileType'));
    } catch (e) {
      if (e && e.name === 'AbortError') return;
      file.handle = null;
      p.failed({ ok: false, message: e.message, words: e.words }, p.words('workbookNotSaved'));
      return;
    }
    const done = await model.markSaved(state.saved);
    p.render();
    if (!p.failed(done, p.words('savedNotNoted'))) {
      const runs = runsText(p.words, model.runs.length);
      p.say(file.handle ? p.words('workbookSavedTo', { file: file.handle.name, runs }) : p.words('workbookSaved', { runs }));
    }
  });
  mergeFileOf(p, $('open-workbook'), readWorkbook, 'notOpenedBecause');
}

export function setUpFiles(p) {
  const { $, model } = p;
  const exportCsv = (convention) => p.download(convention === 'fr' ? 'bocal-runs-fr.csv' : 'bocal-runs.csv', runsToCsv(model.shown(), convention));
  $('export-runs').addEventListener('click', () => exportCsv('en'));
  $('export-runs-fr').addEventListener('click', () => exportCsv('fr'));
  mergeFileOf(p, $('import-runs'), (text) => ({ runs: csvToRuns(text), deleted: [], adopted: [] }), 'notImportedBecause');
  setUpWorkbook(p);
}
