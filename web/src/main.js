// The page: the program's console in a terminal, the answer form, the
// sensitivity table editor, the exit status, and the result of a finished
// run (chart, table of values, proposed dimensions).
import { Terminal } from '@xterm/xterm';
import exampleTable from '../../examples/quenvartis.dat';
import { runProgram, STATUS_MEANING } from './host/run-program.js';
import { Session } from './console/session.js';
import { showResult } from './dialogue/result-view.js';
import {
  answerLines, answerText, DECIMAL_COMMA_WARNING, FIELD_HINT, hasDecimalComma,
} from './dialogue/answers.js';
import { checkTable } from './dialogue/table-check.js';
import { screenTranscript } from './console/transcript.js';
import { terminalOptions } from './console/terminal-options.js';
import { fitColumns } from './console/fit.js';
import { openTerminal } from './console/terminal-styles.js';
import { setUpMeasure } from './tuner/measure-view.js';
import { setUpRuns } from './runs/panel-view.js';
import { openRunStore } from './runs/store.js';
import { pageChannel } from './runs/channel.js';
import { readVersion1 } from './runs/version1.js';
import { readSettings } from './tuner/measure-view.js';
import { DIMENSIONS } from './quantities.js';
import { setUpServed } from './served/update.js';

const TABLE_KEY = 'bocal.quenvartis.dat';
// localStorage itself, read afresh each time: merely reading it throws where
// the browser refuses the page its storage.
const storage = () => window.localStorage;
// The kept runs, once the panel is set up, and why they last for this visit
// only, if they do.
let history = null;
let storeProblem = null;
const encoder = new TextEncoder();
const $ = (id) => document.getElementById(id);

// The module travels inside the page as base64, so that the page opens from
// a file on disk with no request at all. It is compiled at once where the
// browser allows it (the module is small), so that nothing waits for another
// task before the first prompt; otherwise asynchronously.
function embeddedModule() {
  const base64 = $('bocal-wasm').textContent.trim();
  let bytes;
  if (typeof Uint8Array.fromBase64 === 'function') {
    bytes = Uint8Array.fromBase64(base64);
  } else {
    const text = atob(base64);
    bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  }
  try {
    return new WebAssembly.Module(bytes);
  } catch (error) {
    if (!(error instanceof RangeError)) throw error;
    return WebAssembly.compile(bytes);
  }
}

function storedTable() {
  try {
    const kept = localStorage.getItem(TABLE_KEY);
    if (kept !== null) return kept;
  } catch {
    // Storage refused (private mode, file:// in some browsers): the example.
  }
  return exampleTable;
}

function keepTable(text) {
  try {
    localStorage.setItem(TABLE_KEY, text);
  } catch {
    // Not kept between visits; the run still uses the text as edited.
  }
}

