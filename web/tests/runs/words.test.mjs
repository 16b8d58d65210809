// The record's words in both languages: the same situation said in English
// and in French by the models and the estimate, numbers with a decimal
// comma in French, a temperature typed either way, the failures of the
// store, the CSV and the workbook said in the page's language from their
// words, and both catalogues complete.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { memoryStore } from '../../src/runs/store.js';
import {
  changedRun, deleteQuestion, mergeText, persistenceText, readTemperature, RunRecord, runMarks, SAVE_REMINDER,
} from '../../src/runs/panel-model.js';
import { estimatePanel, learnedFromText, withError } from '../../src/runs/estimate-panel.js';
import { learnTable } from '../../src/runs/estimate.js';
import { csvToRuns, runsToCsv } from '../../src/runs/csv.js';
import { readWorkbook, workbookText } from '../../src/runs/workbook.js';
import { numberText } from '../../src/runs/view-parts.js';
import { messageOf, RUNS_WORDS } from '../../src/runs/words.js';
import { missingWords, wordsOf } from '../../src/language/words.js';
import { CONSTANTS, runsFrom, TABLE } from '../bocal-runs.mjs';
import { gaussian, seededRandom } from '../tones.mjs';
import { counter, measurement, run as runOf } from './fixtures.mjs';

// Runs with ids of their own.
const ids = counter('w');
const run = (fields = {}) => runOf(fields, ids);

test('both catalogues hold every key', () => {
  assert.deepEqual(missingWords(RUNS_WORDS), { en: [], fr: [] });
});

async function recordOf(language, runs) {
  const model = new RunRecord(memoryStore(null), { language });
  for (const r of runs) assert.equal((await model.keep(r)).ok, true);
  return model;
}

const three = () => [0, 1, 2].map((i) => run({ bocal: String(i + 1), instrument: i ? 'basson' : 'contrebasson', date: `2027-01-1${i}T10:00:00.000Z` }));

test('the list\'s words, the same situation in each language', async () => {
  const cases = [
    { what: 'every run listed', filter: {}, en: ['3 runs kept, oldest first', 'Delete all runs', /^Delete all 3 runs\? They cannot/], fr: ['3 essais gardés, du plus ancien au plus récent', 'Supprimer tous les essais', /^Supprimer les 3 essais \? Ils ne pourront pas/] },
    { what: 'one instrument', filter: { instrument: 'basson' }, en: ['2 runs of the 3 kept, oldest first', 'Delete the 2 runs listed', /^Delete the 2 runs listed\?/], fr: ['2 essais sur les 3 gardés, du plus ancien au plus récent', 'Supprimer les 2 essais affichés', /^Supprimer les 2 essais affichés \?/] },
    { what: 'one run listed', filter: { instrument: 'contrebasson' }, en: ['1 run of the 3 kept, oldest first', 'Delete the 1 run listed', /^Delete the 1 run listed\? They/], fr: ['1 essai sur les 3 gardés, du plus ancien au plus récent', 'Supprimer l’essai affiché', /^Supprimer l’essai affiché \? Il ne pourra pas/] },
  ];
  for (const c of cases) {
    for (const language of ['en', 'fr']) {
      const model = await recordOf(language, three());
      model.setFilter(c.filter);
      const [caption, label, question] = c[language];
      assert.equal(model.caption(), caption, `${c.what}, ${language}`);
      assert.equal(model.deleteListedLabel(), label, `${c.what}, ${language}`);
      assert.match(model.deleteListedQuestion(), question, `${c.what}, ${language}`);
    }
  }
});

