// The page's own texts put in by applyWords: text and attributes of the
// elements that name their words, nothing else.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { applyWords } from '../../src/language/apply.js';
import { wordsOf } from '../../src/language/words.js';

// Just enough of a document: elements with a text, attributes and a dataset.
function element(dataset, text = '') {
  const attributes = new Map();
  return { dataset, textContent: text, setAttribute: (n, v) => attributes.set(n, v), attributes };
}

test('each element that names its words gets them, text and attributes; others stay as they are', () => {
  const say = wordsOf({ en: { save: 'Save', name: 'Bocal name', hint: 'as you mark it' }, fr: { save: 'Enregistrer', name: 'Nom du bocal', hint: 'tel que vous le marquez' } }, 'fr');
  const button = element({ words: 'save' }, 'Save');
  const input = element({ wordsAttr: ' aria-label:name  placeholder:hint ' });
  const terminal = element({}, 'donner les ecarts');
  const root = {
    querySelectorAll: (selector) => ({ '[data-words]': [button], '[data-words-attr]': [input] })[selector] ?? [],
  };
  applyWords(root, say);
  assert.equal(button.textContent, 'Enregistrer');
  assert.deepEqual([...input.attributes], [['aria-label', 'Nom du bocal'], ['placeholder', 'tel que vous le marquez']]);
  assert.equal(terminal.textContent, 'donner les ecarts');
  assert.throws(() => applyWords({ querySelectorAll: (s) => (s === '[data-words]' ? [element({ words: 'nowhere' })] : []) }, say), /no words for nowhere/);
});
