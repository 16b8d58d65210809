// The screen transcript: the lines the terminal shows, as text with the
// program's own CR LF line ends. A line the terminal wrapped is joined to
// the line it continues; blanks the program wrote at the end of a line are
// kept (cells never written are not).
export function screenTranscript(buffer) {
  const lines = [];
  for (let i = 0; i < buffer.length; i++) {
    const row = buffer.getLine(i);
    if (!row) continue;
    const text = row.translateToString(true);
    if (row.isWrapped && lines.length > 0) lines[lines.length - 1] += text;
    else lines.push(text);
  }
  while (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
  return lines.map((l) => `${l}\r\n`).join('');
}
