// The page's languages: which one a visit takes, a part's words with their
// values and their fallback, and numbers written and read in each.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { keepLanguage, keptLanguage, pageLanguage } from '../../src/language/language.js';
import { missingWords, wordsOf } from '../../src/language/words.js';
import { decimalText, numberText } from '../../src/language/numbers.js';

test('the language: the one kept, else the browser\'s first that the page has, else English', () => {
  const cases = [
    [['fr-CH', 'en'], null, 'fr'], [['de-DE', 'fr'], null, 'fr'], [['de', 'it'], null, 'en'],
    [[], null, 'en'], [undefined, null, 'en'], [['fr'], 'en', 'en'], [['en-GB'], 'fr', 'fr'], [['FR-ca'], 'xx', 'fr'],
  ];
  for (const [preferred, kept, expected] of cases) assert.equal(pageLanguage(preferred, kept), expected, `${preferred} / ${kept}`);
  const kept = new Map();
  const storage = () => ({ getItem: (k) => kept.get(k) ?? null, setItem: (k, v) => kept.set(k, v) });
  assert.equal(keepLanguage(storage, 'fr'), true);
  assert.equal(keptLanguage(storage), 'fr');
  const refused = () => { throw new Error('SecurityError'); };
  assert.equal(keepLanguage(refused, 'fr'), false);
  assert.equal(keptLanguage(refused), null);
});

test('words: values put in, French falling back to English, a missing key a fault; the catalogues\' gaps named', () => {
  const catalogue = {
    en: { hello: 'Hello {name}', runs: ({ n }) => (n === 1 ? 'one run' : `${n} runs`), only: 'English only' },
    fr: { hello: 'Bonjour {name}', runs: ({ n }) => (n <= 1 ? `${n} essai` : `${n} essais`) },
  };
  const fr = wordsOf(catalogue, 'fr');
  assert.equal(fr('hello', { name: 'Anne' }), 'Bonjour Anne');
  assert.equal(fr('runs', { n: 0 }), '0 essai');
  assert.equal(wordsOf(catalogue, 'en')('runs', { n: 1 }), 'one run');
  assert.equal(fr('only'), 'English only');
  assert.equal(fr('hello'), 'Bonjour {name}', 'a value not given stays named');
  assert.throws(() => fr('nowhere'), /no words for nowhere/);
  assert.deepEqual(missingWords(catalogue), { en: [], fr: ['only'] });
});

test('numbers: a decimal comma in French, a point in English; a comma or a point read, a point sent', () => {
  const written = [
    [8.5, 'fr', 1, '8,5'], [8.5, 'en', 1, '8.5'], [-0.25, 'fr', 2, '\u22120,25'], [-3, 'en', undefined, '\u22123'],
    [4.019, 'fr', undefined, '4,019'], [null, 'fr', 1, ''], [NaN, 'en', 1, 'NaN'], [-Infinity, 'fr', 1, '\u2212∞'],
  ];
  for (const [value, language, decimals, text] of written) assert.equal(numberText(value, language, decimals), text, `${value} ${language}`);
  assert.equal(numberText(-1.5, 'fr', 1, { typographic: false }), '-1,5');
  const read = [['6,3', '6.3'], ['6.3', '6.3'], [' -4 ', '-4'], ['\u22124,25', '-4.25'], ['1e3', '1e3'], ['.5', '.5'],
    ['4,25,1', null], ['12.5mm', null], ['', null], ['nan', null], ['1 2', null]];
  for (const [raw, sent] of read) assert.equal(decimalText(raw), sent, raw);
});
