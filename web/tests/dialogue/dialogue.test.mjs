// The dialogue's parts, on real runs of the program: where the dialogue
// stands (from the program's memory), the form's answers, the proposal and
// what a result means, and the table check's message.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { runProgram } from '../../src/host/run-program.js';
import { Session } from '../../src/console/session.js';
import { reportValues } from '../../src/dialogue/report-values.js';
import { answerLines, answerText } from '../../src/dialogue/answers.js';
import { resultMeaning } from '../../src/dialogue/result-view.js';
import { checkTable } from '../../src/dialogue/table-check.js';
import { WASM, WORKED_ANSWERS, WORKED_GOLDEN, WORKED_TABLE } from '../paths.mjs';

const module = await WebAssembly.compile(readFileSync(WASM));
const encode = (s) => new TextEncoder().encode(s);
const decode = (b) => new TextDecoder().decode(b);

// A terminal that takes every write at once, for a session without a page.
const terminal = () => ({ cols: 80, buffer: { active: { cursorX: 0 } }, write(_data, done) { done?.(); } });

function session(table) {
  const seen = { ends: [], errors: [] };
  const hooks = { onOutput() {}, onSent() {}, onEnd: (end) => seen.ends.push(end), onError: (e) => seen.errors.push(e) };
  const s = new Session({ module, table: encode(table), terminal: terminal(), hooks });
  return { s, seen };
}

// The run to its end: the answers, then Enter at the closing prompt.
async function finished(table, answers) {
  const result = await runProgram(module, { table: encode(table), input: [...answers, ''].map((l) => encode(`${l}\n`)) });
  assert.equal(result.waiting, false);
  return result;
}

// The fields of the report's printed proposal, as the program wrote it.
function printedProposal(stdout) {
  const lines = stdout.split('\r\n');
  const dimension = (label) => lines.findLast((l) => l.includes(label)).split('=').pop().trim();
  const cents = lines.filter((l) => l.startsWith('cents')).pop();
  return {
    dimensions: ['diametre au petit bout', 'diametre au gros bout', 'longueur du bocal'].map(dimension),
    predicted: [0, 1, 2, 3, 4, 5].map((i) => cents.slice(12 + 6 * i, 18 + 6 * i).trim()),
  };
}

test('where the dialogue stands comes from the program: each question, one half answered, the closing prompt', async () => {
  const { s, seen } = session(WORKED_TABLE);
  await s.step();
  assert.equal(s.waitingQuestion(), 0);
  const [deviations, ...dimensions] = WORKED_ANSWERS;
  const half = deviations.split(' ');
  s.key(`${half.slice(0, 2).join(' ')}\r`);
  await s.queue;
  assert.equal(s.waitingQuestion(), null, 'two of the six deviations given: the question is half answered');
  s.key(`${half.slice(2).join(' ')}\r`);
  await s.queue;
  assert.equal(s.waitingQuestion(), 1);
  s.key(`${dimensions[0]}\r${dimensions[1]}\r`);
  await s.queue;
  assert.equal(s.waitingQuestion(), 3);
  assert.equal(s.atClosingPrompt(), false);
  s.key(`${dimensions[2]}\r`);
  await s.queue;
  assert.equal(s.waitingQuestion(), null);
  assert.equal(s.atClosingPrompt(), true);
  s.key('\r');
  await s.queue;
  assert.deepEqual(seen.errors, []);
  assert.equal(seen.ends.length, 1);
  assert.equal(seen.ends[0].status, 0);
  const expected = printedProposal(WORKED_GOLDEN);
  assert.deepEqual(seen.ends[0].proposal.predicted.map((p) => p.text), expected.predicted);
  assert.deepEqual(seen.ends[0].proposal.dimensions.map((d) => d.text), expected.dimensions);
});

