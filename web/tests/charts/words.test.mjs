// The charts in both languages: their text alternative, axis labels and
// legend in the page's language, the values' labels with a decimal comma
// in French while the printed texts they carry stay as given.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chartSvg } from '../../src/charts/chart.js';
import { trendSvg } from '../../src/charts/trend-chart.js';
import { CHART_WORDS } from '../../src/charts/words.js';
import { missingWords } from '../../src/language/words.js';

const texts = (svg, cls) => [...svg.matchAll(new RegExp(`<text class="${cls}"[^>]*>([^<]*)<`, 'g'))].map((m) => m[1]);
const label = (svg) => /aria-label="([^"]*)"/.exec(svg)[1];

test('both catalogues hold every key', () => {
  assert.deepEqual(missingWords(CHART_WORDS), { en: [], fr: [] });
});

test('the chart of a run, the same values said in each language', () => {
  const predicted = ['-3.7', '2.5', 'Inf', '0.9', '1e-7', '5.4'].map((text) => ({ text, value: text === 'Inf' ? null : Number(text) }));
  const measured = [-3.75, 2.5, 0.5, -3.7, 0, 6].map(Math.fround);
  const cases = [
    { language: 'en', label: /^Chart of the deviations of the six notes in cents, measured and predicted;/, legend: ['measured', 'predicted'], values: ['-3.75', '-3.7', '2.5', '2.5', '0.5', '-3.7', '0.9', '0', '1e-7', '6', '5.4'], title: 're1: -3.7 cents', ticks: /^-?\d+$/ },
    { language: 'fr', label: /^Graphique des écarts des six notes en cents, mesurés et prévus ;/, legend: ['mesuré', 'prévu'], values: ['-3,75', '-3,7', '2,5', '2,5', '0,5', '-3,7', '0,9', '0', '1e-7', '6', '5,4'], title: 're1 : -3,7 cents', ticks: /^-?\d+$/ },
  ];
  for (const c of cases) {
    const svg = chartSvg(measured, predicted, { language: c.language });
    assert.match(label(svg), c.label, c.language);
    assert.deepEqual(texts(svg, 'legend'), c.legend);
    assert.deepEqual(texts(svg, 'value'), c.values, c.language);
    assert.ok(svg.includes(`<title>${c.title}</title>`), c.language);
    assert.ok(texts(svg, 'tick').every((t) => c.ticks.test(t)));
    assert.deepEqual(texts(svg, 'note'), ['re1', 'fa#1', 'la1', 're2', 'fa#2', 'la2']);
    // What the report printed is carried as printed, whatever the language.
    const printed = [...svg.matchAll(/class="predicted[^"]*" data-note="[^"]+" data-printed="([^"]+)"/g)].map((m) => m[1]);
    assert.deepEqual(printed, predicted.map((p) => p.text));
  }
  assert.equal(chartSvg(measured, predicted), chartSvg(measured, predicted, { language: 'en' }));
});

test('the trend chart: its words and a fractional axis in each language', () => {
  const runs = [{ deviations: [0.5, -0.25, 0.75, 0, 0.1, -0.6] }, { deviations: [0.2, 0.1, -0.3, 0.4, 0, 0.25] }];
  const cases = [
    { language: 'en', label: /^Chart of each note's measured deviation in cents over 2 kept runs, oldest first, with hollow marks/, run: 'run', ticks: ['-1', '-0.5', '0', '0.5', '1'] },
    { language: 'fr', label: /^Graphique de l’écart mesuré de chaque note en cents sur 2 essais gardés, du plus ancien au plus récent, avec des marques creuses/, run: 'essai', ticks: ['-1', '-0,5', '0', '0,5', '1'] },
  ];
  for (const c of cases) {
    const svg = trendSvg(runs, { predicted: [null, [0, 0, 0, 0, 0, 0]], language: c.language });
    assert.match(label(svg), c.label);
    assert.deepEqual(texts(svg, 'axis'), ['cents', c.run]);
    // The cents axis's labels (at the left), then the runs' numbers.
    const axis = [...svg.matchAll(/<text class="tick"[^>]*text-anchor="end"[^>]*>([^<]*)</g)].map((m) => m[1]);
    assert.deepEqual(axis, c.ticks, c.language);
    assert.deepEqual(texts(svg, 'tick').slice(axis.length), ['1', '2']);
  }
});
