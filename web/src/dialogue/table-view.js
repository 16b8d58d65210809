// The sensitivity table editor's view: the text area, the file loaded or
// dropped on it, the example restored, the table downloaded; each edit kept
// and checked by dialogue/table-editor.js, whose message it shows.
import { keepTable } from './kept-table.js';
import { TableChecks } from './table-editor.js';

// doc: the page; text: the table shown at first; example: the example
// table; storage: a function giving localStorage; check(text): the
// program's reading of a table (checkTable); running(): whether a run is
// on; download(name, text); language: the page's. Returns { set(text) }, which makes a table the
// one the next runs read.
export function setUpTable(doc, { text, example, storage, check, running, download, language = 'en' }) {
  const $ = (id) => doc.getElementById(id);
  const tableText = $('table');
  const checks = new TableChecks(check, language);
  const show = async (edited) => {
    const said = await checks.run(tableText.value, { edited, running });
    if (!said) return;
    $('table-check').textContent = said.text;
    $('table-check').dataset.state = said.state;
  };
  const changed = () => {
    keepTable(storage, tableText.value);
    show(true);
  };
  const set = (value) => {
    tableText.value = value;
    changed();
  };
  tableText.value = text;
  tableText.addEventListener('input', changed);
  $('restore-table').addEventListener('click', () => set(example));
  $('download-table').addEventListener('click', () => download('quenvartis.dat', tableText.value));
  const load = async (file) => {
    if (file) set(await file.text());
  };
  $('table-file').addEventListener('change', (event) => load(event.target.files[0]));
  takeDrops($('table-editor'), load);
  show(false);
  return { set };
}

// A file dropped on the editor is loaded as the table.
function takeDrops(editor, load) {
  editor.addEventListener('dragover', (event) => {
    event.preventDefault();
    editor.classList.add('dropping');
  });
  editor.addEventListener('dragleave', () => editor.classList.remove('dropping'));
  editor.addEventListener('drop', (event) => {
    event.preventDefault();
    editor.classList.remove('dropping');
    load(event.dataTransfer.files[0]);
  });
}
