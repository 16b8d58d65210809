// How the page's terminal looks: one place, so that the page and the floor
// page its start is measured against open the very same terminal.
export const terminalOptions = {
  convertEol: true,
  cursorBlink: true,
  cols: 80,
  rows: 30,
  scrollback: 1000,
  fontFamily: 'ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, monospace',
  fontSize: 14,
};
