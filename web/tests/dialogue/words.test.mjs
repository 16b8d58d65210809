// The words of the page around the console, in English and French: each
// catalogue complete in both, every word the page's markup names found in
// the catalogue of its part, the French really French, and the dialogue's
// models speaking the page's language while what they send the program is
// the same in both.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { missingWords, wordsOf } from '../../src/language/words.js';
import { DIALOGUE_WORDS } from '../../src/dialogue/words.js';
import { CONSOLE_WORDS } from '../../src/console/words.js';
import { STATUS_WORDS, exitText } from '../../src/dialogue/run-status.js';
import { FLOW_WORDS } from '../../src/dialogue/answer-flow.js';
import { SHEET_WORDS } from '../../src/dialogue/run-sheet.js';
import { RUNS_WORDS } from '../../src/runs/words.js';
import { TUNER_WORDS } from '../../src/tuner/words.js';
import { FORM_FIELDS, fieldProblem, submission } from '../../src/dialogue/answer-form.js';
import { tableMessage } from '../../src/dialogue/table-editor.js';
import { resultMeaning, shownText } from '../../src/dialogue/result-view.js';

const CATALOGUES = { DIALOGUE_WORDS, CONSOLE_WORDS, STATUS_WORDS, FLOW_WORDS, SHEET_WORDS };
const PAGE = readFileSync(new URL('../../src/page.html', import.meta.url), 'utf8');

test('the dialogue\'s and the console\'s catalogues hold every key in both languages', () => {
  for (const [name, catalogue] of Object.entries(CATALOGUES)) {
    assert.deepEqual(missingWords(catalogue), { en: [], fr: [] }, name);
  }
});

// The same text in both languages is a word left untranslated, but for
// the few that are the same in French.
const SAME_IN_FRENCH = new Set(['version', 'colNote']);
test('every French text of the page\'s own catalogues differs from the English, but for words French shares', () => {
  for (const catalogue of [DIALOGUE_WORDS, CONSOLE_WORDS]) {
    const same = Object.keys(catalogue.en).filter((key) => typeof catalogue.en[key] === 'string' && catalogue.en[key] === catalogue.fr[key]);
    assert.deepEqual(same.filter((key) => !SAME_IN_FRENCH.has(key)), []);
  }
});