test('the reminder to save, the marks, a deletion asked, a merge and the storage, in each language', async () => {
  const runs = Array.from({ length: SAVE_REMINDER }, (_, i) => run({ date: `2027-01-1${i}T10:00:00.000Z` }));
  const marked = run({ fit: 'out', flags: { decimalComma: true, report: true } });
  const plan = { counts: { added: 1, updated: 2, unchanged: 0, deleted: 1, refused: 0 }, conflicts: [{ bocal: '3', date: '2027-01-14T20:00:00.000Z' }, { bocal: '', date: '2027-01-14T20:00:00.000Z' }] };
  const say = {
    en: {
      workbook: /^5 changes to the runs not yet in a saved workbook \(none saved yet\): save the workbook now/,
      marks: 'left out, decimal comma, no usable proposal',
      question: /^Delete bocal 2 \(2027-01-\d\d \d\d:\d\d, first try\)\? It cannot be brought back/,
      merge: /^book\.json: 1 run added, 2 updated, 1 deleted as in the file\. 2 runs changed both here and in the file, .*: bocal 3 of 2027-01-\d\d \d\d:\d\d; a run of /,
      refused: /did not promise .* Save the workbook/,
      temperature: 'The run was not changed: the temperature is not a number of degrees Celsius.',
    },
    fr: {
      workbook: /^5 modifications des essais pas encore dans un classeur enregistré \(aucun enregistré pour l’instant\) : enregistrez le classeur maintenant/,
      marks: 'écarté, virgule décimale, pas de proposition utilisable',
      question: /^Supprimer bocal 2 \(2027-01-\d\d \d\d:\d\d, first try\) \? Il ne pourra pas être récupéré/,
      merge: /^book\.json : 1 essai ajouté, 2 mis à jour, 1 supprimé comme dans le fichier\. 2 essais modifiés ici et dans le fichier, .*: bocal 3 du 2027-01-\d\d \d\d:\d\d; un essai du /,
      refused: /n’a pas promis .* Enregistrez le classeur/,
      temperature: 'L’essai n’a pas été modifié : la température n’est pas un nombre de degrés Celsius.',
    },
  };
  for (const language of ['en', 'fr']) {
    const expected = say[language];
    const model = await recordOf(language, runs);
    assert.match(model.workbookText(), expected.workbook, language);
    assert.equal(runMarks(marked, language), expected.marks);
    assert.match(deleteQuestion(runs[0], 1, language), expected.question);
    assert.match(mergeText('book.json', plan, language), expected.merge);
    assert.match(persistenceText(false, false, language), expected.refused);
    const typed = { bocal: '', instrument: '', note: '', reed: '', player: '', fit: 'auto', temperature: 'tiède' };
    assert.equal(changedRun(runs[0], typed, '2027-02-01T00:00:00.000Z', language).error, expected.temperature);
  }
});

test('a temperature typed with a comma or a point is the same number; the list\'s values take a comma in French', () => {
  const cases = [['21,5', 21.5], ['21.5', 21.5], [' -3,25 ', -3.25], ['\u22123,25', -3.25], ['', null], ['20 °C', undefined], ['1e3', undefined], ['2,5,1', undefined]];
  for (const [typed, value] of cases) assert.equal(readTemperature(typed), value, typed);
  const changed = changedRun(run(), { bocal: '', instrument: '', note: '', reed: '', player: '', fit: 'auto', temperature: '19,5' }, '2027-02-01T00:00:00.000Z', 'fr');
  assert.equal(changed.run.conditions.temperature, 19.5);
  const values = [[Math.fround(6.3), '6.3', '6,3'], [Math.fround(-120.5), '-120.5', '-120,5'], [4, '4', '4'], [-0, '-0', '-0'], [null, '—', '—'], [NaN, 'NaN', 'NaN']];
  for (const [v, en, fr] of values) {
    assert.equal(numberText(v), en);
    assert.equal(numberText(v, 'fr'), fr);
  }
});


