// The dialogue's parts: the form's answers, the values read back from the
// report, what a result means and the table check's message.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { reportValues } from '../../src/dialogue/report-values.js';
import { answerLines, answerText, waitingQuestion } from '../../src/dialogue/answers.js';
import { resultMeaning } from '../../src/dialogue/result-view.js';
import { describeTableReport } from '../../src/dialogue/table-check.js';
import { WORKED_GOLDEN } from '../paths.mjs';

test('the form takes a decimal comma, and answers from the question the console waits at', () => {
  const texts = [['6,3', '6.3'], [' -4 ', '-4'], ['4.25', '4.25'], ['.5', '.5'], ['1e3', '1e3'], ['4,25,1', null], ['12.5mm', null], ['', null], ['nan', null], ['1 2', null]];
  for (const [raw, sent] of texts) assert.equal(answerText(raw), sent, raw);
  const screen = WORKED_GOLDEN.split('\r\n');
  assert.equal(waitingQuestion(screen.slice(0, 3)), 0);
  assert.equal(waitingQuestion(screen.slice(0, 6)), 1);
  assert.equal(waitingQuestion([...screen.slice(0, 3), '-4 11']), null, 'an answer already typed');
  assert.deepEqual(answerLines(['1', '2', '3', '4', '5', '6'], ['4.25', '9.5', '120'], 0), ['1 2 3 4 5 6', '4.25', '9.5', '120']);
  assert.deepEqual(answerLines(['1', '2', '3', '4', '5', '6'], ['4.25', '9.5', '120'], 2), ['9.5', '120']);
});

test('the report values are the printed texts of the cents line and the three dimensions', () => {
  const values = reportValues(WORKED_GOLDEN);
  assert.deepEqual(values.predicted.map((p) => p.text), ['-3.7', '9.0', '0.9', '-3.7', '-1.0', '5.4']);
  assert.deepEqual(values.dimensions.map((d) => d.text), ['4.019', '8.440', '116.181']);
  const odd = WORKED_GOLDEN.replace('cents         -3.7   9.0', 'cents       Inf   ******');
  assert.deepEqual(reportValues(odd).predicted.slice(0, 2), [{ text: 'Inf', value: null }, { text: '******', value: null }]);
  assert.equal(reportValues(WORKED_GOLDEN.split('Et voila')[0]), null, 'no chart for an unfinished report');
});

test('a report with values that are not numbers, or too wide for their fields, is named as no usable proposal', () => {
  const nan = reportValues(WORKED_GOLDEN.replace('cents         -3.7', 'cents         -NaN').replace('=        4.019', '=         -NaN'));
  assert.match(resultMeaning(nan, [1, 2, 3, 4, 5, 6]), /no usable proposal.*not numbers.*singular/);
  assert.match(resultMeaning(nan, [NaN, 2, 3, 4, 5, 6]), /no usable proposal.*deviation read was not a finite number/);
  const wide = reportValues(WORKED_GOLDEN.replace('cents         -3.7', 'cents       ******'));
  assert.match(resultMeaning(wide, [1, 2, 3, 4, 5, 6]), /no usable proposal.*asterisks/);
  assert.equal(resultMeaning(reportValues(WORKED_GOLDEN), [1, 2, 3, 4, 5, 6]), null);
});

test('the table check names the row the program was reading and the value it could not read', () => {
  const report = (line, body) => `${body}\r\n Error occurs at or near line ${line} of _MAIN__   \r\nProgram Completed\r\n`;
  const bad = describeTableReport(report(29, 'Invalid decimal character x was detected (unit= 7).\r\n(the relative position causing an error in a record = 9 )\r\n1 2 3 4 x5 6\r\n        ?'));
  assert.equal(bad.row, 'row 2 (large-end diameter)');
  assert.equal(bad.value, 'x5');
  assert.match(bad.text, /row 2 \(large-end diameter\) cannot be read: "x5" is not a number/);
  const short = describeTableReport(report(30, 'An end-of-file record was met during a read (unit= 7).'));
  assert.match(short.text, /row 3 \(length\) cannot be read: the file ends before that row has its six numbers/);
});
