// The answer form's view: reads its fields, shows what dialogue/answer-form.js
// says of them, and hands the lines to send to the run.
import { DEVIATION_FIELDS, fieldProblem, filled, FILLED, FORM_FIELDS, submission, typedText } from './answer-form.js';

// doc: the page; running(): whether a run is on; waiting(): the question
// the program waits at for the form (0..3) or null; send(text): types text
// into the run's console. Returns { fill(texts), clearMessage() }.
export function setUpAnswers(doc, { running, waiting, send }) {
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
    $(id).addEventListener('input', () => showProblem(id, fieldProblem($(id).value)));
  }
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    const isRunning = running();
    const sent = submission(values(), { running: isRunning, waiting: isRunning ? waiting() : null, labels });
    for (const [id, problem] of Object.entries(sent.fields)) showProblem(id, problem);
    message.textContent = sent.message;
    if (sent.focus) $(sent.focus).focus();
    if (sent.lines) send(typedText(sent.lines));
  });
  return {
    // The tuner's six deviations into the form's six fields.
    fill(texts) {
      const after = filled(texts, values());
      for (const id of DEVIATION_FIELDS) {
        $(id).value = after.values[id];
        $(id).dispatchEvent(new Event('input'));
      }
      message.textContent = FILLED;
      $(after.focus ?? 'send-answers').focus();
    },
    clearMessage() {
      message.textContent = '';
    },
  };
}
