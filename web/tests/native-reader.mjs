// The values the native build of the program reads, for the same keyboard
// pieces as the page gives its own run: tests/tools/read_values runs every
// case in one process, the whole program in memory with a console keyboard
// given read by read. BOCAL_READ_VALUES points at another build of the tool;
// scripts/test-web builds the default one.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { VALUE_LAYOUT } from '../src/host/run-program.js';
import { ROOT } from './paths.mjs';

export const READ_VALUES = resolve(process.env.BOCAL_READ_VALUES ?? join(ROOT, 'build', 'ci', 'tests', 'read_values'));

const hex = (text) => Buffer.from(text, 'utf8').toString('hex');

// cases: [{ table: the table file's text, pieces: [a piece's text, or null
// for the end of input] }].
// Returns, in the same order, [{ status, values, valueBits }]: the exit
// status, and the values in the shape of runProgram's (sdd0, sddL, sdl, dev:
// six each; d0, dL, l), as numbers and as their 32-bit patterns.
export function nativeValues(cases) {
  if (!existsSync(READ_VALUES)) {
    throw new Error(`no ${READ_VALUES}: build it with scripts/test-web, or set BOCAL_READ_VALUES`);
  }
  // An end of input is a read that returns no byte: an empty piece.
  const input = cases.map(({ table, pieces }) =>
    [`t${hex(table)}`, ...pieces.map((piece) => `p${piece === null ? '' : hex(piece)}`)].join(' '),
  ).join('\n');
  const run = spawnSync(READ_VALUES, [], { input: `${input}\n`, maxBuffer: 1 << 30, encoding: 'utf8' });
  if (run.error) throw run.error;
  if (run.status !== 0) throw new Error(`${READ_VALUES} ended with ${run.status}: ${run.stderr}`);
  const lines = run.stdout.split('\n').filter((line) => line !== '');
  if (lines.length !== cases.length) {
    throw new Error(`${READ_VALUES} gave ${lines.length} results for ${cases.length} cases`);
  }
  const word = new DataView(new ArrayBuffer(4));
  return lines.map((line) => {
    const [status, ...patterns] = line.split(' ');
    const values = {};
    const valueBits = {};
    let at = 0;
    for (const [name, count] of VALUE_LAYOUT) {
      const bits = patterns.slice(at, at + count).map((p) => Number.parseInt(p, 16));
      const numbers = bits.map((b) => {
        word.setUint32(0, b);
        return word.getFloat32(0);
      });
      values[name] = count === 1 ? numbers[0] : numbers;
      valueBits[name] = count === 1 ? bits[0] : bits;
      at += count;
    }
    if (at !== patterns.length) throw new Error(`${READ_VALUES} gave ${patterns.length} values, not ${at}: ${line}`);
    return { status: Number(status), values, valueBits };
  });
}
