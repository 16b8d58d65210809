// The answer form's view: reads its fields, shows what dialogue/answer-form.js
// says of them, takes the lines through the run to its end
// (dialogue/answer-flow.js) and brings what the run gave into view.
import { DEVIATION_FIELDS, fieldProblem, filled, filledMessage, FORM_FIELDS, submission } from './answer-form.js';
import { busyMessage, sendAnswers, sentMessage } from './answer-flow.js';
import { showOutcome } from './run-status.js';

// doc: the page; run: the run's console as sendAnswers drives it ({ state(),
// type(text), idle(), start() }); language: the page's. Returns
// { fill(texts), clearMessage() }.
export function setUpAnswers(doc, { run, language = 'en' }) {
  const $ = (id) => doc.getElementById(id);
  const form = $('answers');
  const message = $('answers-message');
  const labels = Object.fromEntries(FORM_FIELDS.map((id) => [id, form.querySelector(`label[for="${id}"]`).textContent]));
  const values = () => Object.fromEntries(FORM_FIELDS.map((id) => [id, $(id).value]));
  const showProblem = (id, problem) => {
    $(id).setAttribute('aria-invalid', String(problem !== ''));
    $(`${id}-error`).textContent = problem;
  };
  for (const id of FORM_FIELDS) {
    $(id).addEventListener('input', () => showProblem(id, fieldProblem($(id).value, language)));
  }
  // One sending at a time: an Enter held on the button sends once.
  let sending = false;
  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    if (sending) {
      message.textContent = busyMessage(language);
      return;
    }
    const sent = submission(values(), { ...run.state(), labels, language });
    for (const [id, problem] of Object.entries(sent.fields)) showProblem(id, problem);
    message.textContent = sent.message;
    if (sent.focus) $(sent.focus).focus();
    if (!sent.lines) return;
    sending = true;
    try {
      const outcome = await sendAnswers(run, sent);
      message.textContent = sentMessage(outcome, sent.lines.length, language);
      if (outcome.closed) showOutcome(doc);
    } finally {
      sending = false;
    }
  });
  return {
    // The tuner's six deviations into the form's six fields.
    fill(texts) {
      const after = filled(texts, values());
      for (const id of DEVIATION_FIELDS) {
        $(id).value = after.values[id];
        $(id).dispatchEvent(new Event('input'));
      }
      message.textContent = filledMessage(language);
      $(after.focus ?? 'send-answers').focus();
    },
    clearMessage() {
      message.textContent = '';
    },
  };
}
