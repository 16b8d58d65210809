// The first screen known before the program runs: kept and found by the
// program's digest and the table, packed and unpacked exactly, compared
// write by write.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { runProgram } from '../../src/host/run-program.js';
import { FIRST_SCREEN_KEY, keepFirstScreen, knownFirstScreen, packOutput, sameOutput, unpackOutput } from '../../src/console/first-screen.js';
import { WASM, WORKED_TABLE } from '../paths.mjs';

const module = await WebAssembly.compile(readFileSync(WASM));
const memoryStorage = () => {
  const kept = new Map();
  return () => ({ getItem: (k) => kept.get(k) ?? null, setItem: (k, v) => kept.set(k, String(v)) });
};

test('kept by program and table, found only for both; packed and unpacked byte for byte', async () => {
  const { output } = await runProgram(module, { table: new TextEncoder().encode(WORKED_TABLE), input: [] });
  assert.ok(sameOutput(unpackOutput(packOutput(output)), output));
  const built = { program: 'p1', table: WORKED_TABLE, output: packOutput(output) };
  const storage = memoryStorage();
  assert.ok(sameOutput(knownFirstScreen({ program: 'p1', table: WORKED_TABLE, built, storage }), output), 'the build\'s');
  assert.equal(knownFirstScreen({ program: 'p2', table: WORKED_TABLE, built, storage }), null, 'another program');
  assert.equal(knownFirstScreen({ program: 'p1', table: 'other', built, storage }), null, 'another table');
  const other = [{ fd: 2, bytes: new Uint8Array([1, 2, 255]) }];
  keepFirstScreen({ program: 'p1', table: 'other', output: other, storage });
  assert.ok(sameOutput(knownFirstScreen({ program: 'p1', table: 'other', built, storage }), other), 'the last visit\'s');
  assert.ok(sameOutput(knownFirstScreen({ program: 'p1', table: WORKED_TABLE, built, storage }), output), 'the build\'s still');
  storage().setItem(FIRST_SCREEN_KEY, '{not json');
  assert.equal(knownFirstScreen({ program: 'p1', table: 'other', built: null, storage }), null, 'a kept screen that does not read');
  const refused = () => { throw new Error('SecurityError'); };
  assert.doesNotThrow(() => keepFirstScreen({ program: 'p1', table: 'x', output: other, storage: refused }));
  assert.ok(sameOutput(knownFirstScreen({ program: 'p1', table: WORKED_TABLE, built, storage: refused }), output));
});

test('outputs compared write by write: stream, length and bytes', () => {
  const a = [{ fd: 1, bytes: new Uint8Array([65, 66]) }, { fd: 2, bytes: new Uint8Array([67]) }];
  const cases = [
    [[{ fd: 1, bytes: new Uint8Array([65, 66]) }, { fd: 2, bytes: new Uint8Array([67]) }], true],
    [[{ fd: 1, bytes: new Uint8Array([65, 66]) }, { fd: 1, bytes: new Uint8Array([67]) }], false],
    [[{ fd: 1, bytes: new Uint8Array([65, 66, 67]) }], false],
    [[{ fd: 1, bytes: new Uint8Array([65, 67]) }, { fd: 2, bytes: new Uint8Array([67]) }], false],
    [[], false],
  ];
  for (const [b, same] of cases) assert.equal(sameOutput(a, b), same, JSON.stringify(b));
});
