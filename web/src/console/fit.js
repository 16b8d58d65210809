// How many columns the terminal gets: as many whole cells as the width
// allows, at most its usual 80 and never fewer than 20 (a narrower console
// could not show a question and its answer together).
export const MIN_COLUMNS = 20;

export function fitColumns(available, cellWidth, max) {
  if (!(cellWidth > 0) || !(available > 0)) return max;
  return Math.max(MIN_COLUMNS, Math.min(max, Math.floor(available / cellWidth)));
}

// The program's widest line: a console of fewer columns would wrap its
// lines inside a word or a number. Where the width allows fewer at the
// terminal's own size (a phone), the font is made smaller, down to
// MIN_FONT_SIZE, so that the program's lines still fit whole.
export const PROGRAM_COLUMNS = 52;
export const MIN_FONT_SIZE = 10;

// The font size for `available` pixels: the terminal's own (base) where
// PROGRAM_COLUMNS fit at it, else the largest half point that fits them,
// never below MIN_FONT_SIZE. cellPerPoint: a cell's width per point of font.
export function fitFont(available, cellPerPoint, base) {
  if (!(cellPerPoint > 0) || !(available > 0)) return base;
  const fits = Math.floor((2 * available) / (PROGRAM_COLUMNS * cellPerPoint)) / 2;
  return Math.max(MIN_FONT_SIZE, Math.min(base, fits));
}

// The terminal takes the width the page has, up to its 80 columns, so that
// the page never scrolls sideways; it keeps its own vertical scroll. doc and
// win: the page and its window; resized(): told after the terminal changed
// its width (the session then finds its line again).
export function fitTerminal(doc, win, terminal, maxColumns, resized) {
  const base = terminal.options.fontSize;
  const fit = () => {
    const screen = doc.getElementById('terminal').querySelector('.xterm-screen');
    if (!screen) return;
    const padding = 12;
    const available = doc.getElementById('console').parentElement.clientWidth - padding;
    const perPoint = screen.getBoundingClientRect().width / terminal.cols / terminal.options.fontSize;
    const font = fitFont(available, perPoint, base);
    if (font !== terminal.options.fontSize) terminal.options.fontSize = font;
    const cols = fitColumns(available, perPoint * font, maxColumns);
    if (cols !== terminal.cols) {
      terminal.resize(cols, terminal.rows);
      resized();
    }
  };
  fit();
  let pending = false;
  win.addEventListener('resize', () => {
    if (pending) return;
    pending = true;
    win.requestAnimationFrame(() => {
      pending = false;
      fit();
    });
  });
}