test('a re-run that does not repeat what the earlier runs wrote is the page\'s own fault, and ends the run', async () => {
  const { s, seen } = session(WORKED_TABLE);
  await s.step();
  // The page feeding the program another table than before, mid-dialogue.
  s.table = encode('1 2 3\n');
  s.key(`${WORKED_ANSWERS[0]}\r`);
  await s.queue;
  assert.equal(seen.errors.length, 1);
  assert.match(seen.errors[0].message, /the page's own fault: .*wrote standard output differently .* from byte 0/);
  assert.equal(s.running, false);
  assert.deepEqual(seen.ends, []);
});

test('what a report says comes from the program: its number, unit, step and invalid character', async () => {
  const [deviations, small, large] = WORKED_ANSWERS;
  const cases = [
    { input: [], reported: 0, report: null },
    { input: ['4 2 x1 0 0 0'], reported: 173, report: { channel: 5, statement: 38, character: 'x' } },
    { input: [deviations, small, '9,5'], reported: 0, report: null },
    { input: [deviations, small, large, '12O'], reported: 173, report: { channel: 5, statement: 52, character: 'O' } },
    // An exponent letter may open a value's exponent: the n is what cannot.
    { input: [deviations, 'end'], reported: 173, report: { channel: 5, statement: 46, character: 'n' } },
  ];
  for (const c of cases) {
    const result = await runProgram(module, { table: encode(WORKED_TABLE), input: c.input.map((l) => encode(`${l}\n`)) });
    assert.equal(result.state.reported, c.reported, c.input.join(' | '));
    assert.deepEqual(result.state.report, c.report, c.input.join(' | '));
  }
  const short = await runProgram(module, { table: encode('1 2 3\n'), input: [] });
  assert.deepEqual([short.state.reported, short.state.report], [21, { channel: 7, statement: 28, character: null }]);
});

test('the form takes a decimal comma, and gives the lines from the question that waits on', () => {
  const texts = [['6,3', '6.3'], [' -4 ', '-4'], ['4.25', '4.25'], ['.5', '.5'], ['1e3', '1e3'], ['4,25,1', null], ['12.5mm', null], ['', null], ['nan', null], ['1 2', null]];
  for (const [raw, sent] of texts) assert.equal(answerText(raw), sent, raw);
  assert.deepEqual(answerLines(['1', '2', '3', '4', '5', '6'], ['4.25', '9.5', '120'], 0), ['1 2 3 4 5 6', '4.25', '9.5', '120']);
  assert.deepEqual(answerLines(['1', '2', '3', '4', '5', '6'], ['4.25', '9.5', '120'], 2), ['9.5', '120']);
});

test('the proposal: the printed texts of the report, as numbers where they are; what an unusable one means', async () => {
  const cases = [
    { name: 'worked example', table: WORKED_TABLE, answers: WORKED_ANSWERS, meaning: null },
    { name: 'singular table', table: '0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n', answers: WORKED_ANSWERS, meaning: /not numbers.*singular/ },
    { name: 'a deviation typed as nan', table: WORKED_TABLE, answers: ['nan 11 6.3 -6.9 -1.4 8.6', ...WORKED_ANSWERS.slice(1)], meaning: /deviation read was not a finite number/ },
    { name: 'far beyond the fields', table: WORKED_TABLE, answers: ['1e7 -1e7 1e7 -1e7 1e7 -1e7', ...WORKED_ANSWERS.slice(1)], meaning: /asterisks/ },
  ];
  for (const c of cases) {
    const result = await finished(c.table, c.answers);
    const stdout = decode(Buffer.concat(result.output.filter((o) => o.fd === 1).map((o) => o.bytes)));
    const expected = printedProposal(stdout);
    const report = reportValues(result.proposal);
    assert.deepEqual(report.predicted.map((p) => p.text), expected.predicted, c.name);
    assert.deepEqual(report.dimensions.map((d) => d.text), expected.dimensions, c.name);
    for (const p of [...report.predicted, ...report.dimensions]) {
      const number = Number(p.text);
      assert.equal(p.value, Number.isFinite(number) && p.text !== '' ? number : null, `${c.name}: ${p.text}`);
    }
    const meaning = resultMeaning(report, result.values.dev);
    if (c.meaning === null) assert.equal(meaning, null, c.name);
    else assert.match(meaning, c.meaning, c.name);
  }
  const unfinished = await runProgram(module, { table: encode(WORKED_TABLE), input: [encode(`${WORKED_ANSWERS[0]}\n`)] });
  assert.equal(reportValues(unfinished.proposal), null, 'no proposal before the normal stop');
});

test('the table check names the row the program was reading and the value it could not read', async () => {
  const rows = WORKED_TABLE.split('\n');
  const bad = await checkTable(module, encode([rows[0], '1 2 3 4 x5 6', rows[2], ''].join('\n')));
  assert.equal(bad.ok, false);
  assert.equal(bad.row, 'row 2 (large-end diameter)');
  assert.equal(bad.value, 'x5');
  assert.match(bad.text, /row 2 \(large-end diameter\) cannot be read: "x5" is not a number/);
  const short = await checkTable(module, encode([rows[0], rows[1], '1 2 3', ''].join('\n')));
  assert.match(short.text, /row 3 \(length\) cannot be read: the file ends before that row has its six numbers/);
  const good = await checkTable(module, encode(WORKED_TABLE));
  assert.equal(good.ok, true);
  assert.deepEqual(good.rows[0], rows[0].split(' ').map((x) => Math.fround(Number(x))));
});
