// What the learned-table panel shows, from learnTable's result: no page
// elements here, only the texts and the choices, so that they can be read
// and tried without a browser.
//
// estimatePanel(result) returns
//   { rows: [{ name, cells: [{ note, text, inUse, difference, se }] }]  (three rows of six),
//     scatter: the line on the measuring scatter,
//     messages: the determined and undetermined directions, in words,
//     adopt: { offered, text },
//     proposals: [{ label, text, dimensions: [{ name, text }] }]  (in use, then learned),
//     outliers: [{ id, text }] }
// or, when nothing was learned, { rows: [], messages: [why], adopt: { offered: false, text }, ... }.
import { DIMENSION_NAMES, DIMENSIONS, NOTES } from '../quantities.js';

const ROWS = DIMENSIONS.map((key) => [key, DIMENSION_NAMES[key]]);

// Decimals enough to show the standard error to two significant digits
// (at least none, at most four), the value to the same place.
export function decimalsFor(se) {
  if (!(se > 0) || !Number.isFinite(se)) return 2;
  return Math.min(4, Math.max(0, 1 - Math.floor(Math.log10(se))));
}

const minus = (text) => text.replace(/^-/, '\u2212');
const fixed = (x, d) => minus((Object.is(x, -0) ? 0 : x).toFixed(d));
const signed = (x, d) => {
  const shown = Number(x.toFixed(d));
  if (shown === 0) return fixed(0, d);
  return shown > 0 ? `+${fixed(x, d)}` : fixed(x, d);
};
export const withError = (value, se) => {
  const d = decimalsFor(se);
  return `${fixed(value, d)} \u00b1 ${fixed(se, d)}`;
};

const dimensionText = (proposal, key, name) => {
  const sd = proposal.spread[key];
  const d = Math.max(decimalsFor(sd), 2);
  return { name, text: `${fixed(proposal.proposed[key], d)} \u00b1 ${fixed(sd, d)} mm` };
};

export function estimatePanel(result) {
  if (!result.usable) {
    return { rows: [], scatter: null, messages: [result.reason], adopt: { offered: false, text: `No table to adopt: ${result.reason}.` }, proposals: [], outliers: [] };
  }
  const rows = ROWS.map(([, name], k) => ({
    name,
    cells: result.entries[k].map((e, j) => {
      const d = decimalsFor(e.se);
      return {
        note: NOTES[j],
        text: withError(e.value, e.se),
        se: e.se,
        inUse: fixed(e.inUse, Math.max(d, 2)),
        difference: signed(e.difference, d),
      };
    }),
  }));
  const s = result.scatter;
  const d = decimalsFor(s.value / 5);
  let scatter = `Measuring scatter: ${fixed(s.value, d)} cent (68% between ${fixed(s.low, d)} and ${fixed(s.high, d)})`;
  if (s.leastSquares !== null) scatter += `; the plain fit's residuals give ${fixed(s.leastSquares, d)} cent on ${s.residualDof} degrees of freedom`;
  else scatter += `; ${result.runs} runs leave no residual degree of freedom for the plain fit`;
  if (s.stated !== null) scatter += `, with the tuner's spread of ${fixed(typeof s.stated === 'number' ? s.stated : s.stated.value, d)} cent taken into account`;
  scatter += '.';
  const sentence = (t) => `${t[0].toUpperCase()}${t.slice(1)}.`;
  const messages = [...result.determined, ...result.undetermined].map(sentence);
  const adopt = {
    offered: result.offered,
    text: result.offered ? `Adopt the learned table: ${result.offerReason}.` : `Not offered: ${result.offerReason}.`,
  };
  const proposals = [['With the table in use', result.proposals.inUse], ['With the learned table', result.proposals.learned]].map(([label, p]) => {
    const dimensions = ROWS.map(([key, name]) => dimensionText(p, key, name));
    return { label, dimensions, text: `${label}: ${dimensions.map((x) => `${x.name} ${x.text}`).join(', ')}` };
  });
  const outliers = result.outliers.map((o) => ({ id: o.id, text: sentence(o.text) }));
  return { rows, scatter, messages, adopt, proposals, outliers };
}


// Which runs the table is learned from, in words (learningRuns's answer):
// those used, those left out, and those of other instruments, with where to
// choose another instrument when none is chosen.
export function learnedFromText({ instrument, used, left, others }, chosen) {
  const whose = instrument ? `of the ${instrument}` : 'with no instrument named';
  const from = [`Learned from ${used.length} run${used.length === 1 ? '' : 's'} ${whose}`];
  if (left.length) from.push(`${left.length} left out (marked, left out by you, or holding a value that is not a number)`);
  if (others) from.push(`${others} of other instruments not used${chosen ? '' : ' (choose the instrument in "Instrument shown")'}`);
  return `${from.join('; ')}.`;
}
