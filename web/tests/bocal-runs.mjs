// Runs of bocals made up from the example table: the dimensions of eight
// bocals a maker might try, and the deviations the table says each would
// give, for the tests of the learned table in node and in the page.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const EXAMPLE = fileURLToPath(new URL('../../examples/quenvartis.dat', import.meta.url));

// The example table, as the program reads it: three lines of six numbers.
export const TABLE = readFileSync(EXAMPLE, 'utf8').trim().split(/\r?\n/).map((l) => l.trim().split(/\s+/).map(Number));

// Eight bocals of realistic size, each dimension varied by a few tenths of
// a millimetre (a few millimetres for the length), not along one line.
export const BOCALS = [
  [2.70, 8.4, 118.0],
  [2.85, 8.6, 121.0],
  [2.75, 8.9, 119.5],
  [2.95, 8.5, 123.0],
  [2.80, 8.8, 117.0],
  [2.90, 8.3, 120.0],
  [2.78, 8.65, 122.0],
  [2.88, 8.75, 118.5],
];
// What each note would be off with no bocal at all: chosen so that the
// deviations come out within some tens of cents.
export const CONSTANTS = [390, 337, 303, 465, 409, 325];

// The dimensions and deviations of runs of the bocals, the deviations as
// the example table makes them, plus what deviate() gives each.
export function simulatedRuns(bocals, deviate = () => 0) {
  return bocals.map(([d0, dL, l]) => ({
    dimensions: { d0, dL, l },
    deviations: CONSTANTS.map((c, j) => c + TABLE[0][j] * d0 + TABLE[1][j] * dL + TABLE[2][j] * l + deviate()),
  }));
}

