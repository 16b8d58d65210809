// One run of the dialogue on the page's terminal. Each line typed re-runs the
// program from its start with every piece typed so far (the program is
// deterministic, so the earlier output comes again byte for byte); only the
// output beyond what the screen already shows is written. That each re-run
// begins with what the earlier ones wrote, on each stream and on the screen
// they share, is checked: where it does not, the page has fed the program
// something else than before, and says so as its own fault.
//
// Where the dialogue stands comes from the program's memory (the step it
// waits at), never from its texts on the screen.
//
// Everything that reaches the screen goes through one queue, in order: the
// program's output, then the echo of the next line it reads. So a paste of
// several answers is echoed line by line, each after the question that reads
// it, and lines left over when the run ends are neither run nor shown.
import { runProgram } from '../host/run-program.js';
import { END_OF_INPUT } from '../host/wasi-host.js';
import { LineDiscipline } from './line-discipline.js';
import { editSequence, shownText } from './line-echo.js';
import { concatBytes as concat } from '../host/bytes.js';
import { QUESTION_STEPS } from '../quantities.js';

const encoder = new TextEncoder();
const decoder = new TextDecoder();

export class Session {
  // first: the result of the run with no line typed yet, when the page has
  // already made it. shown: the output the terminal already shows of this
  // run ([{ fd, bytes }], console/first-screen.js), which the session's
  // first run must begin with and does not write again. hooks:
  // onOutput(text) for each piece of the program's output, onSent(text) for
  // each line handed to the program, onEnd(end), onError(error).
  constructor({ module, table, terminal, first = null, shown = [], hooks }) {
    this.module = module;
    this.table = table;
    this.terminal = terminal;
    this.first = first;
    this.hooks = hooks;
    this.discipline = new LineDiscipline();
    this.input = [];
    this.sent = [];
    // What the runs so far wrote: the screen, and each stream alone.
    const of = (fd) => concat(shown.filter((o) => fd === undefined || o.fd === fd).map((o) => o.bytes));
    this.written = { screen: of(), 1: of(1), 2: of(2) };
    this.screenBytes = this.written.screen.length;
    // The question the program waits at (index in QUESTION_STEPS, or -1),
    // and how many lines it had been given when it first asked it.
    this.asked = -1;
    this.askedAt = 0;
    this.closing = false;
    // How the last run stood (host/run-program.js's state), or null.
    this.state = null;
    this.running = true;
    this.ended = false;
    // The line being typed: where it starts and what the screen shows of it.
    this.lineStart = null;
    this.shown = '';
    this.queue = Promise.resolve();
  }

  enqueue(work) {
    this.queue = this.queue.then(() => (this.ended ? undefined : work())).catch((error) => {
      this.end();
      this.hooks.onError(error);
    });
    return this.queue;
  }

  // The terminal keeps its writes in order, so they need not be waited for;
  // only reading its cursor waits until it has taken in what came before.
  write(data) {
    this.terminal.write(data);
  }

  flush() {
    return new Promise((resolve) => this.terminal.write('', resolve));
  }

  // Runs the program once more; resolves after its new output is on screen.
  step() {
    return this.enqueue(() => this.run());
  }

  async run() {
    const ahead = this.first;
    this.first = null;
    const result = await (ahead ?? runProgram(this.module, { table: this.table, input: this.input }));
    if (this.ended) return;
    // Standard output and standard error share the screen, in the order
    // written.
    const screen = concat(result.output.map((o) => o.bytes));
    this.checkRepeated(screen, result.output);
    this.noteWaiting(result);
    const fresh = screen.subarray(this.screenBytes);
    this.screenBytes = screen.length;
    if (fresh.length > 0) {
      this.write(fresh);
      this.hooks.onOutput(decoder.decode(fresh));
      this.lineStart = null;
    }
    if (!result.waiting) this.finish(result);
  }

