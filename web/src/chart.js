// The chart of the six notes as plain SVG markup: for each note a bar of the
// measured deviation and a bar of the predicted one, in cents, about a zero
// line. Each predicted bar carries the text the report printed
// (data-printed), so what is drawn can be checked against the report.
import { NOTES } from './report-values.js';

const WIDTH = 560;
const HEIGHT = 300;
const MARGIN = { top: 34, right: 16, bottom: 40, left: 48 };

function escape(text) {
  return String(text).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);
}

// A step of 1, 2 or 5 times a power of ten giving about five ticks.
function tickStep(span) {
  const raw = span / 5;
  const power = 10 ** Math.floor(Math.log10(raw));
  return [1, 2, 5, 10].map((m) => m * power).find((s) => s >= raw);
}

// measured: six numbers, or null when the typed answers could not be read
// back; predicted: six {text, value} as printed (value null for "Inf",
// "-NaN" or a field of asterisks).
export function chartSvg(measured, predicted) {
  const finite = [...(measured ?? []), ...predicted.map((p) => p.value)].filter((v) => v !== null && Number.isFinite(v));
  let top = Math.max(1, ...finite);
  let bottom = Math.min(-1, ...finite);
  const step = tickStep(top - bottom);
  top = Math.ceil(top / step) * step;
  bottom = Math.floor(bottom / step) * step;
  const plotHeight = HEIGHT - MARGIN.top - MARGIN.bottom;
  const plotWidth = WIDTH - MARGIN.left - MARGIN.right;
  const y = (v) => MARGIN.top + ((top - v) / (top - bottom)) * plotHeight;
  const band = plotWidth / NOTES.length;
  const barWidth = band * 0.32;
  const parts = [];
  parts.push(`<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${WIDTH} ${HEIGHT}" role="img" aria-label="Deviations of the six notes in cents, measured and predicted" class="chart">`);
  for (let v = bottom; v <= top + step / 2; v += step) {
    const at = y(v).toFixed(1);
    const label = Number(v.toFixed(6));
    parts.push(`<line class="grid${label === 0 ? ' zero' : ''}" x1="${MARGIN.left}" x2="${WIDTH - MARGIN.right}" y1="${at}" y2="${at}"/>`);
    parts.push(`<text class="tick" x="${MARGIN.left - 6}" y="${at}" text-anchor="end" dominant-baseline="middle">${label}</text>`);
  }
  parts.push(`<text class="axis" x="12" y="${MARGIN.top - 14}">cents</text>`);
  const bar = (cls, x, value, printed, note) => {
    if (value === null || !Number.isFinite(value)) {
      return `<text class="${cls} unbounded" data-note="${escape(note)}" data-printed="${escape(printed)}" x="${(x + barWidth / 2).toFixed(1)}" y="${y(0) - 4}" text-anchor="middle">${escape(printed)}</text>`;
    }
    const y0 = y(Math.max(0, value));
    const h = Math.abs(y(value) - y(0));
    const labelY = value >= 0 ? y0 - 4 : y0 + h + 12;
    return `<rect class="${cls}" data-note="${escape(note)}" data-printed="${escape(printed)}" x="${x.toFixed(1)}" y="${y0.toFixed(1)}" width="${barWidth.toFixed(1)}" height="${Math.max(h, 0.5).toFixed(1)}"><title>${escape(note)}: ${escape(printed)} cents</title></rect>`
      + `<text class="value" x="${(x + barWidth / 2).toFixed(1)}" y="${labelY.toFixed(1)}" text-anchor="middle">${escape(printed)}</text>`;
  };
  NOTES.forEach((note, i) => {
    const left = MARGIN.left + band * i + band / 2 - barWidth - 2;
    if (measured) {
      const m = measured[i];
      parts.push(bar('measured', left, m, String(Number(m.toPrecision(7))), note));
    }
    parts.push(bar('predicted', left + barWidth + 4, predicted[i].value, predicted[i].text, note));
    parts.push(`<text class="note" x="${(MARGIN.left + band * i + band / 2).toFixed(1)}" y="${HEIGHT - MARGIN.bottom + 18}" text-anchor="middle">${escape(note)}</text>`);
  });
  const legendY = 14;
  parts.push(`<rect class="measured" x="${WIDTH - 250}" y="${legendY - 9}" width="12" height="12"/><text class="legend" x="${WIDTH - 233}" y="${legendY + 1}">measured${measured ? '' : ' (not read back)'}</text>`);
  parts.push(`<rect class="predicted" x="${WIDTH - 110}" y="${legendY - 9}" width="12" height="12"/><text class="legend" x="${WIDTH - 93}" y="${legendY + 1}">predicted</text>`);
  parts.push('</svg>');
  return parts.join('');
}
