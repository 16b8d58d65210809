// Runs of bocals made up from the example table: the dimensions of eight
// bocals a maker might try, and the deviations the table says each would
// give, for the tests of the learned table in node and in the page.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { gaussian, seededRandom } from './tones.mjs';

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

// The standard deviation of each fitted sensitivity per cent of noise on
// the deviations: the square roots of the diagonal of inv(X'X) for the
// dimension columns. Worked here with the dimensions taken about their
// means (which leaves the slopes' rows of inv(X'X) unchanged) and a 3 by 3
// inverse by cofactors, not as the module fits.
export function slopeSpread(bocals) {
  const n = bocals.length;
  const mean = [0, 1, 2].map((k) => bocals.reduce((s, b) => s + b[k], 0) / n);
  const S = [0, 1, 2].map((p) => [0, 1, 2].map((q) => bocals.reduce((s, b) => s + (b[p] - mean[p]) * (b[q] - mean[q]), 0)));
  const cof = (i, j) => {
    const r = [0, 1, 2].filter((k) => k !== i);
    const c = [0, 1, 2].filter((k) => k !== j);
    return S[r[0]][c[0]] * S[r[1]][c[1]] - S[r[0]][c[1]] * S[r[1]][c[0]];
  };
  const det = S[0][0] * cof(0, 0) - S[0][1] * cof(0, 1) + S[0][2] * cof(0, 2);
  return [0, 1, 2].map((k) => Math.sqrt(cof(k, k) / det));
}

// n runs of bocals spread about 2.8, 8.6 and 120 mm on an instrument whose
// true table is `table`, each deviation with a scatter of sigma cents; the
// same runs for the same seed.
export function runsFrom(table, n, seed, sigma = 0.3) {
  const random = seededRandom(seed);
  return Array.from({ length: n }, (_, i) => {
    const x = [2.8 + 0.2 * (random() - 0.5), 8.6 + 0.5 * (random() - 0.5), 120 + 4 * (random() - 0.5)];
    return {
      id: `run-${i + 1}`,
      dimensions: { d0: x[0], dL: x[1], l: x[2] },
      deviations: CONSTANTS.map((c, j) => c + table[0][j] * (x[0] - 2.8) + table[1][j] * (x[1] - 8.6) + table[2][j] * (x[2] - 120) + sigma * gaussian(random)),
    };
  });
}
