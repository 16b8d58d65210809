// The page: the program's console in a terminal, the answer form, the
// sensitivity table editor, the exit status, the result of a finished run
// (chart, table of values, proposed dimensions), the tuner and the record of
// the bocals tried. This module only wires those parts together.
//
// The first prompt comes first. The program runs up to its first question
// before the terminal is opened, so that its output is ready to be written
// as soon as the terminal is, in the page's first task, which also has the
// terminal take that write in (console/write-now.js): nothing is left for a
// later task, and the first frame after it shows the prompt. That frame
// lays out the terminal alone: the introduction, the run bar, the form, the
// tuner, the table editor and the record are built from their packed
// markup, shown and set up once the prompt is on screen.
//
// Their code waits too. The page is one file, so the panels cannot come in a
// later request: their code is a second script, built apart (src/panels.js)
// and kept in the page packed (host/packed.js), which the browser neither
// compiles nor runs; it is run once the prompt is on screen. Before it only
// what the first prompt needs is compiled and run: the terminal, the
// session, the host and the table kept (imported below).
import { Terminal } from '@xterm/xterm';
import exampleTable from '../../examples/quenvartis.dat';
import { runProgram } from './host/run-program.js';
import { concatBytes } from './host/bytes.js';
import { unpack } from './host/packed.js';
import { Session } from './console/session.js';
import { terminalOptions } from './console/terminal-options.js';
import { openTerminal } from './console/terminal-styles.js';
import { logLines } from './console/console-log.js';
import { writeNow } from './console/write-now.js';
import { storedTable } from './dialogue/kept-table.js';
import { keepFirstScreen, knownFirstScreen, sameOutput } from './console/first-screen.js';
import { keptLanguage, pageLanguage } from './language/language.js';

// localStorage itself, read afresh each time: merely reading it throws where
// the browser refuses the page its storage.
const storage = () => window.localStorage;
const encoder = new TextEncoder();
const $ = (id) => document.getElementById(id);

// The page's language, chosen once at the start: the one the maker chose on
// an earlier visit, or the browser's. Every part is set up in it (each
// set-up below takes it); switching reloads the page. The page's own words
// are put in once the first prompt is on screen; the terminal and the
// dialogue's log keep lang="fr", the program's own.
const language = pageLanguage(navigator.languages, keptLanguage(storage));
document.documentElement.lang = language;

// The module travels inside the page, packed (host/packed.js), so that the
// page opens from a file on disk with no request at all. It stands after the
// script, so that the script runs (and shows a first screen it knows,
// console/first-screen.js) before the parser has read it; it is compiled at
// once where the browser allows it (the module is small), otherwise
// asynchronously.
async function embeddedModule() {
  const bytes = await unpack(await dataBlock('bocal-wasm'));
  try {
    return new WebAssembly.Module(bytes);
  } catch (error) {
    if (!(error instanceof RangeError)) throw error;
    return WebAssembly.compile(bytes);
  }
}

// The text of one of the data blocks after the script, once the parser has
// read it.
async function dataBlock(id) {
  if (!$(id)) await new Promise((resolve) => document.addEventListener('DOMContentLoaded', resolve, { once: true }));
  return $(id).textContent;
}

// The panels' parts (src/panels.js): the page's second script, kept packed
// in the page and run here, once, when the first prompt is on screen.
// Inserted as an inline script, it runs at once and is allowed by its hash,
// as the first script is.
let panelParts = null;
async function loadPanels() {
  if (panelParts) return panelParts;
  const script = document.createElement('script');
  script.textContent = new TextDecoder().decode(await unpack(await dataBlock('bocal-panels')));
  document.head.append(script);
  panelParts = window.bocalPanels;
  if (!panelParts) throw new Error('the panels\' script did not run');
  return panelParts;
}

// The panels' markup travels packed too (web/tools/build.mjs), so that the
// parser reads none of it before the first prompt; it takes the place of its
// empty template once their code has run, before any panel is set up.
async function placePanelsMarkup() {
  const markup = document.createElement('template');
  markup.innerHTML = new TextDecoder().decode(await unpack(await dataBlock('bocal-panels-markup')));
  $('panels-markup').replaceWith(markup.content);
}

// The panels once loaded; what a run reports before then (a table the
// program refuses ends the first run at once) waits for them.
const panels = {
  parts: null,
  ready: null,
  // fn(parts) now when they are loaded, else once they are.
  with(fn) {
    if (this.parts) fn(this.parts);
    else this.ready.then(fn);
  },
};
let announceReady;
panels.ready = new Promise((resolve) => { announceReady = resolve; });

