// The screen-reader copy of the dialogue: each line the program writes and
// each line sent to it, in order, in a live log. kind: a class for the
// lines ('sent' for those sent to the program).
export function logLines(doc, text, kind) {
  const log = doc.getElementById('console-log');
  for (const line of text.split(/\r?\n/)) {
    if (line.trim() === '') continue;
    const p = doc.createElement('p');
    p.textContent = line;
    if (kind) p.className = kind;
    log.append(p);
  }
}
