// The program's reports explained in the page's languages, from the state of
// real runs: which answer or row, which character, what to do.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { runProgram } from '../../src/host/run-program.js';
import { END_OF_INPUT } from '../../src/host/wasi-host.js';
import { explainReport, REPORT_WORDS } from '../../src/dialogue/report-explained.js';
import { missingWords } from '../../src/language/words.js';
import { WASM, WORKED_ANSWERS, WORKED_TABLE } from '../paths.mjs';

const module = await WebAssembly.compile(readFileSync(WASM));
const encode = (s) => new TextEncoder().encode(s);
const [deviations, small] = WORKED_ANSWERS;

const CASES = [
  { what: 'a letter in the deviations', input: ['4 2 x1 0 0 0'], en: /six deviations: "x" cannot be part of a number/, fr: /six écarts : « x » ne peut pas/ },
  { what: 'a letter in the length', input: [deviations, small, '9.5', '12O'], en: /for the length: "O"/, fr: /pour la longueur : « O »/ },
  { what: 'the end of input at the large end', input: [deviations, small, END_OF_INPUT], en: /input ended before your answer for the large-end diameter/, fr: /avant votre réponse pour le diamètre au gros bout/ },
  { what: 'a complex constant', input: ['(1,2) 0 0 0 0 0'], en: /parenthesis .* complex number/, fr: /parenthèse .* nombre complexe/ },
  { what: 'a repeat count of zero', input: ['0*5 1 2 3 4 5'], en: /asterisk .* n must be 1 or more/, fr: /astérisque .* au moins 1/ },
  { what: 'a quoted text', input: ["'six' 1 2 3 4 5"], en: /quoted text stands in your answer to the six deviations/, fr: /texte entre apostrophes/ },
  { what: 'a value out of range', input: [deviations, '1e99'], en: /small-end diameter is too large or too small/, fr: /petit bout est trop grande ou trop petite/ },
  { what: 'a short table', table: '1 2 3\n', input: [], en: /table file ends before row 1 of the table has its six numbers/, fr: /se termine avant que la ligne 1 de la table/ },
  { what: 'a letter in the table', table: WORKED_TABLE.replace('6.25', 'z6.25'), input: [], en: /row 2 of the table: "z"/, fr: /la ligne 2 de la table : « z »/ },
];

test('each report explained in English and in French, from the program\'s state alone', async () => {
  for (const c of CASES) {
    const result = await runProgram(module, {
      table: encode(c.table ?? WORKED_TABLE),
      input: c.input.map((l) => (l === END_OF_INPUT ? l : encode(`${l}\n`))),
    });
    assert.notEqual(result.state.reported, 0, `${c.what}: a report`);
    assert.match(explainReport(result.state, 'en'), c.en, c.what);
    assert.match(explainReport(result.state, 'fr'), c.fr, c.what);
  }
  const fine = await runProgram(module, { table: encode(WORKED_TABLE), input: [] });
  assert.equal(explainReport(fine.state, 'fr'), null, 'no report, nothing to explain');
  assert.deepEqual(missingWords(REPORT_WORDS), { en: [], fr: [] });
});
