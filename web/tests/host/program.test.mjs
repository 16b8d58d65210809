// The page's in-memory WASI host running the real bocal.wasm under Node,
// without a browser: the bytes the program writes on a console.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { runProgram } from '../../src/host/run-program.js';
import { END_OF_INPUT } from '../../src/host/wasi-host.js';
import { trapKind, ACCESS_VIOLATION, ILLEGAL_INSTRUCTION, STACK_OVERFLOW } from '../../src/host/trap-kind.mjs';
import { FAULT_PROGRAM, ROOT, WASM, WORKED_TABLE, WORKED_ANSWERS, WORKED_GOLDEN } from '../paths.mjs';

const module = await WebAssembly.compile(readFileSync(WASM));
const encode = (s) => new TextEncoder().encode(s);
const decode = (b) => new TextDecoder().decode(b);
const stream = (result, fd) => result.output.filter((o) => o.fd === fd).map((o) => decode(o.bytes)).join('');

test('the worked example on a console: the screen output is the redirected output behind one CR, the closing prompt waits', async () => {
  const input = WORKED_ANSWERS.map((l) => encode(`${l}\n`));
  const waiting = await runProgram(module, { table: encode(WORKED_TABLE), input });
  assert.equal(waiting.waiting, true, 'the closing prompt waits for Enter on a console');
  assert.equal(stream(waiting, 1), `\r${WORKED_GOLDEN}`);
  assert.equal(stream(waiting, 2), 'Program Completed\nPress Enter to Continue.\n');
  const done = await runProgram(module, { table: encode(WORKED_TABLE), input: [...input, encode('\n')] });
  assert.equal(done.waiting, false);
  assert.equal(done.status, 0);
  assert.equal(stream(done, 1), stream(waiting, 1), 'a later run repeats the earlier output exactly');
});

test('each typed line lets the run go one question further, repeating the output before it', async () => {
  const input = [];
  let previous = '';
  for (const line of WORKED_ANSWERS) {
    const result = await runProgram(module, { table: encode(WORKED_TABLE), input });
    assert.equal(result.waiting, true);
    const out = stream(result, 1);
    assert.ok(out.startsWith(previous), 'the output of the shorter run is a prefix');
    assert.ok(out.length > previous.length || previous === '', 'every question writes its prompt');
    previous = out;
    input.push(encode(`${line}\n`));
  }
});

test('the end of input and an empty or missing table end the run with the program\'s own reports', async () => {
  const cases = [
    { name: 'end of input at the first question', table: encode(WORKED_TABLE), input: [END_OF_INPUT, END_OF_INPUT], unit: 5, line: 38 },
    { name: 'empty table', table: new Uint8Array(0), input: [encode('\n')], unit: 7, line: 28 },
    { name: 'no table file', table: null, input: [encode('\n')], unit: 7, line: 28 },
  ];
  for (const c of cases) {
    const result = await runProgram(module, { table: c.table, input: c.input });
    assert.equal(result.waiting, false, c.name);
    assert.equal(result.status, 12, c.name);
    const err = stream(result, 2);
    assert.match(err, new RegExp(`^.*end-of-file.*\\(unit= ${c.unit}\\)\\.\\n Error occurs at or near line ${c.line} of _MAIN__   \\nProgram Completed\\nPress Enter to Continue\\.\\n$`, 'i'), c.name);
  }
});

// The program's processor-exception guard cannot catch a trap: the host
// does, and both hosts (the page's and the node launcher) must report it
// the same way, through the program's own report and status 240.
test('a trap in the page\'s host and under the node launcher: the same report, status 240', async () => {
  const faults = await WebAssembly.compile(readFileSync(FAULT_PROGRAM));
  const cases = [
    ['access', ACCESS_VIOLATION, /EXCEPTION_ACCESS_VIOLATION\.\n Error occurs at or near line 46 of _MAIN__   \n/],
    ['illegal', ILLEGAL_INSTRUCTION, /EXCEPTION_ILLIGAL_INSTRUCTION\.\n Error occurs at or near line 46 of _MAIN__   \n/],
    ['stack', STACK_OVERFLOW, /EXCEPTION_STACK_OVERFLOW\.\nerror summary/],
  ];
  for (const [fault, kind, report] of cases) {
    const page = await runProgram(faults, { table: null, input: [], args: ['fault_program', fault] });
    assert.equal(page.status, 240, fault);
    assert.equal(page.trap, kind, fault);
    assert.match(stream(page, 2), report, fault);
    const node = spawnSync(process.execPath, [join(ROOT, 'web', 'tools', 'bocal-node.mjs'), FAULT_PROGRAM, fault], { input: '' });
    assert.equal(node.status, 240, fault);
    assert.equal(node.stderr.toString(), stream(page, 2), `${fault}: the same report from both hosts`);
    assert.equal(node.stdout.toString(), stream(page, 1), fault);
  }
});

test('trap kinds: the engine\'s stack overflow, an unreachable instruction, any other trap; not a host error', () => {
  let overflow;
  const recurse = () => recurse() + 1;
  try { recurse(); } catch (e) { overflow = e; }
  const unreachable = new WebAssembly.RuntimeError('unreachable');
  const outOfBounds = new WebAssembly.RuntimeError('memory access out of bounds');
  assert.equal(trapKind(overflow), STACK_OVERFLOW);
  assert.equal(trapKind(unreachable), ILLEGAL_INSTRUCTION);
  assert.equal(trapKind(outOfBounds), ACCESS_VIOLATION);
  assert.equal(trapKind(new TypeError('x')), null);
  assert.equal(trapKind(new RangeError('Invalid array length')), null);
});

// A typed line longer than the program keeps in memory: its rest goes to a
// file in the working directory, removed as soon as it is open, and comes
// back for the report. The page's directory in memory must give the same
// report as a real directory under the node launcher.
test('a long faulty line typed at the console: the same report from the page\'s host and from a real directory', async () => {
  const line = `${' '.repeat(1536 * 1024)}12.5mm`;
  const page = await runProgram(module, { table: encode(WORKED_TABLE), input: [encode(`${line}\n`), encode('\n')] });
  assert.equal(page.status, 4);
  const dir = mkdtempSync(join(tmpdir(), 'bocal-web-long-'));
  try {
    writeFileSync(join(dir, 'quenvartis.dat'), WORKED_TABLE);
    const node = spawnSync(process.execPath, [join(ROOT, 'web', 'tools', 'bocal-node.mjs'), WASM], { cwd: dir, input: `${line}\n`, maxBuffer: 1 << 24 });
    assert.equal(node.status, 4);
    assert.equal(stream(page, 2), node.stderr.toString());
    assert.deepEqual(readdirSync(dir), ['quenvartis.dat'], 'nothing left beside the table');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  assert.ok(stream(page, 2).includes(`(the relative position causing an error in a record = ${line.length - 2} )\n${line}\n${' '.repeat(line.length - 2)}?\n`));
});
