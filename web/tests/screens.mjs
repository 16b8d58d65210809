// What the page's terminal must show, built from the repository's golden
// files: shared by the Chromium, Firefox and WebKit tests.
import assert from 'node:assert/strict';
import { WORKED_ANSWERS, WORKED_GOLDEN } from './paths.mjs';

// What a console shows of a run answered line by line: the redirected
// output's lines (`output`, as the program writes them with its input
// redirected), with each answer echoed on the prompt line that waited for it
// and the empty line its Enter leaves (the prompt's own line end comes with
// the next line), then the closing prompt on standard error.
const ANSWERED_PROMPTS = ['avec le bocal initial ', 'diametre du bocal au petit bout =', 'diametre du bocal au gros bout =', 'longueur du bocal ='];
export function answeredScreen(output, answers) {
  const lines = output.split('\r\n').slice(0, -1);
  const screen = [];
  let answer = 0;
  for (const line of lines) {
    if (line === ANSWERED_PROMPTS[answer]) {
      screen.push(line + answers[answer], '');
      answer += 1;
    } else {
      screen.push(line);
    }
  }
  assert.equal(answer, answers.length, 'every answer has its prompt');
  return [...screen, 'Program Completed', 'Press Enter to Continue.'].map((l) => `${l}\r\n`).join('');
}

// The same for the worked example.
export const workedExampleScreen = () => answeredScreen(WORKED_GOLDEN, WORKED_ANSWERS);

// The predicted cents as the report printed them: six fields of six.
export const reportPredicted = (screen) => screen.split('\r\n').find((l) => l.startsWith('cents ')).slice(12).match(/.{6}/g).map((f) => f.trim());

// The same wrong answer at the two kinds of question: its report marks the
// "m", names the statement of the question, and the run ends with status 4
// after the closing prompt.
export const WRONG_ANSWER_CASES = [
  { name: 'as a deviation', before: [], prompt: 'avec le bocal initial ', line: 38 },
  { name: 'as the small-end diameter', before: [WORKED_ANSWERS[0]], prompt: 'diametre du bocal au petit bout =', line: 46 },
];

// The end of the screen after "12.5mm" typed at that question.
export function wrongAnswerTail(prompt, line) {
  return [
    `${prompt}12.5mm`,
    '',
    'Invalid decimal character m was detected (unit= 5).',
    '(the relative position causing an error in a record = 4 )',
    '12.5mm',
    '    ?',
    ` Error occurs at or near line ${line} of _MAIN__   `,
    'Program Completed',
    'Press Enter to Continue.',
  ].map((l) => `${l}\r\n`).join('');
}
