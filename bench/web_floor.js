// The floor of the page's start: the same terminal library, with the same
// options, showing one line on an otherwise empty page.
import { Terminal } from '@xterm/xterm';

const terminal = new Terminal({
  convertEol: true,
  cursorBlink: true,
  cols: 80,
  rows: 30,
  scrollback: 1000,
  fontFamily: 'ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, monospace',
  fontSize: 14,
});
terminal.open(document.getElementById('terminal'));
terminal.write('donner les ecarts de justesse mesures en cents\r\n', () => {
  requestAnimationFrame(() => {
    performance.mark('floor-line');
    document.body.dataset.ready = 'true';
  });
});
