// The values the program reads from answers typed in free form are the same
// bits when bocal.wasm runs under the page's host as when the native build
// runs on the memory platform, from the same keyboard pieces: the page can
// take them from the program (runProgram's values) instead of reading the
// typed text itself. Generated answers (seed printed; BOCAL_FREE_FORM_SEED
// replays one) and the fixed ones, with the worked example's table.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { runProgram, VALUE_LAYOUT } from '../../src/host/run-program.js';
import { END_OF_INPUT } from '../../src/host/wasi-host.js';
import { fixedCases, generatedCases } from '../free-form-cases.mjs';
import { nativeValues } from '../native-reader.mjs';
import { WASM } from '../paths.mjs';

const GENERATED = 600;
const seed = process.env.BOCAL_FREE_FORM_SEED !== undefined
  ? Number(process.env.BOCAL_FREE_FORM_SEED)
  : Math.floor(Math.random() * 2 ** 32);

const module = await WebAssembly.compile(readFileSync(WASM));
const encode = (s) => new TextEncoder().encode(s);
const hex = (bits) => bits.toString(16).padStart(8, '0');

// After the case's keys the keyboard is at its end. The native keyboard
// then answers every read with no byte; the page's host is given two ends
// of input, enough for a run that meets the end at a question and again at
// the closing prompt, so that a short answer ends the same way in both.
const ENDS_AFTER = [null, null];

async function pageRun(c) {
  const input = [...c.pieces, ...ENDS_AFTER].map((p) => (p === null ? END_OF_INPUT : encode(p)));
  return runProgram(module, { table: encode(c.table), input });
}

// The values that differ, as "name[i]: page bits / native bits".
function differences(page, native) {
  const found = [];
  for (const [name, count] of VALUE_LAYOUT) {
    const a = count === 1 ? [page[name]] : page[name];
    const b = count === 1 ? [native[name]] : native[name];
    for (let i = 0; i < count; i++) {
      if (a[i] !== b[i]) found.push(`${name}${count === 1 ? '' : `[${i}]`}: ${hex(a[i])} / ${hex(b[i])}`);
    }
  }
  return found;
}

test(`${GENERATED} generated answers and the fixed ones: the same status and the same 27 values, bit for bit, under the page's host and natively`, async (t) => {
  const cases = [...fixedCases(), ...generatedCases(seed, GENERATED)];
  const native = nativeValues(cases);
  const failures = [];
  const statuses = new Map();
  for (const [i, c] of cases.entries()) {
    const page = await pageRun(c);
    const problems = [];
    if (page.waiting) problems.push('the page\'s run waits for more input');
    if (page.valueBits === undefined) problems.push('bocal.wasm exports no bocal_values');
    if (page.status !== native[i].status) problems.push(`status ${page.status} / ${native[i].status}`);
    if (page.valueBits !== undefined) problems.push(...differences(page.valueBits, native[i].valueBits));
    if (problems.length > 0) {
      failures.push(`${c.name}: keys ${JSON.stringify(c.keys)}, pieces ${JSON.stringify(c.pieces)}\n    ${problems.join('\n    ')}`);
    }
    statuses.set(page.status, (statuses.get(page.status) ?? 0) + 1);
  }
  t.diagnostic(`seed ${seed} (BOCAL_FREE_FORM_SEED=${seed} replays it): ${cases.length} cases, exit statuses ${[...statuses].sort(([a], [b]) => a - b).map(([s, n]) => `${s}: ${n}`).join(', ')}`);
  assert.equal(failures.length, 0,
    `seed ${seed} (BOCAL_FREE_FORM_SEED=${seed} replays it): ${failures.length} of ${cases.length} cases differ (page / native):\n  ${failures.slice(0, 10).join('\n  ')}`);
  assert.ok((statuses.get(0) ?? 0) > cases.length / 2, `seed ${seed}: most answers are meant to reach the report`);
});

// The named answers, with the values the program reads from them, so that
// a fault shared by both builds is caught as well.
test('the fixed answers read as the program reads them', async () => {
  const expected = new Map([
    ['a trailing comma, the sixth value on the next line', [1, 2, 3, 4, 5, 6]],
    ['an exponent without a letter', [10, 2, 3, 4, 5, 6]],
    ['exponents without a letter and with D or Q', [10, 1.5, 1.5, 1.5, 1.5, 1.5]],
    ['null values between commas', [1, 0, 3, 0, 5, 6]],
    ['a leading comma, then a second line', [0, 2, 3, 4, 5, 6]],
    ['a comma at the end of a line and at the start of the next', [1, 0, 2, 3, 4, 5]],
    ['repeat counts with a value and without', [1.5, 1.5, 0, 0, 7, 8]],
    ['a repeat of nulls before a comma', [0, 0, 0, 4, 5, 6]],
    ['a slash after two values', [1, 2, 0, 0, 0, 0]],
    ['empty and blank lines between values', [1, 2, 3, 4, 5, 6]],
    ['Ctrl-D in the middle of a line', [1, 2, 3, 4, 5, 6]],
    ['Ctrl-D in the middle of a number', [1, 2, 345, 6, 7, 8]],
  ]);
  for (const c of fixedCases().filter((f) => expected.has(f.name))) {
    const page = await pageRun(c);
    assert.deepEqual(page.values.dev, expected.get(c.name), c.name);
  }
});