  // A re-run must write again, byte for byte, what the earlier runs wrote,
  // before anything new: on the screen and on each stream.
  checkRepeated(screen, output) {
    const streams = { screen, 1: concat(output.filter((o) => o.fd === 1).map((o) => o.bytes)), 2: concat(output.filter((o) => o.fd === 2).map((o) => o.bytes)) };
    for (const [name, bytes] of Object.entries(streams)) {
      const before = this.written[name];
      const at = firstDifference(before, bytes);
      if (at !== null) {
        const where = name === 'screen' ? 'the screen' : name === '1' ? 'standard output' : 'standard error';
        throw new Error(`the page's own fault: a run of the program with one more line wrote ${where} differently from the run before it, from byte ${at}; start a new run`);
      }
    }
    this.written = streams;
  }

  noteWaiting(result) {
    const state = result.state;
    this.state = state ?? null;
    const asked = result.waiting && state && !state.ending ? QUESTION_STEPS.indexOf(state.statement) : -1;
    if (asked !== this.asked) {
      this.asked = asked;
      this.askedAt = this.input.length;
    }
    this.closing = Boolean(result.waiting && state && state.ending);
  }

  // Which of the keyboard's questions waits for its answer: 0 for the six
  // deviations, 1 to 3 for the dimensions in the order of DIMENSIONS; null
  // when none does, or when the one that waits has already been given part
  // of its answer (a line of fewer values than it reads).
  waitingQuestion() {
    return this.running && this.asked >= 0 && this.input.length === this.askedAt ? this.asked : null;
  }

  // Whether the run waits at its closing prompt, its report written.
  atClosingPrompt() {
    return this.running && this.closing;
  }

  key(data) {
    if (!this.running) return;
    // Edits that follow one another in one input (a paste, a fast typist)
    // are drawn once, as their last state.
    const actions = this.discipline.feed(data).filter((a, i, all) => a.edit === undefined || all[i + 1]?.edit === undefined);
    for (const action of actions) this.enqueue(() => this.act(action));
  }

  async act(action) {
    const cols = this.terminal.cols;
    if (action.edit !== undefined) {
      if (this.lineStart === null) {
        await this.flush();
        this.lineStart = this.cursor();
      }
      const after = shownText(action.edit, this.lineStart, cols);
      this.write(editSequence(this.shown, after, this.lineStart, cols));
      this.shown = after;
    } else if (action.close !== undefined) {
      this.write(action.close);
      this.lineStart = null;
      this.shown = '';
    } else if (action.line !== undefined) {
      this.input.push(encoder.encode(action.line));
      this.sent.push(action.line);
      this.hooks.onSent(action.line);
      await this.run();
    } else if (action.end) {
      this.input.push(END_OF_INPUT);
      this.sent.push(null);
      await this.run();
    } else if (action.interrupt) {
      this.end();
      this.hooks.onEnd({ interrupted: true });
    }
  }

  // Where the terminal's cursor stands, for a line that starts there.
  cursor() {
    const { cursorX } = this.terminal.buffer.active;
    const cols = this.terminal.cols;
    return cursorX >= cols ? { row: 0, col: cols - 1, pending: true } : { row: 0, col: cursorX, pending: false };
  }

  // After the terminal has reflowed to a new width: the line being typed
  // now starts where its shown text, counted back from the cursor, begins.
  resized() {
    this.enqueue(async () => {
      if (this.lineStart === null) return;
      await this.flush();
      const cols = this.terminal.cols;
      const here = this.cursor();
      const back = (here.pending ? cols : here.col) - this.shown.length;
      this.lineStart = { row: 0, col: ((back % cols) + cols) % cols, pending: false };
    });
  }

  // Stops the run where it is: no further line reaches the program.
  stop() {
    if (!this.running) return;
    this.end();
    this.hooks.onEnd({ stopped: true });
  }

  end() {
    this.running = false;
    this.ended = true;
  }

  finish(result) {
    this.end();
    this.hooks.onEnd({
      status: result.status, trap: result.trap, proposal: result.proposal ?? null, values: result.values ?? null, sent: this.sent, state: result.state ?? null,
    });
  }
}

// Where `after` stops beginning with `before`: the first byte that differs,
// or the end of `after` when it is shorter; null when it begins with it.
function firstDifference(before, after) {
  const n = Math.min(before.length, after.length);
  for (let i = 0; i < n; i++) if (before[i] !== after[i]) return i;
  return after.length < before.length ? after.length : null;
}
