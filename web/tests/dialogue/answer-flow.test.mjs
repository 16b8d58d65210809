// The form's lines taken through a real run of the program to its end, on
// the console's own session (a terminal that only takes writes): each line
// at its question, the closing prompt's Enter, the next run started for a
// run already over; and a run whose report stops it before the last line.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { Session } from '../../src/console/session.js';
import { sendAnswers, sentMessage } from '../../src/dialogue/answer-flow.js';
import { submission, FORM_FIELDS } from '../../src/dialogue/answer-form.js';
import { WASM, WORKED_ANSWERS, WORKED_TABLE } from '../paths.mjs';

const module = await WebAssembly.compile(readFileSync(WASM));
const terminal = { cols: 80, buffer: { active: { cursorX: 0 } }, write: (data, done) => done && done() };
const form = (answers) => Object.fromEntries(FORM_FIELDS.map((id, i) => [id, [...answers[0].split(' '), ...answers.slice(1)][i]]));

// The page's run as the form sees it: one session at a time, ends kept.
function console_() {
  const run = { session: null, ends: [] };
  run.start = () => {
    run.session = new Session({ module, table: new TextEncoder().encode(WORKED_TABLE), terminal, hooks: { onOutput() {}, onSent() {}, onEnd: (end) => run.ends.push(end), onError: (e) => { throw e; } } });
    return run.session.step();
  };
  run.state = () => ({ running: run.session.running, waiting: run.session.waitingQuestion(), closing: run.session.atClosingPrompt() });
  run.type = (text) => run.session.key(text);
  run.idle = () => run.session.queue;
  return run;
}

test('the form\'s answers go through the run to its end, and a second sending runs the next bocal by itself', async () => {
  const run = console_();
  await run.start();
  const sent = submission(form(WORKED_ANSWERS), { ...run.state(), labels: {} });
  const outcome = await sendAnswers(run, sent);
  assert.deepEqual(outcome, { typed: 4, closed: true, next: false });
  assert.equal(sentMessage(outcome, 4, 'en'), 'Sent 4 lines to the program, then Enter at its closing prompt: the run is over.');
  assert.deepEqual(run.session.sent, [...WORKED_ANSWERS, ''].map((l) => `${l}\n`));
  assert.equal(run.ends.length, 1);
  assert.equal(run.ends[0].status, 0);
  assert.deepEqual(run.ends[0].proposal.dimensions.map((d) => d.text.trim()), ['4.019', '8.440', '116.181']);
  const first = run.session;
  const again = await sendAnswers(run, submission(form(WORKED_ANSWERS), { ...run.state(), labels: {} }));
  assert.deepEqual(again, { typed: 4, closed: true, next: true });
  assert.notEqual(run.session, first, 'a new run took the answers');
  assert.equal(run.ends.length, 2);
  assert.equal(run.ends[1].status, 0);
});

test('a value the program refuses stops the lines at its report; the closing prompt still has its Enter', async () => {
  const run = console_();
  await run.start();
  const answers = [WORKED_ANSWERS[0], '1e99', '9.5', '120'];
  const outcome = await sendAnswers(run, submission(form(answers), { ...run.state(), labels: {} }));
  assert.deepEqual(outcome, { typed: 2, closed: true, next: false });
  assert.match(sentMessage(outcome, 4, 'en'), /^Sent 2 lines of 4: the program stopped reading/);
  assert.deepEqual(run.session.sent, [`${WORKED_ANSWERS[0]}\n`, '1e99\n', '\n']);
  assert.equal(run.ends.length, 1);
  assert.notEqual(run.ends[0].status, 0);
  assert.equal(run.ends[0].state.reported, 176, 'a value out of range');
});