// The program's console: one session per run on the one terminal.
function consoleRuns(module, terminal, onEnd) {
  const runs = { session: null };
  const failed = (error) => panels.with(({ status }) => {
    status.showRunning(document, false);
    status.setStatus(document, status.failedText(error.message, language), 'failed');
  });
  const hooks = {
    onOutput: (text) => {
      logLines(document, text);
      panels.with(({ status }) => status.showWaiting(document, runs.session));
    },
    onSent: (line) => {
      logLines(document, line, 'sent');
      panels.with(({ status }) => status.noteSent(document, line));
    },
    onEnd: (end) => panels.with((parts) => onEnd(parts, end)),
    onError: failed,
  };
  runs.start = (text, first = null, shown = []) => {
    runs.table = text;
    runs.session = new Session({ module, table: encoder.encode(text), terminal, first, shown, hooks });
    return runs.session.step();
  };
  runs.failed = failed;
  window.bocalSent = () => (runs.session ? [...runs.session.sent] : []);
  // Resolves once everything typed so far has been handled and shown.
  window.bocalIdle = () => (runs.session ? runs.session.queue : Promise.resolve()).then(() => new Promise((resolve) => terminal.write('', resolve)));
  terminal.onData((data) => runs.session && runs.session.key(data));
  return runs;
}

// The kept runs, once the record's panel is set up, and why they last for
// this visit only, if they do.
const record = { history: null, problem: null };

// A run that ended with its report goes into the record (the panel adds
// what the maker noted for it), with the tuner's takes when its six
// deviations are the six the Measure panel measured. A run whose answers
// held a decimal comma, or whose report gives no usable proposal, is
// marked, and the learned table leaves it out until the maker puts it back.
async function keepRun(parts, { shown, decimalComma, values }) {
  if (!record.history || !values) return;
  const taken = parts.measure.takenFor(values.dev);
  const fields = parts.runModel.reportedRun(values, shown.report, { decimalComma, unusable: shown.unusable }, new Date().toISOString(), taken);
  const done = await record.history.record(fields);
  if (done.ok && !record.problem) parts.status.setStoreStatus(document, null);
}

// The first prompt on screen: the terminal has taken it in, and the frame
// after shows it.
async function firstPromptShown(terminal) {
  writeNow(terminal);
  await new Promise((resolve) => terminal.write('', resolve));
  await new Promise((resolve) => requestAnimationFrame(resolve));
  performance.mark('bocal-first-prompt');
}

// The first screen the page knows without running the program (the build's,
// for the example table, or the last visit's), written at once; then the
// program's own first run, which must have written the same bytes, or the
// screen is drawn again from what it wrote. Returns { module, ahead, shown }.
async function firstRun(terminal, table) {
  const built = JSON.parse($('bocal-first').textContent);
  const early = knownFirstScreen({ program: built.program, table, built, storage });
  if (early) {
    writeNow(terminal);
    for (const { bytes } of early) terminal.write(bytes);
    await firstPromptShown(terminal);
  }
  const module = await embeddedModule();
  const ahead = await runProgram(module, { table: encoder.encode(table), input: [] });
  if (ahead.waiting) keepFirstScreen({ program: built.program, table, output: ahead.output, storage });
  if (!early) return { module, ahead, shown: [], early: false };
  if (sameOutput(early, ahead.output)) {
    logLines(document, new TextDecoder().decode(concatBytes(early.map((o) => o.bytes))));
    return { module, ahead, shown: early, early: true };
  }
  terminal.reset();
  return { module, ahead, shown: [], early: true };
}

async function main() {
  const table = storedTable(storage, exampleTable);
  const terminal = new Terminal(terminalOptions);
  // Its run-time styles go into adopted sheets, which the page's content
  // policy allows, instead of style elements, which it refuses.
  openTerminal(terminal, $('terminal'));
  window.bocalTerminal = terminal;
  const { module, ahead, shown, early } = await firstRun(terminal, table);
  const runs = consoleRuns(module, terminal, (parts, end) => {
    parts.status.showEnd(document, end, terminal, (finished) => keepRun(parts, finished), { table: runs.table, version: $('page-version').textContent });
  });
  writeNow(terminal);
  await runs.start(table, ahead, shown);
  if (!early) await firstPromptShown(terminal);

  panels.parts = await loadPanels();
  await placePanelsMarkup();
  announceReady(panels.parts);
  await setUpPanels(panels.parts, { module, terminal, runs, table });
  document.body.dataset.ready = 'true';
}