test('the learned table said in each language: the same figures, a comma for the decimals in French', () => {
  const truth = [[60.21, 56.67, 39.26, 49.65, 60.36, 28.35], [3.7, 10.51, 14.95, 5.7, 8.86, 4.47], [-5.12, -4.99, -3.32, -5.86, -4.03, -5.31]];
  const runs = runsFrom(truth, 16, 2);
  const english = estimatePanel(learnTable(runs, TABLE), 'en');
  const french = estimatePanel(learnTable(runs, TABLE, { language: 'fr' }), 'fr');
  assert.deepEqual(french.rows.map((r) => r.name), ['diamètre au petit bout', 'diamètre au gros bout', 'longueur']);
  // Each figure of the English, with its point made a comma, is the French's.
  const figures = (text) => text.match(/[−+-]?\d+(?:[.,]\d+)?/g);
  assert.match(english.scatter, /^Measuring scatter: 0\.\d+ cent \(68% between/);
  assert.match(french.scatter, /^Dispersion des mesures : 0,\d+ cent \(68 % entre 0,\d+ et 0,\d+\) ; les résidus .* sur 72 degrés de liberté\.$/);
  assert.deepEqual(figures(french.scatter), figures(english.scatter).map((t) => t.replace('.', ',')));
  assert.match(french.rows[0].cells[0].inUse, /^48,50\d*$/);
  assert.match(french.rows[2].cells[0].inUse, /^\u22124,75\d*$/);
  assert.equal(withError(-4.7512, 0.234, 'fr'), '\u22124,75 \u00b1 0,23');
  assert.equal(french.adopt.offered, english.adopt.offered);
  assert.match(french.adopt.text, /^Adoptez la table apprise : l’adopter déplace la prochaine proposition de \d+,\d+ mm, soit \d+,\d fois/);
  assert.match(english.adopt.text, /^Adopt the learned table: adopting it moves the next proposal by \d+\.\d+ mm, \d+\.\d times/);
  assert.deepEqual(figures(french.adopt.text), figures(english.adopt.text).map((t) => t.replace('.', ',')));
  assert.match(french.proposals[0].text, /^Avec la table utilisée : diamètre au petit bout \d+,\d+ ± \d+,\d+ mm, diamètre au gros bout .* mm, longueur .* mm$/);
  assert.equal(french.messages.length, english.messages.length);
  assert.ok(french.messages.every((m) => /^Ces essais /.test(m)), french.messages.join(' | '));
});

test('what the estimate leaves open, and a run that does not fit, said in each language', () => {
  const random = seededRandom(5);
  // Runs that vary the length alone: the two diameters are left open.
  const lengthOnly = Array.from({ length: 6 }, (_, i) => ({
    id: `l${i}`,
    dimensions: { d0: 2.8, dL: 8.6, l: 118 + 2 * i },
    deviations: CONSTANTS.map((c, j) => c + TABLE[2][j] * 2 * i + 0.3 * gaussian(random)),
  }));
  const cases = [
    { runs: lengthOnly, en: /vary only the length: they do not determine the effects of the small-end diameter and the large-end diameter/, fr: /ne font varier que la longueur : ils ne déterminent pas les effets du diamètre au petit bout et du diamètre au gros bout/ },
    { runs: lengthOnly.slice(0, 1), en: /^1 run: learning needs at least two/, fr: /^1 essai : il en faut au moins deux/ },
  ];
  for (const c of cases) {
    for (const language of ['en', 'fr']) {
      const result = learnTable(c.runs, TABLE, { language });
      const said = result.usable ? [...result.determined, ...result.undetermined].join(' | ') : result.reason;
      assert.match(said, c[language], `${language}: ${said}`);
    }
  }
  const runs = runsFrom(TABLE, 12, 9);
  runs[4].deviations = runs[4].deviations.map((d, j) => d + (j === 2 ? 9 : 0));
  const en = learnTable(runs, TABLE, { nameOf: () => 'bocal 5' });
  const fr = learnTable(runs, TABLE, { nameOf: () => 'bocal 5', language: 'fr' });
  assert.match(en.outliers[0].text, /^bocal 5 stands \d+\.\d standard deviations beyond the other runs \(most at la1\)/);
  assert.match(fr.outliers[0].text, /^bocal 5 s’écarte de \d+,\d écarts types des autres essais \(surtout sur la1\)/);
  const learning = { instrument: 'basson', used: runs, left: [runs[0]], others: 2 };
  assert.equal(learnedFromText(learning, '', 'en'), 'Learned from 12 runs of the basson; 1 left out (marked, left out by you, or holding a value that is not a number); 2 of other instruments not used (choose the instrument in "Instrument shown").');
  assert.equal(learnedFromText(learning, '', 'fr'), 'Apprise de 12 essais du basson ; 1 écarté (marqué, écarté par vous, ou contenant une valeur qui n’est pas un nombre) ; 2 d’autres instruments non utilisés (choisissez l’instrument dans « Instrument affiché »).');
});

// A workbook of a run typed by hand and one measured with the tuner, as
// JSON data changed by f, and the measured run's CSV.
function workbookWith(f) {
  const d = JSON.parse(workbookText({ runs: [runOf({}, counter('w-wb')), runOf({ measurement: measurement() }, counter('w-m'))], table: '', tuner: null }));
  f(d);
  return JSON.stringify(d);
}
const measuredCsv = runsToCsv([runOf({ measurement: measurement() })]);

// The error a read throws, said in the language.
function failed(read, language) {
  try {
    read();
  } catch (e) {
    return { english: e.message, said: messageOf(wordsOf(RUNS_WORDS, language), e) };
  }
  return null;
}

test('a CSV or workbook that cannot be read, and a store that refuses, said in each language', async () => {
  const header = 'date,note';
  const cases = [
    { what: 'an empty file', read: () => csvToRuns(''), en: 'line 1: the file is empty; the header line is missing', fr: 'ligne 1 : le fichier est vide ; la ligne d’en-tête manque' },
    { what: 'a wrong header', read: () => csvToRuns(`${header},x\r\n`), en: 'line 1, field 3: the header has "x" where "sd0_re1" belongs', fr: 'ligne 1, champ 3 : l’en-tête a « x » là où doit figurer « sd0_re1 »' },
    { what: 'a quote left open', read: () => csvToRuns('"date'), en: 'line 1, field 1: a quoted field is not closed', fr: 'ligne 1, champ 1 : un champ entre guillemets n’est pas fermé' },
    { what: 'not JSON', read: () => readWorkbook('{'), en: /^the workbook is not JSON text \(/, fr: /^le classeur n’est pas un texte JSON \(/ },
    { what: 'another format', read: () => readWorkbook('{"format":"other"}'), en: 'the file\'s format is "other", not "bocal-workbook": it is not a workbook', fr: 'le format du fichier est "other", et non "bocal-workbook" : ce n’est pas un classeur' },
    { what: 'a later version', read: () => readWorkbook('{"format":"bocal-workbook","version":2}'), en: 'the workbook has version 2; this page reads version 1 only', fr: 'le classeur est de version 2 ; cette page ne lit que la version 1' },
    // A run of the file at fault: where, and what, in the page's language.
    { what: 'a note that is a number', read: () => readWorkbook(workbookWith((d) => { d.runs[0].note = 1; })), en: 'run 1: note is 1, not a text', fr: 'essai 1 : note vaut 1, et non un texte' },
    { what: 'a short table row', read: () => readWorkbook(workbookWith((d) => d.runs[1].table[1].pop())), en: 'run 2: table row 2 has 5 values, not 6', fr: 'essai 2 : table, ligne 2 a 5 valeurs, et non 6' },
    { what: 'a date not ISO', read: () => readWorkbook(workbookWith((d) => { d.runs[0].date = '14/01/2027'; })), en: 'run 1: date "14/01/2027" is not an ISO 8601 date', fr: 'essai 1 : date "14/01/2027" n’est pas une date ISO 8601' },
    { what: 'a deviation spelled out', read: () => readWorkbook(workbookWith((d) => { d.runs[0].deviations[2] = 'Infinity'; })), en: 'run 1: deviations[3] is "Infinity", not a number, "NaN", "Inf", "-Inf" or "-0"', fr: 'essai 1 : deviations[3] vaut "Infinity", et non un nombre, "NaN", "Inf", "-Inf" ou "-0"' },
    { what: 'a run twice', read: () => readWorkbook(workbookWith((d) => d.runs.push(d.runs[0]))), en: 'run 3: id "w-wb-1" is also run 1\'s', fr: 'essai 3 : l’identifiant "w-wb-1" est déjà celui d’un autre enregistrement (essai 1)' },
    { what: 'a deletion without its date', read: () => readWorkbook(workbookWith((d) => { d.deleted = [{ id: 'x' }]; })), en: 'deletion 1: deleted undefined is not an ISO 8601 date', fr: 'suppression 1 : deleted undefined n’est pas une date ISO 8601' },
    { what: 'too few takes of a note', read: () => readWorkbook(workbookWith((d) => d.runs[1].measurement.notes[1].takes.pop())), en: 'run 2: measurement.notes[2].takes holds 2 takes, fewer than the 3 each note was to be taken', fr: 'essai 2 : measurement.notes[2].takes contient 2 prises, moins que les 3 prises demandées pour chaque note' },
    { what: 'a spread below zero', read: () => readWorkbook(workbookWith((d) => { d.runs[1].measurement.notes[0].spread = -1; })), en: 'run 2: measurement.notes[1].spread is -1: a spread between takes is never below zero', fr: 'essai 2 : measurement.notes[1].spread vaut -1 : un écart entre les prises n’est jamais négatif' },
    { what: 'a number of takes in a CSV line', read: () => csvToRuns(measuredCsv.replace(',auto,3,', ',auto,2.5,')), en: 'line 2: measurement.takes is 2.5, not a whole number from 1 to 9', fr: 'ligne 2 : measurement.takes vaut 2.5, et non un nombre entier de 1 à 9' },
    { what: 'a take in words in a CSV line', read: () => csvToRuns(measuredCsv.replace(',10.2 11.05 12.6,', ',10.2 x 12.6,')), en: 'line 2, field 53 (takes_re1): "10.2 x 12.6" is not a list of numbers of cents separated by spaces (each with a decimal point)', fr: 'ligne 2, champ 53 (takes_re1) : « 10.2 x 12.6 » n’est pas une suite de nombres de cents séparés par des espaces (chacun avec un point décimal)' },
  ];
  for (const c of cases) {
    const en = failed(c.read, 'en');
    const fr = failed(c.read, 'fr');
    assert.ok(en && fr, c.what);
    assert.equal(en.said, en.english, `${c.what}: the English is the message`);
    for (const [language, got] of [['en', en], ['fr', fr]]) {
      if (c[language] instanceof RegExp) assert.match(got.said, c[language], c.what);
      else assert.equal(got.said, c[language], c.what);
    }
  }
  // A field of numbers that is not one, in each CSV convention.
  const text = runsToCsv([run()], 'fr').replace(/;12;/, ';douze;');
  assert.match(failed(() => csvToRuns(text), 'en').said, /^line 2, field 21 \(dev_re1\): "douze" is not a number \(with a decimal comma or point\), NaN, Inf or -Inf$/);
  assert.match(failed(() => csvToRuns(text), 'fr').said, /^ligne 2, champ 21 \(dev_re1\) : « douze » n’est pas un nombre \(avec une virgule ou un point décimal\), NaN, Inf ou -Inf$/);

  const store = memoryStore(null);
  const gone = run();
  await store.remove([gone.id]);
  const done = await store.put(gone);
  assert.equal(done.ok, false);
  assert.equal(messageOf(wordsOf(RUNS_WORDS, 'en'), done), done.message);
  assert.equal(messageOf(wordsOf(RUNS_WORDS, 'fr'), done), 'Cet essai a été supprimé entre-temps : il n’a pas été gardé à nouveau.');
  const refused = memoryStore(null, () => { throw new Error('bad JSON'); });
  assert.equal(messageOf(wordsOf(RUNS_WORDS, 'fr'), refused.migrated), 'Les essais gardés par une version précédente de la page n’ont pas pu être lus : bad JSON.');
});
