// The chart of each note's measured deviation over the kept runs, oldest on
// the left, so that the maker sees the loop close in on zero. Six lines,
// told apart by their marks as well as their colours, and a legend; the
// same numbers stand in the table of runs beside it.
import { NOTES } from '../quantities.js';
import { centsAxis, gridMarkup } from './chart-axis.js';
import { CHART_WORDS } from './words.js';
import { wordsOf } from '../language/words.js';

const WIDTH = 560;
const HEIGHT = 280;
const MARGIN = { top: 40, right: 16, bottom: 36, left: 48 };
const COLOURS = ['#1f5f8f', '#a04a12', '#2c7a3c', '#7a3c8f', '#8f1f3c', '#4a4a4a'];
// A mark for each note, drawn about (0, 0) within four units.
const MARKS = [
  'M-4,-4h8v8h-8z', // square
  'M0,-4.5L4.5,4L-4.5,4z', // triangle
  'M0,-4.5L4.5,0L0,4.5L-4.5,0z', // diamond
  'M-4,-1.2h8v2.4h-8zM-1.2,-4h2.4v8h-2.4z', // cross
  'M-4,-4L4,4M4,-4L-4,4', // x (stroked)
  'M-4,0a4,4 0 1,0 8,0a4,4 0 1,0 -8,0', // circle
];

// runs: the kept runs, in order. numbers: the number the list gives each
// (1, 2, ... when not given). predicted: for each run, the six deviations
// an earlier run's proposal predicted for this bocal, or null; drawn as the
// same marks, hollow, beside the measured ones. Markup of an SVG image; an
// empty text when there is nothing to draw. language: the page's, that of
// the chart's words.
export function trendSvg(runs, { numbers = runs.map((_, i) => i + 1), predicted = null, language = 'en' } = {}) {
  if (runs.length === 0) return '';
  const say = wordsOf(CHART_WORDS, language);
  const forecast = predicted ?? runs.map(() => null);
  const axis = centsAxis([...runs.flatMap((r) => r.deviations), ...forecast.flatMap((p) => (p ?? []).filter(Number.isFinite))]);
  const { top, bottom } = axis;
  const plotWidth = WIDTH - MARGIN.left - MARGIN.right;
  const plotHeight = HEIGHT - MARGIN.top - MARGIN.bottom;
  const x = (i) => MARGIN.left + (runs.length === 1 ? plotWidth / 2 : (i / (runs.length - 1)) * plotWidth);
  const y = (v) => MARGIN.top + ((top - v) / (top - bottom)) * plotHeight;
  const parts = [`<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${WIDTH} ${HEIGHT}" role="img" aria-label="${say('trendLabel', { n: runs.length, predicted: Boolean(predicted) }).replace(/"/g, '&quot;')}" class="chart trend">`];
  parts.push(gridMarkup(axis, y, MARGIN.left, WIDTH - MARGIN.right, language));
  parts.push(`<text class="axis" x="12" y="${MARGIN.top - 24}">${say('cents')}</text>`);
  const every = Math.max(1, Math.ceil(runs.length / 12));
  runs.forEach((_, i) => {
    if (i % every === 0 || i === runs.length - 1) {
      parts.push(`<text class="tick" x="${x(i).toFixed(1)}" y="${HEIGHT - MARGIN.bottom + 16}" text-anchor="middle">${numbers[i]}</text>`);
    }
  });
  parts.push(`<text class="axis" x="${WIDTH - MARGIN.right}" y="${HEIGHT - 4}" text-anchor="end">${say('run')}</text>`);
  NOTES.forEach((note, j) => {
    const points = runs.map((r, i) => [x(i), r.deviations[j]]).filter(([, v]) => Number.isFinite(v));
    const colour = COLOURS[j];
    if (points.length > 1) {
      const d = points.map(([px, v], k) => `${k ? 'L' : 'M'}${px.toFixed(1)},${y(v).toFixed(1)}`).join('');
      parts.push(`<path class="series" d="${d}" stroke="${colour}" fill="none" data-note="${note}"/>`);
    }
    for (const [px, v] of points) {
      parts.push(`<path class="mark" d="${MARKS[j]}" transform="translate(${px.toFixed(1)},${y(v).toFixed(1)})" fill="${colour}" stroke="${colour}" data-note="${note}" data-value="${v}"/>`);
    }
    forecast.forEach((p, i) => {
      if (!p || !Number.isFinite(p[j])) return;
      parts.push(`<path class="predicted-mark" d="${MARKS[j]}" transform="translate(${(x(i) + 6).toFixed(1)},${y(p[j]).toFixed(1)})" fill="none" stroke="${colour}" data-note="${note}" data-value="${p[j]}"/>`);
    });
    const lx = MARGIN.left + (plotWidth / 6) * j + 8;
    parts.push(`<path d="${MARKS[j]}" transform="translate(${lx},14)" fill="${colour}" stroke="${colour}"/><text class="legend" x="${lx + 8}" y="18">${note}</text>`);
  });
  parts.push('</svg>');
  return parts.join('');
}
