// One run of the program from its start, with the sensitivity table and the
// pieces typed so far. The program is deterministic, so a run that is given
// one more line repeats the earlier output exactly and goes on from there.
import { createWasiHost, wasiImports, NeedInput, ProcExit } from './wasi-host.js';
import { trapKind, PROCESSOR_EXCEPTION_STATUS } from './trap-kind.mjs';
import {
  DIMENSIONS, NORMAL_STOP_STEP, PREDICTED_FIELD, PROPOSED_FIELD, SOLVER_LAYOUT, VALUE_LAYOUT,
} from '../quantities.js';

export { VALUE_LAYOUT };

export const TABLE_FILE = 'quenvartis.dat';

// Result: { output: [{fd, bytes}] in the order written, waiting: true when
// the program stopped for want of a typed line, else status (the exit
// status) and trap (the processor-exception kind, or null); and, when the
// module exports them (see runValues, runState, proposalOf): values and
// valueBits, the run's quantities as they stood when it stopped; state, how
// it stood; and proposal, the optimal dimensions and predicted deviations
// with their printed texts, once the run has reached its normal stop.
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
  if (read === null) return result;
  const state = runState(instance);
  const proposal = state !== null && result.trap == null && state.statement === NORMAL_STOP_STEP
    ? proposalOf(instance, read.values) : null;
  return { ...result, ...read, state, proposal };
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

// The run's quantities, read from its memory at the address that its export
// bocal_values gives: 32-bit reals, little endian, in the order of
// VALUE_LAYOUT then SOLVER_LAYOUT. Values the run had not reached are still
// zero (a read that gives a target no value leaves it so too).
// Returns { values, valueBits }, each { sdd0, sddL, sdl, dev, pred: six
// entries each, the other names one }: in values the stored reals as numbers
// (exact, -0 included), in valueBits their bit patterns as unsigned 32-bit
// integers (the only exact form of a NaN: a number may lose its sign and
// payload); or null for a module without that export.
const LAYOUT = [...VALUE_LAYOUT, ...SOLVER_LAYOUT];
const VALUE_COUNT = LAYOUT.reduce((n, [, count]) => n + count, 0);
// Where each quantity starts, in reals.
const INDEX = new Map();
LAYOUT.reduce((at, [name, count]) => (INDEX.set(name, at), at + count), 0);

function runValues(instance) {
  const exported = instance.exports.bocal_values;
  if (typeof exported !== 'function') return null;
  const address = exported() >>> 0;
  const view = new DataView(instance.exports.memory.buffer, address, 4 * VALUE_COUNT);
  const values = {};
  const valueBits = {};
  let at = 0;
  for (const [name, count] of LAYOUT) {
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

// How the run stood when it stopped, from its export bocal_state:
// { statement: the step being executed, ending: the end sequence had begun
// (a run waiting then waits at its closing prompt), status: the exit status
// so far, reported: the catalogue number of its report, 0 for none, and
// report: { channel, statement, character } of that report (the unit and
// step it names, an invalid character's text or null), or null }.
function runState(instance) {
  const exported = instance.exports.bocal_state;
  if (typeof exported !== 'function') return null;
  const view = new DataView(instance.exports.memory.buffer, exported() >>> 0, 28);
  const int = (i) => view.getInt32(4 * i, true);
  const reported = int(3);
  const report = reported === 0 ? null
    : { channel: int(4), statement: int(5), character: int(6) < 0 ? null : String.fromCharCode(int(6)) };
  return { statement: int(0), ending: int(1) !== 0, status: int(2), reported, report };
}

// The proposal as the report prints it, each value with the text of its
// field made by the program's own formatter (export bocal_format_fixed):
// { dimensions: [{ key, value, text }] in the order of DIMENSIONS,
// predicted: six { value, text } }, the texts without their blanks.
function proposalOf(instance, values) {
  const format = instance.exports.bocal_format_fixed;
  if (typeof format !== 'function') return null;
  const printed = (name, i, [width, decimals]) => {
    const address = format(INDEX.get(name) + i, width, decimals) >>> 0;
    return String.fromCharCode(...new Uint8Array(instance.exports.memory.buffer, address, width)).trim();
  };
  return {
    dimensions: DIMENSIONS.map((key) => ({ key, value: values[`${key}opt`], text: printed(`${key}opt`, 0, PROPOSED_FIELD) })),
    predicted: values.pred.map((value, i) => ({ value, text: printed('pred', i, PREDICTED_FIELD) })),
  };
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
