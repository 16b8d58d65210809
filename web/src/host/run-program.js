// One run of the program from its start, with the sensitivity table and the
// pieces typed so far. The program is deterministic, so a run that is given
// one more line repeats the earlier output exactly and goes on from there.
import { createWasiHost, wasiImports, NeedInput, ProcExit } from './wasi-host.js';
import { trapKind, PROCESSOR_EXCEPTION_STATUS } from './trap-kind.mjs';
import { VALUE_LAYOUT } from '../quantities.js';

export { VALUE_LAYOUT };

export const TABLE_FILE = 'quenvartis.dat';

// Result: { output: [{fd, bytes}] in the order written, waiting: true when
// the program stopped for want of a typed line, else status (the exit
// status) and trap (the processor-exception kind, or null); and, when the
// module exports them, values and valueBits: the quantities the program
// itself read, as they stood when the run stopped (see runValues) }.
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
  const result = runStart(instance, output);
  const read = runValues(instance);
  return read === null ? result : { ...result, ...read };
}

function runStart(instance, output) {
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

// The program's own quantities, read from its memory at the address that its
// export bocal_values gives: 27 reals of 32 bits, little endian, in the order
// of VALUE_LAYOUT. Values the run had not reached are still zero (a read that
// gives a target no value leaves it so too).
// Returns { values, valueBits }, each { sdd0, sddL, sdl, dev: six entries
// each, d0, dL, l: one }: in values the stored reals as numbers (exact, -0
// included), in valueBits their bit patterns as unsigned 32-bit integers
// (the only exact form of a NaN: a number may lose its sign and payload);
// or null for a module without that export.
const VALUE_COUNT = VALUE_LAYOUT.reduce((n, [, count]) => n + count, 0);

function runValues(instance) {
  const exported = instance.exports.bocal_values;
  if (typeof exported !== 'function') return null;
  const address = exported() >>> 0;
  const view = new DataView(instance.exports.memory.buffer, address, 4 * VALUE_COUNT);
  const values = {};
  const valueBits = {};
  let at = 0;
  for (const [name, count] of VALUE_LAYOUT) {
    const numbers = [];
    const bits = [];
    for (let i = 0; i < count; i++, at += 4) {
      numbers.push(view.getFloat32(at, true));
      bits.push(view.getUint32(at, true));
    }
    values[name] = count === 1 ? numbers[0] : numbers;
    valueBits[name] = count === 1 ? bits[0] : bits;
  }
  return { values, valueBits };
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
