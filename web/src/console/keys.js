// Tab stays the program's separator inside the console; Escape then Tab, or
// Shift-Tab, leaves it, as in the code editors people use. A key the
// terminal is told to leave alone keeps the browser's own meaning.

// Whether the terminal takes a key event (false: the browser's own meaning).
// state: { escaped }, kept from one event to the next.
export function terminalTakes(event, state) {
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
  const state = { escaped: false };
  terminal.attachCustomKeyEventHandler((event) => terminalTakes(event, state));
}
