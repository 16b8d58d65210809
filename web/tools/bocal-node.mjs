#!/usr/bin/env node
// Runs a WASI command (bocal.wasm, a unit-test binary, any preview1 module)
// as a program of this console: the current directory preopened as ".",
// the three standard streams passed as raw bytes, the arguments after the
// module path given to it, its exit status returned as ours.
//   node web/tools/bocal-node.mjs PROGRAM.wasm [args...]
// A trap (an access violation, an illegal instruction, a stack overflow)
// ends the instance; the program's export bocal_processor_exception(kind)
// then writes its own report, and the run ends with status 240 in any case.
import { readFile } from 'node:fs/promises';
import process from 'node:process';
import { trapKind, PROCESSOR_EXCEPTION_STATUS } from '../src/host/trap-kind.mjs';

// The program's standard error is the console's: Node's notice that WASI is
// experimental must not be written there among the program's bytes.
process.removeAllListeners('warning');
process.on('warning', (warning) => {
  if (warning.name !== 'ExperimentalWarning') process.stderr.write(`${warning}\n`);
});
const { WASI } = await import('node:wasi');

async function main(argv) {
  if (argv.length < 1) {
    process.stderr.write('usage: node bocal-node.mjs PROGRAM.wasm [args...]\n');
    return 2;
  }
  const [modulePath, ...args] = argv;
  const module = await WebAssembly.compile(await readFile(modulePath));
  const wasi = new WASI({
    version: 'preview1',
    args: [modulePath, ...args],
    env: process.env,
    preopens: { '.': process.cwd() },
    stdin: 0,
    stdout: 1,
    stderr: 2,
    returnOnExit: true,
  });
  const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
  try {
    return wasi.start(instance) ?? 0;
  } catch (error) {
    const kind = trapKind(error);
    if (kind === null) throw error;
    return reportProcessorException(instance, kind);
  }
}

// The instance is still callable after a trap: its memory holds the run's
// state, and the export only formats the report and ends through proc_exit.
// With returnOnExit, proc_exit outside start() surfaces as a thrown value;
// whatever it is, the status is 240.
function reportProcessorException(instance, kind) {
  const report = instance.exports.bocal_processor_exception;
  if (typeof report === 'function') {
    try {
      report(kind);
    } catch {
      // proc_exit(240) unwinding, or a second trap: the status is the same.
    }
  }
  return PROCESSOR_EXCEPTION_STATUS;
}

// process.exitCode rather than process.exit(): stdout and stderr writes of a
// pipe must drain before the process ends.
main(process.argv.slice(2)).then(
  (status) => { process.exitCode = status; },
  (error) => {
    process.stderr.write(`bocal-node: ${error && error.message ? error.message : error}\n`);
    process.exitCode = 1;
  },
);
