// The run bar: the status line (running, the exit status and its meaning, a
// run stopped or interrupted), the record's own failures beside it, and the
// buttons that fit the run's state; and a finished run's result.
import { STATUS_MEANING } from '../host/run-program.js';
import { hasDecimalComma } from './answers.js';
import { showResult } from './result-view.js';

const TRAP_NAMES = ['access violation', 'illegal instruction', 'stack overflow'];
export const RUNNING = 'Running: answer in the console or with the form.';

export function setStatus(doc, text, state) {
  const status = doc.getElementById('status');
  status.textContent = text;
  status.dataset.status = state;
}

// A failure of the maker's record (a run not kept, the storage full or
// refused, a file not read), said beside the exit status and read out by
// screen readers at once; null clears it.
export function setStoreStatus(doc, text) {
  const line = doc.getElementById('status-store');
  line.textContent = text ?? '';
  line.hidden = !text;
}

export function showRunning(doc, running) {
  doc.getElementById('stop-run').hidden = !running;
  doc.getElementById('end-input').hidden = !running;
  doc.getElementById('new-run').hidden = running;
}

// The words for a run's end (the session's onEnd answer) that is not a
// stop or an interruption: its exit status, its meaning, the trap.
export function exitText(end) {
  const meaning = STATUS_MEANING.get(end.status) ?? 'exit status';
  const trap = end.trap !== null && end.trap !== undefined ? ` (${TRAP_NAMES[end.trap]})` : '';
  return `Exit status ${end.status}: ${meaning}${trap}.`;
}

// The run is over: the cursor stops blinking and goes away, and the keys
// do nothing more. Focus stays where it was, so a second Enter (a habit,
// or key repeat) cannot start anything. A run that ended with its report
// is handed to keep({ shown (showResult's answer), decimalComma, values })
// before its status is said.
export function showEnd(doc, end, terminal, keep) {
  terminal.options.cursorBlink = false;
  terminal.write('\x1b[?25l');
  showRunning(doc, false);
  if (end.interrupted) {
    setStatus(doc, 'Run interrupted (Ctrl-C): no report, no closing prompt.', 'interrupted');
    return;
  }
  if (end.stopped) {
    setStatus(doc, 'Run stopped: no report, no closing prompt.', 'stopped');
    return;
  }
  let text = exitText(end);
  if (end.status === 0) {
    const decimalComma = end.sent.filter((line) => line !== null).some(hasDecimalComma);
    const shown = showResult(doc, end.proposal, end.values, decimalComma);
    if (shown) {
      doc.getElementById('result').hidden = false;
      if (shown.unusable) text += ' The report gives no usable proposal: see the result.';
      keep({ shown, decimalComma, values: end.values });
    }
  }
  setStatus(doc, text, String(end.status));
}