function download(name, text, type = 'text/plain') {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

const TRAP_NAMES = ['access violation', 'illegal instruction', 'stack overflow'];

function setStatus(text, state) {
  $('status').textContent = text;
  $('status').dataset.status = state;
}

// A failure of the maker's record (a run not kept, the storage full or
// refused, a file not read), said beside the exit status and read out by
// screen readers at once; null clears it.
function setStoreStatus(text) {
  const line = $('status-store');
  line.textContent = text ?? '';
  line.hidden = !text;
}

// The screen-reader copy of the dialogue: each line the program writes and
// each line sent to it, in order, in a live log.
function logLines(text, kind) {
  const log = $('console-log');
  for (const line of text.split(/\r?\n/)) {
    if (line.trim() === '') continue;
    const p = document.createElement('p');
    p.textContent = line;
    if (kind) p.className = kind;
    log.append(p);
  }
}

function showRunning(running) {
  $('stop-run').hidden = !running;
  $('end-input').hidden = !running;
  $('new-run').hidden = running;
}

function showEnd(end, terminal) {
  // The run is over: the cursor stops blinking and goes away, and the keys
  // do nothing more. Focus stays where it was, so a second Enter (a habit,
  // or key repeat) cannot start anything.
  terminal.options.cursorBlink = false;
  terminal.write('\x1b[?25l');
  showRunning(false);
  if (end.interrupted) {
    setStatus('Run interrupted (Ctrl-C): no report, no closing prompt.', 'interrupted');
    return;
  }
  if (end.stopped) {
    setStatus('Run stopped: no report, no closing prompt.', 'stopped');
    return;
  }
  const meaning = STATUS_MEANING.get(end.status) ?? 'exit status';
  const trap = end.trap !== null && end.trap !== undefined ? ` (${TRAP_NAMES[end.trap]})` : '';
  let text = `Exit status ${end.status}: ${meaning}${trap}.`;
  if (end.status === 0) {
    const typed = end.sent.filter((line) => line !== null);
    const comma = typed.some(hasDecimalComma);
    const shown = showResult(document, end.proposal, end.values, comma);
    if (shown) {
      $('result').hidden = false;
      if (shown.unusable) text += ' The report gives no usable proposal: see the result.';
      if (history && end.values) keepRun(end.values, shown, comma);
    }
  }
  setStatus(text, String(end.status));
}

// A run that ended with its report goes into the record (the panel adds
// what the maker noted for it). A run whose answers held a decimal comma,
// or whose report gives no usable proposal, is marked, and the learned
// table leaves it out until the maker puts it back.
async function keepRun(read, shown, decimalComma) {
  const { report } = shown;
  const done = await history.record({
    date: new Date().toISOString(),
    table: [read.sdd0, read.sddL, read.sdl],
    deviations: read.dev,
    dimensions: { d0: read.d0, dL: read.dL, l: read.l },
    proposed: Object.fromEntries(DIMENSIONS.map((k, i) => [k, report.dimensions[i].value])),
    predicted: report.predicted.map((p) => p.value),
    flags: { decimalComma, report: shown.unusable },
  });
  if (done.ok && !storeProblem) setStoreStatus(null);
}

// The first prompt comes first. The program runs up to its first question
// before the terminal is opened, so that its output is ready to be written
// as soon as the terminal is, in the page's first task: nothing is left for
// a later task but the terminal's own write, and the first frame after it
// shows the prompt. That frame lays out the terminal alone: the
// introduction, the run bar, the form and the table editor are shown, and
// the buttons set up, once the prompt is on screen.
async function main() {
  const module = await embeddedModule();
  const table = storedTable();
  const ahead = await runProgram(module, { table: encoder.encode(table), input: [] });
  const terminal = new Terminal(terminalOptions);
  // Its run-time styles go into adopted sheets, which the page's content
  // policy allows, instead of style elements, which it refuses.
  openTerminal(terminal, $('terminal'));
  window.bocalTerminal = terminal;

  const tableText = $('table');
  let session = null;
  const hooks = {
    onOutput: (text) => logLines(text),
    onSent: (line) => logLines(line, 'sent'),
    onEnd: (end) => showEnd(end, terminal),
    onError: (error) => {
      showRunning(false);
      setStatus(`The page could not run the program: ${error.message}`, 'failed');
    },
  };
  const start = (text, first = null) => {
    session = new Session({ module, table: encoder.encode(text), terminal, first, hooks });
    return session.step();
  };
  window.bocalSent = () => (session ? [...session.sent] : []);
  // Resolves once everything typed so far has been handled and shown.
  window.bocalIdle = () => (session ? session.queue : Promise.resolve()).then(() => new Promise((resolve) => terminal.write('', resolve)));
  terminal.onData((data) => session && session.key(data));
  await start(table, ahead);
  await session.flush();
  await new Promise((resolve) => requestAnimationFrame(resolve));
  performance.mark('bocal-first-prompt');

  if (session.running) setStatus('Running: answer in the console or with the form.', 'running');
  for (const id of ['intro', 'run-bar', 'console-help', 'measure', 'answers-section', 'table-editor', 'history']) $(id).hidden = false;
  terminal.focus();
  tableText.value = table;
  setUpKeys(terminal);
  setUpFit(terminal, () => session);
  const editor = setUpTable(module, tableText, () => session);
  setUpAnswers(terminal, () => session);
  setUpMeasure(document, { storage, fill: fillDeviations });
  const store = await openRunStore({
    indexedDB: () => window.indexedDB,
    broadcast: (name) => pageChannel(window, name),
    legacy: () => readVersion1(storage),
  });
  storeProblem = store.problem;
  history = await setUpRuns(document, {
    store,
    download,
    table: () => tableText.value,
    setTable: editor.set,
    tuner: () => readSettings(storage),
    setStoreStatus,
  });

  setUpServed(window, {
    show: (takeUpdate) => {
      $('update').hidden = false;
      $('take-update').addEventListener('click', takeUpdate, { once: true });
    },
  });

  $('save-session').addEventListener('click', () => {
    download('bocal-session.txt', screenTranscript(terminal.buffer.active));
  });
  $('stop-run').addEventListener('click', () => session && session.stop());
  $('end-input').addEventListener('click', () => {
    if (!session || !session.running) return;
    session.key('\x04');
    terminal.focus();
  });
  $('new-run').addEventListener('click', () => {
    terminal.reset();
    terminal.options.cursorBlink = terminalOptions.cursorBlink;
    $('console-log').replaceChildren();
    setStatus('Running: answer in the console or with the form.', 'running');
    $('result').hidden = true;
    $('answers-message').textContent = '';
    showRunning(true);
    terminal.focus();
    start(tableText.value).catch(hooks.onError);
  });
  document.body.dataset.ready = 'true';
}

// Tab stays the program's separator inside the console; Escape then Tab, or
// Shift-Tab, leaves it, as in the code editors people use. A key the
// terminal is told to leave alone keeps the browser's own meaning.
function setUpKeys(terminal) {
  let escaped = false;
  terminal.attachCustomKeyEventHandler((event) => {
    if (event.key === 'Tab' && (escaped || event.shiftKey)) {
      if (event.type === 'keydown') escaped = false;
      return false;
    }
    if (event.type !== 'keydown') return true;
    if (event.key === 'Escape') {
      escaped = true;
      return false;
    }
    if (!['Shift', 'Control', 'Alt', 'Meta'].includes(event.key)) escaped = false;
    return true;
  });
}

// The terminal takes the width the page has, up to its 80 columns, so that
// the page never scrolls sideways; it keeps its own vertical scroll.
function setUpFit(terminal, currentSession) {
  const fit = () => {
    const screen = $('terminal').querySelector('.xterm-screen');
    if (!screen) return;
    const cellWidth = screen.getBoundingClientRect().width / terminal.cols;
    const padding = 12;
    const cols = fitColumns($('console').parentElement.clientWidth - padding, cellWidth, terminalOptions.cols);
    if (cols !== terminal.cols) {
      terminal.resize(cols, terminal.rows);
      const s = currentSession();
      if (s) s.resized();
    }
  };
  fit();
  let pending = false;
  window.addEventListener('resize', () => {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => {
      pending = false;
      fit();
    });
  });
}

