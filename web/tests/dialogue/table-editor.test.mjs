// The table editor's model: the table kept or the example, what is said of
// a table (the program's own reading of it, the decimal comma, a change
// made during a run), and only the latest of checks that answer out of
// order shown.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { checkTable } from '../../src/dialogue/table-check.js';
import { keepTable, storedTable, TABLE_KEY } from '../../src/dialogue/kept-table.js';
import { TableChecks, tableMessage } from '../../src/dialogue/table-editor.js';
import { DECIMAL_COMMA_WARNING } from '../../src/dialogue/answers.js';
import { WASM, WORKED_TABLE } from '../paths.mjs';

const module = await WebAssembly.compile(readFileSync(WASM));
const check = (text) => checkTable(module, new TextEncoder().encode(text));
const LATER = ' This run keeps the table it started with; the change takes effect at the next run.';

function memoryStorage(refused = false) {
  const items = new Map();
  return () => {
    if (refused) throw new Error('storage refused');
    return { getItem: (k) => items.get(k) ?? null, setItem: (k, v) => items.set(k, String(v)) };
  };
}

test('table editor: the table kept between visits, else the example, also where storage is refused', () => {
  const storage = memoryStorage();
  assert.equal(storedTable(storage, 'example'), 'example');
  keepTable(storage, '1 2 3');
  assert.equal(storedTable(storage, 'example'), '1 2 3');
  assert.equal(storage().getItem(TABLE_KEY), '1 2 3');
  const refused = memoryStorage(true);
  keepTable(refused, 'lost');
  assert.equal(storedTable(refused, 'example'), 'example');
});

test('table editor: the program\'s reading of a table, the decimal comma warned of, a change during a run taking effect at the next', async () => {
  const good = WORKED_TABLE;
  const rows = good.trim().split('\n');
  const short = rows.slice(0, 2).join('\n');
  const comma = good.replace(/(\d)\.(\d)/, '$1,$2');
  const cases = [
    [good, { edited: false, running: true }, 'The table reads as three rows of six numbers.', 'right'],
    [good, { edited: true, running: true }, `The table reads as three rows of six numbers.${LATER}`, 'right'],
    [good, { edited: true, running: false }, 'The table reads as three rows of six numbers.', 'right'],
    [short, { edited: false, running: false }, /^The table's row 3 \(length\) cannot be read: the file ends before that row has its six numbers/, 'wrong'],
    // Read as it may be (a comma splits a number in two), the warning and
    // the next run's note come after whatever the program made of it.
    [comma, { edited: true, running: true }, null, null],
  ];
  // A table read whole in spite of its comma is not said in a passing check's style.
  assert.equal((await check(comma)).ok, true, 'the comma splits one number: 19 values, 18 read');
  assert.equal(tableMessage(await check(comma), comma, { edited: true, running: false }).state, 'warning');
  for (const [text, context, expected, state] of cases) {
    const said = tableMessage(await check(text), text, context);
    if (state) assert.equal(said.state, state, JSON.stringify(context));
    if (typeof expected === 'string') assert.equal(said.text, expected);
    else if (expected) assert.match(said.text, expected);
    else assert.ok(said.text.endsWith(` ${DECIMAL_COMMA_WARNING}${LATER}`), said.text);
  }
});

test('table editor: of checks answering out of order, only the latest edit\'s is shown, with the run\'s state when it answers', async () => {
  const pending = [];
  const checks = new TableChecks((text) => new Promise((resolve) => pending.push({ text, resolve })));
  let running = true;
  const first = checks.run('1', { edited: true, running: () => running });
  const second = checks.run('2', { edited: true, running: () => running });
  pending[1].resolve({ ok: false, text: 'second.' });
  running = false;
  pending[0].resolve({ ok: true });
  assert.equal(await first, null, 'the older check says nothing');
  assert.deepEqual(await second, { text: 'second.', state: 'wrong' }, 'the run was over when the answer came');
  const third = checks.run('3', { edited: false, running: () => true });
  pending[2].resolve({ ok: true });
  assert.deepEqual(await third, { text: 'The table reads as three rows of six numbers.', state: 'right' });
});
