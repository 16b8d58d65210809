// The terminal as the maker's settings ask: no blinking cursor where motion
// is reduced (prefers-reduced-motion), and in a dark colour scheme colours
// that sit with the page's own dark ones, taken up as the setting changes.
// The program's screen itself is the same in either.
import { terminalOptions } from './terminal-options.js';

// The page's dark background is #121212: the terminal stands apart from it
// by a lighter ground, its text as light as ever.
export const DARK_THEME = {
  background: '#1c1c1c', foreground: '#ececec', cursor: '#ececec', cursorAccent: '#1c1c1c', selectionBackground: '#4a6b8a',
};

// Whether a running session's cursor blinks, in window win.
export const cursorBlinks = (win) => terminalOptions.cursorBlink && !win.matchMedia('(prefers-reduced-motion: reduce)').matches;

// running(): whether a run is on (a finished run's cursor stays still).
export function followPreferences(win, terminal, running) {
  const motion = win.matchMedia('(prefers-reduced-motion: reduce)');
  const dark = win.matchMedia('(prefers-color-scheme: dark)');
  const apply = () => {
    terminal.options.cursorBlink = running() && cursorBlinks(win);
    terminal.options.theme = dark.matches ? DARK_THEME : {};
  };
  apply();
  motion.addEventListener('change', apply);
  dark.addEventListener('change', apply);
}