function setUpTable(module, tableText, currentSession) {
  const message = $('table-check');
  let checking = 0;
  const check = async (edited) => {
    const ticket = ++checking;
    const result = await checkTable(module, encoder.encode(tableText.value));
    if (ticket !== checking) return;
    const s = currentSession();
    const later = edited && s && s.running ? ' This run keeps the table it started with; the change takes effect at the next run.' : '';
    const comma = hasDecimalComma(tableText.value) ? ` ${DECIMAL_COMMA_WARNING}` : '';
    if (result.ok) {
      message.textContent = `The table reads as three rows of six numbers.${comma}${later}`;
      message.dataset.state = 'right';
    } else {
      message.textContent = `${result.text}${comma}${later}`;
      message.dataset.state = 'wrong';
    }
  };
  const changed = () => {
    keepTable(tableText.value);
    check(true);
  };
  tableText.addEventListener('input', changed);
  $('restore-table').addEventListener('click', () => {
    tableText.value = exampleTable;
    changed();
  });
  $('download-table').addEventListener('click', () => download('quenvartis.dat', tableText.value));
  const load = async (file) => {
    if (!file) return;
    tableText.value = await file.text();
    changed();
  };
  $('table-file').addEventListener('change', (event) => load(event.target.files[0]));
  const editor = $('table-editor');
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
  check(false);
  return {
    set(text) {
      tableText.value = text;
      changed();
    },
  };
}

