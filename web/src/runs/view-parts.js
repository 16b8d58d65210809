// What the record's views share: a run's name and date as the list shows
// them, a number as the program holds it, an element with its text, a
// wide table in a box that scrolls, and a modal question.
import { float32Text } from './record.js';
import { figure } from './words.js';

// A value the program holds, as its shortest 32-bit text, with the decimal
// comma in French.
// (float32Text gives a double's shortest text, so the same digits come
// back from numberText; negative zero is kept as it is.)
export const numberText = (v, language = 'en') => {
  if (v === null) return '—';
  if (!Number.isFinite(v) || Object.is(v, -0)) return String(Object.is(v, -0) ? '-0' : v);
  return figure(Number(float32Text(v)), language);
};
// n runs, in the words of `say` (a wordsOf of runs/words.js).
export const runsText = (say, n) => say('runs', { n });

// A run's date as the list shows it: the local date and time to the minute.
export function dateText(iso) {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return iso;
  const two = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ${two(d.getHours())}:${two(d.getMinutes())}`;
}

// How the list names a run: its bocal when it has one, else its number.
export const runName = (say, run, number) => (run.bocal ? say('bocalName', { bocal: run.bocal }) : say('runNumber', { number }));

// The same at the start of a sentence.
export const Name = (say, run, number) => {
  const name = runName(say, run, number);
  return `${name[0].toUpperCase()}${name.slice(1)}`;
};

export function cell(doc, tag, text, attributes = {}) {
  const e = doc.createElement(tag);
  e.textContent = text;
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
  return e;
}

// A wide table in a box of its own that scrolls sideways on a narrow
// screen instead of the page; the box takes the focus, so that the keyboard
// can scroll it too, and is named for screen readers.
export function scrollBox(doc, table, label) {
  const box = doc.createElement('div');
  box.className = 'scroll';
  box.tabIndex = 0;
  box.setAttribute('role', 'region');
  box.setAttribute('aria-label', label);
  box.append(table);
  return box;
}

export function button(doc, text, attributes, hidden = '') {
  const b = cell(doc, 'button', text, { type: 'button', ...attributes });
  if (hidden) b.append(cell(doc, 'span', hidden, { class: 'visually-hidden' }));
  return b;
}

// A modal question: resolves true when the maker chooses the dialog's
// "yes" button. The focus goes back to where it was, unless the answer is
// yes and the caller moves it itself (a deletion, whose button goes).
export function ask(doc, dialog, fill, { focusBackOnYes = true } = {}) {
  return new Promise((resolve) => {
    fill();
    const opener = doc.activeElement;
    dialog.addEventListener('close', () => {
      const yes = dialog.returnValue === 'yes';
      resolve(yes);
      if (opener && opener.isConnected && (focusBackOnYes || !yes)) opener.focus({ preventScroll: true });
    }, { once: true });
    dialog.returnValue = '';
    dialog.showModal();
  });
}