// Every key the markup names is in the catalogue that puts it in: the
// record's in its panel and dialogs, the page's elsewhere, the tuner's in
// the measuring section (its own part). A key neither has would throw as
// the page sets itself up.
test('every word the page\'s markup names is in a catalogue, and every text of the page outside the tuner names one', () => {
  const keys = [...PAGE.matchAll(/data-words="([^"]+)"/g)].map((m) => m[1]);
  const attrs = [...PAGE.matchAll(/data-words-attr="([^"]+)"/g)].flatMap((m) => m[1].split(/\s+/).map((pair) => pair.split(':')[1]));
  assert.ok(keys.length > 60, `${keys.length} elements name their words`);
  const known = (key) => key in DIALOGUE_WORDS.en || key in CONSOLE_WORDS.en || key in RUNS_WORDS.en || key in TUNER_WORDS.en;
  assert.deepEqual([...keys, ...attrs].filter((key) => !known(key)), []);
  // The static text the page outside the tuner and the record shows (the
  // title is put in by applyPageWords, from the key title): each
  // button, legend, heading, caption and paragraph with text of its own
  // names its words (or is the language switch, said in both).
  const outside = PAGE.slice(0, PAGE.indexOf('<section id="measure"')) + PAGE.slice(PAGE.indexOf('<section id="answers-section"'), PAGE.indexOf('<section id="history"'));
  const untranslated = [...outside.matchAll(/<(button|legend|h[1-3]|caption|p|label|th|span|a|title)\b([^>]*)>([^<]+)</g)]
    .filter(([, , attributes, text]) => text.trim() !== '' && !/data-words=|lang="|data-language/.test(attributes))
    .map(([, tag, , text]) => `${tag}: ${text.trim()}`)
    .filter((t) => !/^(h1: bocal|title: bocal: correction of a bocal from six notes|label: re1|label: fa#1|label: la1|label: re2|label: fa#2|label: la2)$/.test(t));
  assert.deepEqual(untranslated, []);
});

const form = (texts) => Object.fromEntries(FORM_FIELDS.map((id, i) => [id, texts[i] ?? '']));
const LABELS = Object.fromEntries(FORM_FIELDS.map((id) => [id, id]));
test('the answer form in French: its messages are French, and a decimal comma in any field is sent as a point, as in English', () => {
  const values = form(['-4', '6,3', '0', '12,5', '+3', '-1e1', '8,5', '10,25', '300']);
  const english = submission(values, { running: true, waiting: 0, labels: LABELS });
  const french = submission(values, { running: true, waiting: 0, labels: LABELS, language: 'fr' });
  assert.deepEqual(french.lines, ['-4 6.3 0 12.5 +3 -1e1', '8.5', '10.25', '300']);
  assert.deepEqual(french.lines, english.lines);
  assert.equal(french.message, 'Envoyé au programme : 4 lignes.');
  assert.equal(english.message, 'Sent 4 lines to the program.');
  assert.equal(fieldProblem('6,3', 'fr'), '');
  assert.equal(fieldProblem('6;3', 'fr'), 'Ce n’est pas un nombre : écrivez un nombre, comme -4, 6,3 ou 6.3.');
  const wrong = submission({ ...values, 'dev-2': '', 'dim-l': 'x' }, { running: true, waiting: 0, labels: LABELS, language: 'fr' });
  assert.equal(wrong.message, 'Des réponses manquent ou ne sont pas des nombres : dev-2, dim-l.');
  assert.equal(wrong.fields['dev-2'], 'Manquant : écrivez un nombre, comme -4, 6,3 ou 6.3.');
  assert.equal(wrong.lines, null);
  assert.match(submission(values, { running: true, waiting: null, labels: LABELS, language: 'fr' }).message, /^La console n’est pas à une question/);
});

test('the exit status, the table\'s check and an unusable result said in French', () => {
  const cases = [
    [{ status: 0, trap: null }, 'Exit status 0: normal end.', 'Code de retour 0 : fin normale.'],
    [{ status: 12, trap: null }, 'Exit status 12: serious error (level S).', 'Code de retour 12 : erreur grave (niveau S).'],
    [{ status: 99, trap: null }, 'Exit status 99: exit status.', 'Code de retour 99 : code de retour.'],
  ];
  for (const [end, en, fr] of cases) {
    assert.equal(exitText(end), en);
    assert.equal(exitText(end, 'fr'), fr);
  }
  assert.equal(tableMessage({ ok: true }, '1 2 3', { edited: true, running: true, language: 'fr' }).text,
    'La table se lit comme trois lignes de six nombres. Cette exécution garde la table avec laquelle elle a commencé ; le changement vaut pour l’exécution suivante.');
  const comma = tableMessage({ ok: true }, '6,25 8,5', { edited: false, running: false, language: 'fr' });
  assert.equal(comma.state, 'warning');
  assert.match(comma.text, /Une virgule sépare deux chiffres \(comme dans 8,5\)/);
  const nan = { dimensions: [{ text: 'NaN' }], predicted: [] };
  assert.match(resultMeaning(nan, [1, NaN], 'fr'), /^Le rapport ne donne aucune proposition utilisable.*Un écart lu n’était pas un nombre fini/);
  assert.equal(resultMeaning({ dimensions: [{ text: '1.5' }], predicted: [{ text: '2.0' }] }, null, 'fr'), null);
});

test('a number the program printed is shown with a decimal comma in French, and anything else as printed', () => {
  const cases = [['  4.600', '  4,600', '  4.600'], ['-12.5', '-12,5', '-12.5'], ['******', '******', '******'], ['NaN', 'NaN', 'NaN'], ['300', '300', '300']];
  for (const [printed, fr, en] of cases) {
    assert.equal(shownText(printed, 'fr'), fr);
    assert.equal(shownText(printed, 'en'), en);
  }
});

test('the page\'s title and the console\'s words in each language', () => {
  assert.equal(wordsOf(DIALOGUE_WORDS, 'fr')('title'), 'bocal : correction d’un bocal à partir de six notes');
  assert.equal(wordsOf(CONSOLE_WORDS, 'fr')('open'), 'Afficher la console du programme');
  assert.equal(wordsOf(DIALOGUE_WORDS, 'fr')('sent', { count: 1 }), 'Envoyé au programme : une ligne.');
});
