// On a narrow screen (a phone) the introduction and the form come first and
// the console stays folded away until the maker opens it with its button
// (style.css): the form drives the program without it. Elsewhere the button
// is not shown and the console is always open.
import { wordsOf } from '../language/words.js';
import { CONSOLE_WORDS } from './words.js';

export function setUpConsoleToggle(doc, terminal, language = doc.documentElement.lang || 'en') {
  const say = wordsOf(CONSOLE_WORDS, language);
  const box = doc.getElementById('console');
  const button = doc.getElementById('open-console');
  button.textContent = say('open');
  doc.getElementById('console-toggle').hidden = false;
  button.addEventListener('click', () => {
    const open = !box.classList.contains('open');
    box.classList.toggle('open', open);
    button.setAttribute('aria-expanded', String(open));
    button.textContent = say(open ? 'close' : 'open');
    if (open) terminal.focus();
  });
}
