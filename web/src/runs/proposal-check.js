// The loop's own check of the model: when a run's bocal is the one an
// earlier run proposed (each dimension within 0.01 mm of that proposal,
// the step a maker builds to), the deviations that earlier run predicted
// for it stand beside the ones measured. Their differences, note by note,
// and their RMS say how far the table's account of the instrument holds.
//
// runs: the run records in the order they were made. Returns one entry a
// checked run, in order:
//   { id, index, earlierId, earlierIndex, predicted: [6], measured: [6],
//     difference: [6] (measured - predicted, cents), rms (cents) }
// When several earlier runs proposed the same bocal, the latest of them is
// taken. Runs whose proposal or prediction the report did not give (null
// or not finite) propose nothing to check.

import { DIMENSIONS as KEYS } from '../quantities.js';

export const MATCH_MM = 0.01;
// The dimensions are kept as the 32-bit values the program read, so 4.3
// typed is 4.30000019: a hair more than the step is allowed.
const SLACK = 1e-6;

const finiteAll = (xs) => xs.every((x) => typeof x === 'number' && Number.isFinite(x));

// The earlier runs' proposals are kept in cells of twice the step on each
// dimension, so that a proposal within the step of a run's bocal lies in
// the same cell or the next one on each side: each run looks in 27 cells
// instead of at every earlier run, which with hundreds of runs kept is the
// difference between a few milliseconds and most of a second.
const CELL = 2 * MATCH_MM;
const cellOf = (xs) => xs.map((x) => Math.floor(x / CELL));
// A cell's key as one number; two cells may share one (far apart, or
// beyond a bocal's size), which the exact comparison then tells apart.
const keyOf = (a, b, c) => (a * 65537 + b) * 65537 + c;

export function proposalChecks(runs) {
  const checks = [];
  const cells = new Map();
  const matches = (dims, e) => KEYS.every((k, j) => Math.abs(dims[j] - runs[e].proposed[k]) <= MATCH_MM + SLACK);
  for (let i = 0; i < runs.length; i++) {
    const run = runs[i];
    const dims = KEYS.map((k) => run.dimensions?.[k]);
    if (i > 0 && finiteAll(dims) && finiteAll(run.deviations ?? [])) {
      const [a, b, c] = cellOf(dims);
      let e = -1;
      for (let da = -1; da <= 1; da++) {
        for (let db = -1; db <= 1; db++) {
          for (let dc = -1; dc <= 1; dc++) {
            const list = cells.get(keyOf(a + da, b + db, c + dc));
            if (!list) continue;
            for (let k = list.length - 1; k >= 0 && list[k] > e; k--) {
              if (matches(dims, list[k])) {
                e = list[k];
                break;
              }
            }
          }
        }
      }
      if (e >= 0) {
        const earlier = runs[e];
        const predicted = earlier.predicted;
        const difference = run.deviations.map((m, j) => m - predicted[j]);
        checks.push({
          id: run.id ?? null,
          index: i,
          earlierId: earlier.id ?? null,
          earlierIndex: e,
          predicted: predicted.slice(),
          measured: run.deviations.slice(),
          difference,
          rms: Math.sqrt(difference.reduce((s, d) => s + d * d, 0) / 6),
        });
      }
    }
    // This run's proposal, for the runs after it.
    const proposed = KEYS.map((k) => run.proposed?.[k]);
    const predicted = run.predicted ?? [];
    if (finiteAll(proposed) && predicted.length === 6 && finiteAll(predicted)) {
      const key = keyOf(...cellOf(proposed));
      if (!cells.has(key)) cells.set(key, []);
      cells.get(key).push(i);
    }
  }
  return checks;
}
