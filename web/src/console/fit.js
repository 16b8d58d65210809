// How many columns the terminal gets: as many whole cells as the width
// allows, at most its usual 80 and never fewer than 20 (a narrower console
// could not show a question and its answer together).
export const MIN_COLUMNS = 20;

export function fitColumns(available, cellWidth, max) {
  if (!(cellWidth > 0) || !(available > 0)) return max;
  return Math.max(MIN_COLUMNS, Math.min(max, Math.floor(available / cellWidth)));
}

// The terminal takes the width the page has, up to its 80 columns, so that
// the page never scrolls sideways; it keeps its own vertical scroll. doc and
// win: the page and its window; resized(): told after the terminal changed
// its width (the session then finds its line again).
export function fitTerminal(doc, win, terminal, maxColumns, resized) {
  const fit = () => {
    const screen = doc.getElementById('terminal').querySelector('.xterm-screen');
    if (!screen) return;
    const cellWidth = screen.getBoundingClientRect().width / terminal.cols;
    const padding = 12;
    const cols = fitColumns(doc.getElementById('console').parentElement.clientWidth - padding, cellWidth, maxColumns);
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
