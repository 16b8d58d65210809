// The chart of the six notes as plain SVG markup: for each note a bar of the
// measured deviation and a bar of the predicted one, in cents, about a zero
// line. Each predicted bar carries the text the report printed
// (data-printed), so what is drawn can be checked against the report.
import { NOTES } from '../quantities.js';
import { centsAxis, gridMarkup } from './chart-axis.js';
import { CHART_WORDS } from './words.js';
import { wordsOf } from '../language/words.js';
import { numberText } from '../language/numbers.js';

const WIDTH = 560;
const HEIGHT = 300;
const MARGIN = { top: 34, right: 16, bottom: 40, left: 48 };

function escape(text) {
  return String(text).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);
}

// measured: the six deviations the program read, or null; predicted: six
// {text, value} as printed (value null for "Inf",
// "-NaN" or a field of asterisks); language: the page's, that of the
// chart's words and of its labels' decimal separator (data-printed keeps
// the text as given).
// One SVG text built top to bottom (axes, grid, marks, legend): a little
// over a screen, read in order.
export function chartSvg(measured, predicted, { language = 'en' } = {}) {
  const say = wordsOf(CHART_WORDS, language);
  // A printed number shown with the page's decimal separator; any other
  // text (Inf, NaN, asterisks) as it is.
  const shown = (text) => (language === 'fr' && /^[+-]?\d*\.\d+([eE][+-]?\d+)?$/.test(text) ? text.replace('.', ',') : text);
  const axis = centsAxis([...(measured ?? []), ...predicted.map((p) => p.value)]);
  const { top, bottom } = axis;
  const plotHeight = HEIGHT - MARGIN.top - MARGIN.bottom;
  const plotWidth = WIDTH - MARGIN.left - MARGIN.right;
  const y = (v) => MARGIN.top + ((top - v) / (top - bottom)) * plotHeight;
  const band = plotWidth / NOTES.length;
  const barWidth = band * 0.32;
  const parts = [];
  parts.push(`<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${WIDTH} ${HEIGHT}" role="img" aria-label="${escape(say('chartLabel'))}" class="chart">`);
  parts.push(gridMarkup(axis, y, MARGIN.left, WIDTH - MARGIN.right, language));
  parts.push(`<text class="axis" x="12" y="${MARGIN.top - 14}">${escape(say('cents'))}</text>`);
  // Each value's label stands beyond the end of its bar; when the two labels
  // of a note would overlap, the measured one moves a line further out.
  const LINE = 14;
  const CHAR_WIDTH = 7.3;
  const labelAt = (x, value) => {
    const end = y(value);
    return { x: x + barWidth / 2, y: value >= 0 ? Math.min(end, y(0)) - 4 : Math.max(end, y(0)) + 12, up: value >= 0 };
  };
  const bar = (cls, x, value, printed, note, label) => {
    const data = `data-note="${escape(note)}" data-printed="${escape(printed)}" data-value="${escape(String(value))}"`;
    if (value === null || !Number.isFinite(value)) {
      return `<text class="${cls} unbounded" ${data} x="${label.x.toFixed(1)}" y="${label.y.toFixed(1)}" text-anchor="middle">${escape(shown(printed))}</text>`;
    }
    const y0 = y(Math.max(0, value));
    const h = Math.abs(y(value) - y(0));
    return `<rect class="${cls}" ${data} x="${x.toFixed(1)}" y="${y0.toFixed(1)}" width="${barWidth.toFixed(1)}" height="${Math.max(h, 0.5).toFixed(1)}"><title>${escape(say('barTitle', { note, value: shown(printed) }))}</title></rect>`
      + `<text class="value" x="${label.x.toFixed(1)}" y="${label.y.toFixed(1)}" text-anchor="middle">${escape(shown(printed))}</text>`;
  };
  const finiteOr0 = (v) => (v !== null && Number.isFinite(v) ? v : 0);
  NOTES.forEach((note, i) => {
    const left = MARGIN.left + band * i + band / 2 - barWidth - 2;
    const right = left + barWidth + 4;
    const p = predicted[i];
    const pLabel = labelAt(right, finiteOr0(p.value));
    if (measured) {
      const m = measured[i];
      const text = Number.isFinite(m) ? numberText(Number(m.toPrecision(7)), 'en', undefined, { typographic: false }) : String(m);
      const mLabel = labelAt(left, finiteOr0(m));
      const apart = right - left;
      const wide = ((text.length + p.text.length) * CHAR_WIDTH) / 2;
      if (mLabel.up === pLabel.up && Math.abs(mLabel.y - pLabel.y) < LINE && wide > apart) {
        mLabel.y = mLabel.up ? Math.min(mLabel.y, pLabel.y - LINE) : Math.max(mLabel.y, pLabel.y + LINE);
      }
      parts.push(bar('measured', left, m, text, note, mLabel));
    }
    parts.push(bar('predicted', right, p.value, p.text, note, pLabel));
    parts.push(`<text class="note" x="${(MARGIN.left + band * i + band / 2).toFixed(1)}" y="${HEIGHT - MARGIN.bottom + 18}" text-anchor="middle">${escape(note)}</text>`);
  });
  const legendY = 14;
  parts.push(`<rect class="measured" x="${WIDTH - 250}" y="${legendY - 9}" width="12" height="12"/><text class="legend" x="${WIDTH - 233}" y="${legendY + 1}">${escape(say('measured'))}</text>`);
  parts.push(`<rect class="predicted" x="${WIDTH - 110}" y="${legendY - 9}" width="12" height="12"/><text class="legend" x="${WIDTH - 93}" y="${legendY + 1}">${escape(say('predicted'))}</text>`);
  parts.push('</svg>');
  return parts.join('');
}
