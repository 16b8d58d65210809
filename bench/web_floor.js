// The floor of the page's start: the same terminal library, with the same
// options, showing one line on an otherwise empty page.
import { Terminal } from '@xterm/xterm';
import { terminalOptions } from '../web/src/console/terminal-options.js';

const terminal = new Terminal(terminalOptions);
terminal.open(document.getElementById('terminal'));
terminal.write('donner les ecarts de justesse mesures en cents\r\n', () => {
  requestAnimationFrame(() => {
    performance.mark('floor-line');
    document.body.dataset.ready = 'true';
  });
});
