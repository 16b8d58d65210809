// Tab stays the program's separator inside the console; Escape then Tab, or
// Shift-Tab, leaves it, as in the code editors people use. Ctrl-C (or
// Cmd-C) with text selected on the screen copies it, as in the consoles that
// copy a selection; with nothing selected, Ctrl-C interrupts the run. A key
// the terminal is told to leave alone keeps the browser's own meaning.

// Whether the terminal takes a key event (false: the browser's own meaning).
// state: { escaped, selected() }, escaped kept from one event to the next,
// selected() whether text is selected on the screen.
export function terminalTakes(event, state) {
  if ((event.ctrlKey || event.metaKey) && !event.altKey && String(event.key).toLowerCase() === 'c' && state.selected?.()) return false;
  if (event.key === 'Tab' && (state.escaped || event.shiftKey)) {
    if (event.type === 'keydown') state.escaped = false;
    return false;
  }
  if (event.type !== 'keydown') return true;
  if (event.key === 'Escape') {
    state.escaped = true;
    return false;
  }
  if (!['Shift', 'Control', 'Alt', 'Meta'].includes(event.key)) state.escaped = false;
  return true;
}

export function setUpKeys(terminal) {
  const state = { escaped: false, selected: () => terminal.hasSelection() };
  terminal.attachCustomKeyEventHandler((event) => terminalTakes(event, state));
}
