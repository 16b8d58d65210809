// The page's own words put in, in its language, and the switch between its
// two languages. The language is chosen once, at the start, and set on the
// page's root element; switching keeps the choice and reloads the page,
// whose every part then starts in the new language. A run under way in the
// console with answers typed would start again: that is said first, and the
// page reloads only when the maker asks again.
import { applyWords } from '../language/apply.js';
import { keepLanguage } from '../language/language.js';
import { wordsOf } from '../language/words.js';
import { CONSOLE_WORDS } from '../console/words.js';
import { DIALOGUE_WORDS } from './words.js';

// The parts of the page whose words are the dialogue's and the console's
// (the record and the tuner put in their own).
const ROOTS = ['run-sheet', 'console', 'intro', 'answers-section', 'result', 'table-editor'];

export function applyPageWords(doc, language) {
  const dialogue = wordsOf(DIALOGUE_WORDS, language);
  const consoleWords = wordsOf(CONSOLE_WORDS, language);
  const say = (key) => (key in CONSOLE_WORDS.en ? consoleWords(key) : dialogue(key));
  doc.title = dialogue('title');
  const skip = doc.getElementById('skip');
  skip.textContent = dialogue(skip.dataset.words);
  for (const id of ROOTS) applyWords(doc.getElementById(id), say);
}

// The switch: its buttons say which language is on; another one chosen is
// kept (storage: a function giving localStorage) and taken up by reload().
// busy(): whether a run in the console has answers typed, which a reload
// would lose.
export function setUpLanguageSwitch(doc, { language, storage, busy, reload }) {
  const say = wordsOf(DIALOGUE_WORDS, language);
  const note = doc.getElementById('language-note');
  const buttons = [...doc.querySelectorAll('button[data-language]')];
  for (const button of buttons) {
    button.setAttribute('aria-pressed', String(button.dataset.language === language));
    button.addEventListener('click', () => {
      const chosen = button.dataset.language;
      if (chosen === language) {
        keepLanguage(storage, language);
        note.hidden = true;
        return;
      }
      keepLanguage(storage, chosen);
      if (!busy()) {
        reload();
        return;
      }
      note.querySelector('span').textContent = say('switchRestarts');
      note.hidden = false;
      doc.getElementById('language-reload').focus();
    });
  }
  doc.getElementById('language-reload').addEventListener('click', () => reload());
}
