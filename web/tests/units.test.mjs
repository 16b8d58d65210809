// The page's pure parts: the console's line editing, the values read back
// from the report and from the typed deviations, the chart's markup.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LineDiscipline } from '../src/line-discipline.js';
import { reportValues, typedDeviations } from '../src/report-values.js';
import { chartSvg } from '../src/chart.js';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { inflateRawSync } from 'node:zlib';
import { SITE, VERSION, WEB_DIR, WORKED_GOLDEN } from './paths.mjs';

test('line editing: echo, Backspace, Enter, the end of input and Ctrl-C', () => {
  const cases = [
    ['12\r', [{ echo: '1' }, { echo: '2' }, { echo: '\r\n' }, { line: '12\n' }]],
    ['1x\x7f2\r', [{ echo: '1' }, { echo: 'x' }, { echo: '\b\x1b[K' }, { echo: '2' }, { echo: '\r\n' }, { line: '12\n' }]],
    ['\x7f\r', [{ echo: '\r\n' }, { line: '\n' }]],
    ['\x04', [{ end: true }]],
    ['ab\x04', [{ echo: 'a' }, { echo: 'b' }, { line: 'ab' }]],
    ['\x1a\r', [{ echo: '^Z' }, { echo: '\r\n' }, { end: true }]],
    ['5\x1a\r', [{ echo: '5' }, { echo: '^Z' }, { echo: '\r\n' }, { line: '5' }, { end: true }]],
    ['\x1a\x7f7\r', [{ echo: '^Z' }, { echo: '\b\b\x1b[K' }, { echo: '7' }, { echo: '\r\n' }, { line: '7\n' }]],
    ['1\x1b[D2\r\n', [{ echo: '1' }, { echo: '2' }, { echo: '\r\n' }, { line: '12\n' }]],
    ['9\x03', [{ echo: '9' }, { echo: '^C' }, { interrupt: true }]],
  ];
  for (const [keys, expected] of cases) {
    assert.deepEqual(new LineDiscipline().feed(keys), expected, JSON.stringify(keys));
  }
});

test('the report values are the printed texts of the cents line and the three dimensions', () => {
  const values = reportValues(WORKED_GOLDEN);
  assert.deepEqual(values.predicted.map((p) => p.text), ['-3.7', '9.0', '0.9', '-3.7', '-1.0', '5.4']);
  assert.deepEqual(values.dimensions.map((d) => d.text), ['4.019', '8.440', '116.181']);
  const odd = WORKED_GOLDEN.replace('cents         -3.7   9.0', 'cents       Inf   ******');
  assert.deepEqual(reportValues(odd).predicted.slice(0, 2), [{ text: 'Inf', value: null }, { text: '******', value: null }]);
  assert.equal(reportValues(WORKED_GOLDEN.split('Et voila')[0]), null, 'no chart for an unfinished report');
});

test('typed deviations in the free-form syntax a chart needs', () => {
  const cases = [
    [['-4 11 6.3 -6.9 -1.4 8.6\n'], [-4, 11, 6.3, -6.9, -1.4, 8.6]],
    [['1,2 , 3\n', '4 5 6 7\n'], [1, 2, 3, 4, 5, 6]],
    [['3*2 3*-1\n'], [2, 2, 2, -1, -1, -1]],
    [['1 2 /\n'], [1, 2, 0, 0, 0, 0]],
    [['1 2 3 4 5 6e1\n'], [1, 2, 3, 4, 5, 60]],
    [['1 2 3 4 5 x\n'], null],
  ];
  for (const [lines, expected] of cases) {
    const got = typedDeviations(lines);
    assert.deepEqual(got, expected === null ? null : expected.map(Math.fround), JSON.stringify(lines));
  }
});

test('the chart carries the printed predicted values, one bar or mark per note', () => {
  const predicted = ['-3.7', '9.0', '0.9', '-3.7', 'Inf', '5.4'].map((text) => ({ text, value: text === 'Inf' ? null : Number(text) }));
  const svg = chartSvg([1, 2, 3, 4, 5, 6], predicted);
  const printed = [...svg.matchAll(/class="predicted[^"]*" data-note="([^"]+)" data-printed="([^"]+)"/g)].map((m) => [m[1], m[2]]);
  assert.deepEqual(printed, [['re1', '-3.7'], ['fa#1', '9.0'], ['la1', '0.9'], ['re2', '-3.7'], ['fa#2', 'Inf'], ['la2', '5.4']]);
  assert.equal((svg.match(/<rect class="measured"/g) ?? []).length, 7, 'six measured bars and the legend');
});

test('the package holds the built page under bocal-web-VERSION/', () => {
  const zip = readFileSync(join(WEB_DIR, `bocal-web-${VERSION}.zip`));
  const end = zip.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  const count = zip.readUInt16LE(end + 10);
  let at = zip.readUInt32LE(end + 16);
  const entries = new Map();
  for (let i = 0; i < count; i++) {
    const size = zip.readUInt32LE(at + 20);
    const nameLength = zip.readUInt16LE(at + 28);
    const local = zip.readUInt32LE(at + 42);
    const name = zip.toString('utf8', at + 46, at + 46 + nameLength);
    const dataStart = local + 30 + zip.readUInt16LE(local + 26) + zip.readUInt16LE(local + 28);
    entries.set(name, inflateRawSync(zip.subarray(dataStart, dataStart + size)));
    at += 46 + nameLength + zip.readUInt16LE(at + 30) + zip.readUInt16LE(at + 32);
  }
  assert.deepEqual([...entries.keys()], [`bocal-web-${VERSION}/index.html`]);
  assert.ok(entries.get(`bocal-web-${VERSION}/index.html`).equals(readFileSync(join(SITE, 'index.html'))));
});
