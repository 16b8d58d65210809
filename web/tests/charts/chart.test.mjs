// The chart's markup.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chartSvg } from '../../src/charts/chart.js';

test('the chart carries the values the program read and printed, one bar or mark per note, labels apart', () => {
  const predicted = ['-3.7', '9.0', '0.9', '-3.7', 'Inf', '5.4'].map((text) => ({ text, value: text === 'Inf' ? null : Number(text) }));
  const measured = [-3.75, 9, 0.9, -3.7, 5, 6].map(Math.fround);
  const svg = chartSvg(measured, predicted);
  const printed = [...svg.matchAll(/class="predicted[^"]*" data-note="([^"]+)" data-printed="([^"]+)"/g)].map((m) => [m[1], m[2]]);
  assert.deepEqual(printed, [['re1', '-3.7'], ['fa#1', '9.0'], ['la1', '0.9'], ['re2', '-3.7'], ['fa#2', 'Inf'], ['la2', '5.4']]);
  const values = [...svg.matchAll(/class="measured" data-note="[^"]+" data-printed="([^"]+)" data-value="([^"]+)"/g)].map((m) => [m[1], Number(m[2])]);
  assert.deepEqual(values, measured.map((v) => [String(Number(v.toPrecision(7))), v]));
  // Labels of a note's two bars, where the values are close, stand a line
  // apart.
  const labels = [...svg.matchAll(/<text class="value" x="([\d.]+)" y="([\d.]+)"[^>]*>([^<]+)</g)].map((m) => ({ x: Number(m[1]), y: Number(m[2]), text: m[3] }));
  for (let i = 0; i + 1 < labels.length; i++) {
    const [a, b] = [labels[i], labels[i + 1]];
    if (Math.abs(a.x - b.x) < 40) {
      const overlapX = Math.abs(a.x - b.x) < ((a.text.length + b.text.length) * 7.3) / 2;
      assert.ok(!overlapX || Math.abs(a.y - b.y) >= 13, `labels ${a.text} and ${b.text} overlap`);
    }
  }
});
