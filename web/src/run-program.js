// One run of the program from its start, with the sensitivity table and the
// pieces typed so far. The program is deterministic, so a run that is given
// one more line repeats the earlier output exactly and goes on from there.
import { createWasiHost, wasiImports, NeedInput, ProcExit } from './wasi-host.js';
import { trapKind, PROCESSOR_EXCEPTION_STATUS } from '../trap-kind.mjs';

export const TABLE_FILE = 'quenvartis.dat';

// Result: { output: [{fd, bytes}] in the order written, waiting: true when
// the program stopped for want of a typed line, else status (the exit
// status) and trap (the processor-exception kind, or null) }.
// table: a Uint8Array, or null for no table file at all; args: the
// program's arguments, its name first.
export async function runProgram(module, { table, input, args = ['bocal'] }) {
  const files = new Map();
  if (table !== null) files.set(TABLE_FILE, table);
  const output = [];
  const host = createWasiHost({
    args,
    files,
    input,
    write: (fd, bytes) => output.push({ fd, bytes }),
  });
  const instance = await instantiate(module, wasiImports(module, host));
  host.setMemory(instance.exports.memory);
  try {
    instance.exports._start();
    return { output, waiting: false, status: 0, trap: null };
  } catch (error) {
    if (error instanceof NeedInput) return { output, waiting: true };
    if (error instanceof ProcExit) return { output, waiting: false, status: error.status, trap: null };
    const kind = trapKind(error);
    if (kind === null) throw error;
    const report = instance.exports.bocal_processor_exception;
    if (typeof report === 'function') {
      try {
        report(kind);
      } catch {
        // proc_exit(240) ends the report; a second trap ends it as well.
      }
    }
    return { output, waiting: false, status: PROCESSOR_EXCEPTION_STATUS, trap: kind };
  }
}

// At once where the browser allows it, so that the first prompt is written
// in the same task that opened the terminal; a browser that refuses to
// instantiate a module of this size on its main thread does it
// asynchronously.
async function instantiate(module, imports) {
  try {
    return new WebAssembly.Instance(module, imports);
  } catch (error) {
    if (!(error instanceof RangeError)) throw error;
    return (await WebAssembly.instantiate(module, imports));
  }
}

export const STATUS_MEANING = new Map([
  [0, 'normal end'],
  [4, 'warning (level W): the run ended at the first report'],
  [8, 'error (level E)'],
  [12, 'serious error (level S)'],
  [16, 'unrecoverable error (level U), or a failure while reporting'],
  [PROCESSOR_EXCEPTION_STATUS, 'processor exception'],
]);