const DEVIATION_FIELDS = ['dev-1', 'dev-2', 'dev-3', 'dev-4', 'dev-5', 'dev-6'];
const DIMENSION_FIELDS = ['dim-d0', 'dim-dL', 'dim-l'];

// The tuner's six deviations go into the form's six fields; the maker goes
// on with the first field still empty (the dimensions, usually), or sends.
function fillDeviations(texts) {
  DEVIATION_FIELDS.forEach((id, i) => {
    $(id).value = texts[i];
    $(id).dispatchEvent(new Event('input'));
  });
  $('answers-message').textContent = 'The six measured deviations are in the form.';
  const empty = [...DEVIATION_FIELDS, ...DIMENSION_FIELDS].find((id) => $(id).value.trim() === '');
  $(empty ?? 'send-answers').focus();
}

function setUpAnswers(terminal, currentSession) {
  const form = $('answers');
  const message = $('answers-message');
  const fieldCheck = (id) => {
    const input = $(id);
    const ok = input.value.trim() === '' || answerText(input.value) !== null;
    input.setAttribute('aria-invalid', String(!ok));
    $(`${id}-error`).textContent = ok ? '' : `Not a number: write ${FIELD_HINT}.`;
    return ok;
  };
  for (const id of [...DEVIATION_FIELDS, ...DIMENSION_FIELDS]) {
    $(id).addEventListener('input', () => fieldCheck(id));
  }
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    const s = currentSession();
    if (!s || !s.running) {
      message.textContent = 'No run is waiting for answers: start a new run first.';
      return;
    }
    const from = s.discipline.line === '' ? s.waitingQuestion() : null;
    if (from === null) {
      message.textContent = 'The console is not at a question the form answers (or an answer is half typed there): finish it in the console, or start a new run.';
      return;
    }
    const needed = [...DEVIATION_FIELDS, ...DIMENSION_FIELDS].slice(from === 0 ? 0 : 5 + from);
    const wrong = needed.filter((id) => {
      const ok = fieldCheck(id);
      if (ok && $(id).value.trim() === '') {
        $(id).setAttribute('aria-invalid', 'true');
        $(`${id}-error`).textContent = `Missing: write ${FIELD_HINT}.`;
        return true;
      }
      return !ok;
    });
    if (wrong.length > 0) {
      message.textContent = `Some answers are missing or are not numbers: ${wrong.map((id) => form.querySelector(`label[for="${id}"]`).textContent).join(', ')}.`;
      $(wrong[0]).focus();
      return;
    }
    const value = (id) => answerText($(id).value);
    const lines = answerLines(DEVIATION_FIELDS.map(value), DIMENSION_FIELDS.map(value), from);
    message.textContent = `Sent ${lines.length === 1 ? 'one line' : `${lines.length} lines`} to the program.`;
    s.key(lines.map((l) => `${l}\r`).join(''));
  });
}

main().catch((error) => {
  setStatus(`The page could not run the program: ${error.message}`, 'failed');
  for (const id of ['intro', 'run-bar']) $(id).hidden = false;
  showRunning(false);
  $('new-run').hidden = true;
});
