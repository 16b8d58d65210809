// The numbers for the chart and the result, from the proposal the program
// computed and printed (the host reads it from the program's memory, each
// value with the text of its field as the report prints it). The printed
// texts are kept as they are: the chart labels show them unchanged, and a
// value is the number its text shows, as a maker reads it off the report.
import { DIMENSION_NAMES } from '../quantities.js';

function field(text) {
  const value = Number(text);
  return { text, value: Number.isFinite(value) && text !== '' ? value : null };
}

// From the run's proposal ({ dimensions: [{ key, text }], predicted: [{ text }] },
// or null while the run has not reached its normal stop):
// { predicted: six {text, value}, dimensions: [{name, text, value}] }, or null.
export function reportValues(proposal) {
  if (!proposal) return null;
  return {
    predicted: proposal.predicted.map((p) => field(p.text)),
    dimensions: proposal.dimensions.map((d) => ({ name: DIMENSION_NAMES[d.key], ...field(d.text) })),
  };
}
