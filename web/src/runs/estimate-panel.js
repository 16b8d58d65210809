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
import { DIMENSIONS, NOTES } from '../quantities.js';
import { wordsOf } from '../language/words.js';
import { figure, RUNS_WORDS } from './words.js';

const rowsIn = (say) => DIMENSIONS.map((key) => [key, say(`dimension.${key}`)]);

// Decimals enough to show the standard error to two significant digits
// (at least none, at most four), the value to the same place.
export function decimalsFor(se) {
  if (!(se > 0) || !Number.isFinite(se)) return 2;
  return Math.min(4, Math.max(0, 1 - Math.floor(Math.log10(se))));
}

// The figures with the minus sign of text, and the decimal comma in French.
const minus = (text) => text.replace(/^-/, '\u2212');
const fixedIn = (language) => (x, d) => (Number.isFinite(x) ? figure(Object.is(x, -0) ? 0 : x, language, d, true) : minus(String(x)));
const signedIn = (fixed) => (x, d) => {
  const shown = Number(x.toFixed(d));
  if (shown === 0) return fixed(0, d);
  return shown > 0 ? `+${fixed(x, d)}` : fixed(x, d);
};
export const withError = (value, se, language = 'en') => {
  const d = decimalsFor(se);
  const fixed = fixedIn(language);
  return wordsOf(RUNS_WORDS, language)('withError', { value: fixed(value, d), se: fixed(se, d) });
};

const dimensionText = (say, fixed, proposal, key, name) => {
  const sd = proposal.spread[key];
  const d = Math.max(decimalsFor(sd), 2);
  return { name, text: say('dimensionMm', { value: fixed(proposal.proposed[key], d), sd: fixed(sd, d) }) };
};

// language: the page's, that of the texts.
export function estimatePanel(result, language = 'en') {
  const say = wordsOf(RUNS_WORDS, language);
  const fixed = fixedIn(language);
  const signed = signedIn(fixed);
  const ROWS = rowsIn(say);
  if (!result.usable) {
    return { rows: [], scatter: null, messages: [result.reason], adopt: { offered: false, text: say('noTableToAdopt', { reason: result.reason }) }, proposals: [], outliers: [] };
  }
  const rows = ROWS.map(([, name], k) => ({
    name,
    cells: result.entries[k].map((e, j) => {
      const d = decimalsFor(e.se);
      return {
        note: NOTES[j],
        text: withError(e.value, e.se, language),
        se: e.se,
        inUse: fixed(e.inUse, Math.max(d, 2)),
        difference: signed(e.difference, d),
      };
    }),
  }));
  const s = result.scatter;
  const d = decimalsFor(s.value / 5);
  let scatter = say('scatter', { value: fixed(s.value, d), low: fixed(s.low, d), high: fixed(s.high, d) });
  if (s.leastSquares !== null) scatter += say('scatterResiduals', { value: fixed(s.leastSquares, d), dof: s.residualDof });
  else scatter += say('scatterNoDof', { runs: result.runs });
  if (s.stated !== null) scatter += say('scatterStated', { value: fixed(typeof s.stated === 'number' ? s.stated : s.stated.value, d) });
  scatter += '.';
  const sentence = (t) => `${t[0].toUpperCase()}${t.slice(1)}.`;
  const messages = [...result.determined, ...result.undetermined].map(sentence);
  const adopt = {
    offered: result.offered,
    text: say(result.offered ? 'adoptOffer' : 'notOffered', { reason: result.offerReason }),
  };
  const proposals = [[say('withTableInUse'), result.proposals.inUse], [say('withLearnedTable'), result.proposals.learned]].map(([label, p]) => {
    const dimensions = ROWS.map(([key, name]) => dimensionText(say, fixed, p, key, name));
    return { label, dimensions, text: say('proposalLine', { label, dimensions: dimensions.map((x) => say('proposalDimension', x)).join(', ') }) };
  });
  const outliers = result.outliers.map((o) => ({ id: o.id, text: sentence(o.text) }));
  return { rows, scatter, messages, adopt, proposals, outliers };
}


// Which runs the table is learned from, in words (learningRuns's answer):
// those used, those left out, and those of other instruments, with where to
// choose another instrument when none is chosen.
export function learnedFromText({ instrument, used, left, others }, chosen, language = 'en') {
  const say = wordsOf(RUNS_WORDS, language);
  const from = [say('learnedFrom', { n: used.length, instrument })];
  if (left.length) from.push(say('learnedLeft', { n: left.length }));
  if (others) from.push(say('learnedOthers', { n: others, chosen }));
  return say('learnedFromEnd', { parts: from.join(say('partsJoin')) });
}
