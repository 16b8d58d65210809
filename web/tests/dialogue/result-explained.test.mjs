// What a finished run's proposal means, from real runs of the program: the
// change of each dimension with its verb, and the proposals and answers the
// page names as implausible beside the program's report.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { runProgram } from '../../src/host/run-program.js';
import { aboutProposal, explainResult, RESULT_WORDS } from '../../src/dialogue/result-explained.js';
import { missingWords } from '../../src/language/words.js';
import { WASM, WORKED_ANSWERS, WORKED_TABLE } from '../paths.mjs';

const module = await WebAssembly.compile(readFileSync(WASM));
const encode = (s) => new TextEncoder().encode(s);
const [deviations] = WORKED_ANSWERS;

async function explained(answers, language = 'en') {
  const result = await runProgram(module, { table: encode(WORKED_TABLE), input: [...answers.map((a) => encode(`${a}\n`)), encode('\n')] });
  assert.equal(result.status, 0, `${answers.join(' / ')}: a normal end`);
  assert.notEqual(result.proposal, null);
  return explainResult(result.values, result.proposal, language);
}

const CASES = [
  {
    what: 'the worked example',
    answers: WORKED_ANSWERS,
    en: ['Narrow the small end by 0.23 mm.', 'Narrow the large end by 1.06 mm.', 'Shorten the bocal by 3.82 mm.'],
    fr: ['Rétrécir le petit bout de 0,23 mm.', 'Rétrécir le gros bout de 1,06 mm.', 'Raccourcir le bocal de 3,82 mm.'],
    remarks: [],
  },
  {
    what: 'ten times the deviations: a large end below zero',
    answers: ['-40 110 63 -69 -14 86', '4.25', '9.5', '120'],
    en: ['Narrow the small end by 2.31 mm.', 'Narrow the large end by 10.60 mm.', 'Shorten the bocal by 38.19 mm.'],
    remarks: [/small-end diameter changes by 54 %/, /proposed large-end diameter is -1.100 mm, at or below zero/, /large-end diameter changes by 112 %/, /length changes by 32 %/],
    frRemarks: [/Le diamètre au petit bout change de 54 %/, /Le diamètre au gros bout proposé vaut -1,100 mm/, /Le diamètre au gros bout change de 112 %/, /La longueur change de 32 %/],
  },
  {
    what: 'the diameters swapped and the length in cm',
    answers: [deviations, '9.5', '4.25', '12'],
    remarks: [/large-end diameter changes by 25 %/, /length changes by 32 %/, /small-end diameter answered \(9.5 mm\) is not smaller than the large-end diameter \(4.25 mm\)/, /length answered \(12 mm\) .* centimetres \(120 mm/],
  },
  {
    what: 'deviations of the other sign: dimensions that must grow',
    answers: ['4 -11 -6.3 6.9 1.4 -8.6', '4.25', '9.5', '120'],
    en: ['Widen the small end by 0.23 mm.', 'Widen the large end by 1.06 mm.', 'Lengthen the bocal by 3.82 mm.'],
    remarks: [/makes the small-end diameter larger, by 0.23 mm/, /makes the large-end diameter larger, by 1.06 mm/, /makes the length larger, by 3.82 mm/],
    frRemarks: [/agrandit le diamètre au petit bout de 0,23 mm/, /agrandit le diamètre au gros bout/, /agrandit la longueur de 3,82 mm/],
  },
  {
    what: 'no deviation: nothing to change',
    answers: ['0 0 0 0 0 0', '4.25', '9.5', '120'],
    en: ['Keep the small-end diameter as it is.', 'Keep the large-end diameter as it is.', 'Keep the length as it is.'],
    remarks: [],
  },
];

test('each dimension\'s change with its verb, and the implausible proposals and answers named, in English and French', async () => {
  for (const c of CASES) {
    const en = await explained(c.answers);
    if (c.en) assert.deepEqual(en.changes.map((x) => x.text), c.en, c.what);
    assert.equal(en.remarks.length, c.remarks.length, `${c.what}: ${JSON.stringify(en.remarks)}`);
    c.remarks.forEach((r, i) => assert.match(en.remarks[i], r, c.what));
    const fr = await explained(c.answers, 'fr');
    if (c.fr) assert.deepEqual(fr.changes.map((x) => x.text), c.fr, c.what);
    (c.frRemarks ?? []).forEach((r, i) => assert.match(fr.remarks[i], r, c.what));
  }
});

test('a proposal that is not a number gives no change to make', async () => {
  const zeros = WORKED_TABLE.split('\n').map((l, i) => (i === 2 ? '0 0 0 0 0 0' : l)).join('\n');
  const result = await runProgram(module, { table: encode(zeros), input: [...WORKED_ANSWERS.map((a) => encode(`${a}\n`)), encode('\n')] });
  assert.equal(result.status, 0);
  assert.deepEqual(explainResult(result.values, result.proposal, 'en'), { changes: [], remarks: [] });
});

test('the words of the result complete in both languages, the half step and the sign said', () => {
  assert.deepEqual(missingWords(RESULT_WORDS), { en: [], fr: [] });
  const about = aboutProposal('en');
  assert.match(about.half, /one half of the least-squares correction/);
  assert.match(about.sign, /positive deviation means the note is sharp/);
  assert.match(aboutProposal('fr').half, /moitié de la correction des moindres carrés/);
});
