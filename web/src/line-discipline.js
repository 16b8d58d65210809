// The console's line editing, as the program's keyboard sees it: what is
// typed is echoed and kept until Enter; Backspace takes back the last
// character; Enter sends the line with its line feed. The end of input is
// Ctrl-D on an empty line (at once, as a Unix console) or Ctrl-Z then Enter
// (as a Windows console, which shows "^Z"). Ctrl-C interrupts the run.
//
// feed() returns what to do, in order: { echo: text for the screen },
// { line: text including its line feed }, { end: true } for the end of
// input, { interrupt: true }.

export class LineDiscipline {
  constructor() {
    this.line = '';
  }

  feed(data) {
    const actions = [];
    const chars = Array.from(data);
    for (let i = 0; i < chars.length; i++) {
      const c = chars[i];
      if (c === '\r' || c === '\n') {
        // A pasted CR LF is one Enter.
        if (c === '\r' && chars[i + 1] === '\n') i++;
        actions.push({ echo: '\r\n' });
        const z = this.line.indexOf('\x1a');
        if (z >= 0) {
          if (z > 0) actions.push({ line: this.line.slice(0, z) });
          actions.push({ end: true });
        } else {
          actions.push({ line: `${this.line}\n` });
        }
        this.line = '';
      } else if (c === '\x7f' || c === '\b') {
        if (this.line.length > 0) {
          const last = Array.from(this.line).pop();
          this.line = this.line.slice(0, this.line.length - last.length);
          // "^Z" takes two columns on the screen. The cells are cleared
          // rather than overwritten with blanks, so that the screen's text
          // ends where the typed text ends.
          actions.push({ echo: last === '\x1a' ? '\b\b\x1b[K' : '\b\x1b[K' });
        }
      } else if (c === '\x04') {
        if (this.line === '') {
          actions.push({ end: true });
        } else {
          // As on a Unix console: the text typed so far goes to the program
          // without a line end.
          actions.push({ line: this.line });
          this.line = '';
        }
      } else if (c === '\x1a') {
        this.line += c;
        actions.push({ echo: '^Z' });
      } else if (c === '\x03') {
        this.line = '';
        actions.push({ echo: '^C' }, { interrupt: true });
      } else if (c === '\x1b') {
        // A cursor or function key: the console's line has no cursor
        // movement, so the whole sequence is dropped.
        i++;
        if (chars[i] === '[' || chars[i] === 'O') {
          i++;
          while (i < chars.length && !/[@-~]/.test(chars[i])) i++;
        }
      } else if (c === '\t' || c >= ' ') {
        this.line += c;
        actions.push({ echo: c });
      }
    }
    return actions;
  }
}
