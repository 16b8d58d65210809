// The page: the program's console in a terminal, the sensitivity table
// editor, the exit status, and the chart of a finished run.
import { Terminal } from '@xterm/xterm';
import exampleTable from '../../examples/quenvartis.dat';
import { runProgram, STATUS_MEANING } from './run-program.js';
import { END_OF_INPUT } from './wasi-host.js';
import { LineDiscipline } from './line-discipline.js';
import { reportValues, typedDeviations } from './report-values.js';
import { chartSvg } from './chart.js';
import { screenTranscript } from './transcript.js';
import { terminalOptions } from './terminal-options.js';

const TABLE_KEY = 'bocal.quenvartis.dat';
const encoder = new TextEncoder();
const decoder = new TextDecoder();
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

function download(name, text) {
  const url = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

// One run of the dialogue. Each typed line re-runs the program from its
// start with every line typed so far; only the output beyond what the
// screen already shows is written. first: the result of the run with no
// line typed yet, when the page has already made it.
class Session {
  constructor(module, table, terminal, onEnd, first = null) {
    this.module = module;
    this.first = first;
    this.table = table;
    this.terminal = terminal;
    this.onEnd = onEnd;
    this.discipline = new LineDiscipline();
    this.input = [];
    this.deviationLines = null;
    this.shown = 0;
    this.running = true;
    this.ended = false;
    this.busy = Promise.resolve();
  }

  // Runs the program once more; resolves after the new output is on screen.
  step() {
    this.busy = this.busy.then(async () => {
      // Lines typed after the run's end (a paste of more than it reads) are
      // not run again.
      if (this.ended) return;
      const ahead = this.first;
      this.first = null;
      const result = await (ahead ?? runProgram(this.module, { table: this.table, input: this.input }));
      // Standard output and standard error share the screen, in the order
      // written.
      const screen = concat(result.output.map((o) => o.bytes));
      const fresh = screen.subarray(this.shown);
      this.shown = screen.length;
      this.stdout = decoder.decode(concat(result.output.filter((o) => o.fd === 1).map((o) => o.bytes)));
      // The answers read before the dimension questions are the deviations.
      if (this.deviationLines === null && this.stdout.includes('donner en mm')) {
        this.deviationLines = this.input.filter((p) => p !== END_OF_INPUT).map((p) => decoder.decode(p));
      }
      await new Promise((resolve) => this.terminal.write(fresh, resolve));
      if (!result.waiting) this.finish(result);
    });
    return this.busy;
  }

  key(data) {
    if (!this.running) return;
    for (const action of this.discipline.feed(data)) {
      if (action.echo) this.terminal.write(action.echo);
      if (action.interrupt) {
        this.running = false;
        this.ended = true;
        this.busy = this.busy.then(() => this.onEnd({ interrupted: true }));
        return;
      }
      if (action.line !== undefined || action.end) {
        this.input.push(action.end ? END_OF_INPUT : encoder.encode(action.line));
        this.step();
      }
    }
  }

  finish(result) {
    this.running = false;
    this.ended = true;
    const values = result.status === 0 ? reportValues(this.stdout) : null;
    this.onEnd({ status: result.status, trap: result.trap, values, measured: values && this.deviationLines ? typedDeviations(this.deviationLines) : null });
  }
}

function concat(list) {
  const out = new Uint8Array(list.reduce((n, b) => n + b.length, 0));
  let at = 0;
  for (const b of list) {
    out.set(b, at);
    at += b.length;
  }
  return out;
}

const TRAP_NAMES = ['access violation', 'illegal instruction', 'stack overflow'];

function showEnd(end) {
  const status = $('status');
  if (end.interrupted) {
    status.textContent = 'Run interrupted (Ctrl-C): no report, no closing prompt.';
    status.dataset.status = 'interrupted';
  } else {
    const meaning = STATUS_MEANING.get(end.status) ?? 'exit status';
    const trap = end.trap !== null && end.trap !== undefined ? ` (${TRAP_NAMES[end.trap]})` : '';
    status.textContent = `Exit status ${end.status}: ${meaning}${trap}.`;
    status.dataset.status = String(end.status);
  }
  if (end.values) {
    $('chart').innerHTML = chartSvg(end.measured, end.values.predicted);
    const dims = $('dimensions');
    dims.replaceChildren();
    for (const d of end.values.dimensions) {
      const row = document.createElement('tr');
      const name = document.createElement('th');
      name.textContent = d.name;
      const value = document.createElement('td');
      value.textContent = `${d.text} mm`;
      value.dataset.printed = d.text;
      row.append(name, value);
      dims.append(row);
    }
    $('result').hidden = false;
  }
  $('new-run').hidden = false;
  $('new-run').focus();
}

// What the first frame leaves out, so that it lays out the terminal alone:
// shown once the first prompt is on screen, or with the reason there is none.
function showAroundTerminal() {
  $('intro').hidden = false;
  $('run-bar').hidden = false;
}

// The first prompt comes first. The program runs up to its first question
// before the terminal is opened, so that its output is ready to be written
// as soon as the terminal is, in the page's first task: nothing is left for
// a later task but the terminal's own write, and the first frame after it
// shows the prompt. That frame lays out the terminal alone: the
// introduction, the run bar and the table editor are shown, and the buttons
// set up, once the prompt is on screen.
async function main() {
  const module = await embeddedModule();
  const table = storedTable();
  const ahead = await runProgram(module, { table: encoder.encode(table), input: [] });
  const terminal = new Terminal(terminalOptions);
  terminal.open($('terminal'));
  window.bocalTerminal = terminal;

  const tableText = $('table');
  let session = null;
  const start = async (text, first = null) => {
    session = new Session(module, encoder.encode(text), terminal, showEnd, first);
    await session.step();
  };
  terminal.onData((data) => session && session.key(data));
  await start(table, ahead);
  await new Promise((resolve) => requestAnimationFrame(resolve));
  performance.mark('bocal-first-prompt');

  $('status').textContent = 'Running: answer in the terminal.';
  showAroundTerminal();
  terminal.focus();
  tableText.value = table;
  $('table-editor').hidden = false;
  tableText.addEventListener('input', () => keepTable(tableText.value));
  $('restore-table').addEventListener('click', () => {
    tableText.value = exampleTable;
    keepTable(exampleTable);
  });
  $('download-table').addEventListener('click', () => download('quenvartis.dat', tableText.value));
  // Saving in the middle of a dialogue leaves the keyboard with the console.
  $('save-session').addEventListener('click', () => {
    download('bocal-session.txt', screenTranscript(terminal.buffer.active));
    if (session && session.running) terminal.focus();
  });
  $('new-run').addEventListener('click', () => {
    terminal.reset();
    $('status').textContent = 'Running: answer in the terminal.';
    $('status').dataset.status = 'running';
    $('result').hidden = true;
    $('new-run').hidden = true;
    terminal.focus();
    start(tableText.value);
  });
  document.body.dataset.ready = 'true';
}

main().catch((error) => {
  $('status').textContent = `The page could not run the program: ${error.message}`;
  $('status').dataset.status = 'failed';
  showAroundTerminal();
});
