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

export const MATCH_MM = 0.01;
// The dimensions are kept as the 32-bit values the program read, so 4.3
// typed is 4.30000019: a hair more than the step is allowed.
const SLACK = 1e-6;
const KEYS = ['d0', 'dL', 'l'];

const finiteAll = (xs) => xs.every((x) => typeof x === 'number' && Number.isFinite(x));

export function proposalChecks(runs) {
  const checks = [];
  for (let i = 1; i < runs.length; i++) {
    const run = runs[i];
    const dims = KEYS.map((k) => run.dimensions?.[k]);
    if (!finiteAll(dims) || !finiteAll(run.deviations ?? [])) continue;
    for (let e = i - 1; e >= 0; e--) {
      const earlier = runs[e];
      const proposed = KEYS.map((k) => earlier.proposed?.[k]);
      const predicted = earlier.predicted ?? [];
      if (!finiteAll(proposed) || predicted.length !== 6 || !finiteAll(predicted)) continue;
      if (!proposed.every((p, k) => Math.abs(dims[k] - p) <= MATCH_MM + SLACK)) continue;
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
      break;
    }
  }
  return checks;
}
