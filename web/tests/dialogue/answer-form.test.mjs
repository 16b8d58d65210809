// The answer form's model: what is said of a field as typed, which fields
// each question waiting needs, the messages for a form sent at the wrong
// moment or with fields missing or wrong, the lines sent, and the fields
// after the tuner's deviations are put in.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  DEVIATION_FIELDS, DIMENSION_FIELDS, fieldProblem, filled, FORM_FIELDS, neededFields, submission, typedText,
} from '../../src/dialogue/answer-form.js';

const LABELS = Object.fromEntries(FORM_FIELDS.map((id, i) => [id, ['re1', 'fa#1', 'la1', 're2', 'fa#2', 'la2', 'small-end diameter', 'large-end diameter', 'length'][i]]));
const HINT = 'a number, such as -4, 6.3 or 6,3';
const form = (texts) => Object.fromEntries(FORM_FIELDS.map((id, i) => [id, texts[i] ?? '']));
const FULL = form(['-4', '6,3', '0', '12.5', '+3', '-1e1', '8,5', '10.25', '300']);

test('answer form: a field as typed is a number, empty, or said not to be one', () => {
  for (const text of ['', '   ', '-4', '6,3', ' 6.3 ', '6.', '+.5', '1e-3']) assert.equal(fieldProblem(text), '', JSON.stringify(text));
  for (const text of ['abc', '6,3,1', '1 2', '--4', 'nan', '.']) {
    assert.equal(fieldProblem(text), `Not a number: write ${HINT}.`, JSON.stringify(text));
  }
});

test('answer form: each question needs the fields from its own on', () => {
  assert.deepEqual(neededFields(0), FORM_FIELDS);
  assert.deepEqual(neededFields(1), DIMENSION_FIELDS);
  assert.deepEqual(neededFields(2), ['dim-dL', 'dim-l']);
  assert.deepEqual(neededFields(3), ['dim-l']);
});

test('answer form: a run over, or at its closing prompt, gives way to the next, which takes every answer; a console not at a question takes nothing', () => {
  const all = ['-4 6.3 0 12.5 +3 -1e1', '8.5', '10.25', '300'];
  for (const [state, finish] of [[{ running: false, waiting: null }, false], [{ running: true, waiting: null, closing: true }, true]]) {
    const sent = submission(FULL, { ...state, labels: LABELS });
    assert.deepEqual(sent.lines, all, JSON.stringify(state));
    assert.equal(sent.next, true);
    assert.equal(sent.finish, finish, 'the closing prompt has its Enter first');
    assert.deepEqual(Object.keys(sent.fields), FORM_FIELDS, 'every field looked at');
  }
  // The next run's answers are checked as a first run's are: nothing sent.
  const missing = submission(form(['-4']), { running: false, waiting: null, labels: LABELS });
  assert.equal(missing.lines, null);
  assert.equal(missing.focus, 'dev-2');
  assert.deepEqual(submission(FULL, { running: true, waiting: null, labels: LABELS }), {
    message: 'The console is not at a question the form answers (or an answer is half typed there): finish it in the console, or start a new run.',
    fields: {}, focus: null, lines: null, next: false, finish: false,
  });
});

test('answer form: the lines sent from each question on, a comma sent as a point', () => {
  const cases = [
    [0, ['-4 6.3 0 12.5 +3 -1e1', '8.5', '10.25', '300'], 'Sent 4 lines to the program.'],
    [1, ['8.5', '10.25', '300'], 'Sent 3 lines to the program.'],
    [3, ['300'], 'Sent one line to the program.'],
  ];
  for (const [waiting, lines, message] of cases) {
    const sent = submission(FULL, { running: true, waiting, labels: LABELS });
    assert.deepEqual(sent.lines, lines, `from ${waiting}`);
    assert.equal(sent.message, message);
    assert.equal(sent.focus, null);
    assert.deepEqual(Object.keys(sent.fields), neededFields(waiting));
    assert.ok(Object.values(sent.fields).every((p) => p === ''));
  }
  assert.equal(typedText(['1 2', '3']), '1 2\r3\r');
});

test('answer form: missing and wrong fields are named, in order, and the first is focused; unneeded ones are not looked at', () => {
  const values = form(['-4', '', '6', 'x', '', '', 'abc', '', '300']);
  const sent = submission(values, { running: true, waiting: 0, labels: LABELS });
  assert.equal(sent.lines, null);
  assert.equal(sent.focus, 'dev-2');
  assert.equal(sent.message, 'Some answers are missing or are not numbers: fa#1, re2, fa#2, la2, small-end diameter, large-end diameter.');
  assert.equal(sent.fields['dev-2'], `Missing: write ${HINT}.`);
  assert.equal(sent.fields['dev-4'], `Not a number: write ${HINT}.`);
  assert.equal(sent.fields['dev-1'], '');
  // From the large-end diameter on, the deviations are not the form's to judge.
  const later = submission(values, { running: true, waiting: 2, labels: LABELS });
  assert.deepEqual(later.fields, { 'dim-dL': `Missing: write ${HINT}.`, 'dim-l': '' });
  assert.equal(later.message, 'Some answers are missing or are not numbers: large-end diameter.');
});

test('answer form: the tuner\'s six deviations fill their fields; the maker goes on at the first empty field, or sends', () => {
  const texts = ['1.0', '-2.5', '0.0', '3.1', '4.0', '-0.4'];
  const empty = filled(texts, form([]));
  assert.deepEqual(DEVIATION_FIELDS.map((id) => empty.values[id]), texts);
  assert.equal(empty.focus, 'dim-d0');
  assert.equal(filled(texts, form(['9', '9', '9', '9', '9', '9', '8', '', ''])).focus, 'dim-dL');
  const full = filled(texts, FULL);
  assert.equal(full.focus, null);
  assert.equal(full.values['dim-l'], '300');
});
