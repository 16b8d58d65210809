// The cents axis the page's charts share: a range about zero, rounded out
// to ticks of 1, 2 or 5 times a power of ten, about five of them, and the
// grid lines with their labels.
import { numberText } from '../language/numbers.js';

// A step of 1, 2 or 5 times a power of ten giving about five ticks.
function tickStep(span) {
  const raw = span / 5;
  const power = 10 ** Math.floor(Math.log10(raw));
  return [1, 2, 5, 10].map((m) => m * power).find((s) => s >= raw);
}

// The axis for the finite values among `values`, from at least -1 to +1:
// { top, bottom, step }.
export function centsAxis(values) {
  const finite = values.filter((v) => v !== null && Number.isFinite(v));
  const top = Math.max(1, ...finite);
  const bottom = Math.min(-1, ...finite);
  const step = tickStep(top - bottom);
  return { top: Math.ceil(top / step) * step, bottom: Math.floor(bottom / step) * step, step };
}

// The SVG markup of the grid lines from `left` to `right` and their labels
// at each tick of the axis, `y` placing a value; the zero line stands out.
// language: the page's, that of the labels' decimal separator.
export function gridMarkup({ top, bottom, step }, y, left, right, language = 'en') {
  const parts = [];
  for (let v = bottom; v <= top + step / 2; v += step) {
    const at = y(v).toFixed(1);
    const label = Number(v.toFixed(6));
    parts.push(`<line class="grid${label === 0 ? ' zero' : ''}" x1="${left}" x2="${right}" y1="${at}" y2="${at}"/>`);
    parts.push(`<text class="tick" x="${left - 6}" y="${at}" text-anchor="end" dominant-baseline="middle">${numberText(label, language, undefined, { typographic: false })}</text>`);
  }
  return parts.join('');
}
