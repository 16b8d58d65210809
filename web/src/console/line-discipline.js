// The console's line editing, as the program's keyboard sees it: what is
// typed is kept until Enter; Backspace takes back the last character; Enter
// sends the line with its line feed. The end of input is Ctrl-D on an empty
// line (at once, as a Unix console) or Ctrl-Z then Enter (as a Windows
// console, which shows "^Z"). Ctrl-D in the middle of a line hands over the
// text typed so far without a line end, and shows "^D" so that the screen
// says where that piece ended. Ctrl-C interrupts the run.
//
// feed() returns what to do, in order:
//   { edit: text }     the line being typed is now text (the screen redraws it)
//   { close: text }    the line is done: write text after it ("\r\n" for
//                      Enter, "^D", "^C"); the next line starts where it ends
//   { line: text }     a piece for the program: the line with its line feed,
//                      or the text before a Ctrl-D or a Ctrl-Z
//   { end: true }      the end of input
//   { interrupt: true }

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
        actions.push({ close: '\r\n' });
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
          actions.push({ edit: this.line });
        }
      } else if (c === '\x04') {
        if (this.line === '') {
          actions.push({ end: true });
        } else {
          actions.push({ close: '^D' }, { line: this.line });
          this.line = '';
        }
      } else if (c === '\x03') {
        this.line = '';
        actions.push({ close: '^C' }, { interrupt: true });
      } else if (c === '\x1b') {
        // A cursor or function key: the console's line has no cursor
        // movement, so the whole sequence is dropped.
        i++;
        if (chars[i] === '[' || chars[i] === 'O') {
          i++;
          while (i < chars.length && !/[@-~]/.test(chars[i])) i++;
        }
      } else if (c === '\x1a' || c === '\t' || c >= ' ') {
        this.line += c;
        actions.push({ edit: this.line });
      }
    }
    return actions;
  }
}