// The panels shown and set up, in the order they come on the page.
async function setUpPanels(parts, { module, terminal, runs, table }) {
  const { status } = parts;
  parts.pageWords.applyPageWords(document, language);
  status.showWaiting(document, runs.session);
  for (const id of ['intro', 'run-bar', 'console-help', 'measure', 'answers-section', 'table-editor', 'history']) $(id).hidden = false;
  parts.toggle.setUpConsoleToggle(document, terminal, language);
  parts.pageWords.setUpLanguageSwitch(document, {
    language,
    storage,
    // A reload starts the run in the console again: worth saying first
    // when answers were typed in it.
    busy: () => Boolean(runs.session && runs.session.running && (runs.session.sent.length > 0 || runs.session.discipline.line !== '')),
    reload: () => window.location.reload(),
  });
  parts.look.followPreferences(window, terminal, () => Boolean(runs.session && runs.session.running));
  terminal.focus();
  const download = (...args) => parts.file.download(document, ...args);
  parts.keys.setUpKeys(terminal);
  parts.fit.fitTerminal(document, window, terminal, terminalOptions.cols, () => runs.session && runs.session.resized());
  const editor = parts.table.setUpTable(document, {
    text: table,
    example: exampleTable,
    storage,
    check: (text) => parts.check.checkTable(module, encoder.encode(text), language),
    running: () => Boolean(runs.session && runs.session.running),
    download,
    language,
  });
  const newRun = (focus) => {
    terminal.reset();
    terminal.options.cursorBlink = parts.look.cursorBlinks(window);
    $('console-log').replaceChildren();
    status.clearRun(document);
    answers.clearMessage();
    status.showRunning(document, true);
    if (focus) terminal.focus();
    return runs.start($('table').value).catch(runs.failed);
  };
  const answers = parts.answers.setUpAnswers(document, {
    language,
    run: {
      // Where the dialogue stands, from the program's memory: the question
      // it waits at, unless an answer is half typed in the console.
      state: () => ({
        running: Boolean(runs.session && runs.session.running),
        waiting: runs.session && runs.session.discipline.line === '' ? runs.session.waitingQuestion() : null,
        closing: Boolean(runs.session && runs.session.atClosingPrompt()),
      }),
      type: (text) => runs.session.key(text),
      idle: () => runs.session.queue,
      // The form's next run: the keyboard stays with the form.
      start: () => newRun(false),
    },
  });
  parts.measure.setUpMeasure(document, { storage, fill: answers.fill, language });
  await setUpRecord(parts, { download, setTable: editor.set });
  setUpRunBar(parts, { terminal, runs, download, newRun });
  parts.served.setUpServed(window, {
    show: (takeUpdate) => {
      $('update').hidden = false;
      $('take-update').addEventListener('click', takeUpdate, { once: true });
    },
  });
}

// The record of the bocals tried, in the browser's database.
async function setUpRecord(parts, { download, setTable }) {
  const setStoreStatus = (text) => parts.status.setStoreStatus(document, text);
  const store = await parts.store.openRunStore({
    indexedDB: () => window.indexedDB,
    broadcast: (name) => parts.channel.pageChannel(window, name),
    legacy: () => parts.version1.readVersion1(storage),
  });
  record.problem = store.problem;
  record.history = await parts.runs.setUpRuns(document, {
    store,
    download,
    table: () => $('table').value,
    setTable,
    tuner: () => parts.sequence.readSettings(storage),
    setStoreStatus,
    language,
  });
}

// The run bar's buttons: save the session, stop the run, end its input,
// start a new one.
function setUpRunBar({ transcript }, { terminal, runs, download, newRun }) {
  $('save-session').addEventListener('click', () => {
    download('bocal-session.txt', transcript.screenTranscript(terminal.buffer.active));
  });
  $('stop-run').addEventListener('click', () => runs.session && runs.session.stop());
  $('end-input').addEventListener('click', () => {
    if (!runs.session || !runs.session.running) return;
    runs.session.key('\x04');
    terminal.focus();
  });
  $('new-run').addEventListener('click', () => newRun(true));
}

main().catch(async (error) => {
  const { setStatus, showRunning, failedText } = (await loadPanels()).status;
  setStatus(document, failedText(error.message, language), 'failed');
  for (const id of ['intro', 'run-bar']) $(id).hidden = false;
  showRunning(document, false);
  $('new-run').hidden = true;
});
