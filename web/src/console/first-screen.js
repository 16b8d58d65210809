// The program's first screen, known before the program has run. The program
// is deterministic: run on the same table with nothing typed, the same
// module writes the same bytes up to its first question. So the page can
// show them at once, before it has decoded and compiled the module, which is
// what takes most of the time before the first prompt; the program's own
// run follows a moment later, and the page checks that it wrote exactly the
// bytes shown (console/session.js, shown) before anything is typed. Two
// sources: the build, which ran the module on the example table, and the
// page's last visit, which kept what the module wrote for the table then in
// use. Either is keyed by the module's digest, so that a new program never
// takes an old screen.
import { base64Bytes } from '../host/bytes.js';

export const FIRST_SCREEN_KEY = 'bocal.first-screen';

const toBase64 = (bytes) => btoa(String.fromCharCode(...bytes));

// output: [{ fd, bytes }] -> [[fd, base64]], and back.
export const packOutput = (output) => output.map(({ fd, bytes }) => [fd, toBase64(bytes)]);
export const unpackOutput = (packed) => packed.map(([fd, text]) => ({ fd, bytes: base64Bytes(text) }));

// built: { program, table, output } as the build wrote it, or null;
// storage: () => localStorage. The output of `program` for `table`, or null.
export function knownFirstScreen({ program, table, built, storage }) {
  const candidates = [built];
  try {
    candidates.push(JSON.parse(storage().getItem(FIRST_SCREEN_KEY)));
  } catch {
    // Storage refused, or nothing kept that reads: the build's alone.
  }
  for (const known of candidates) {
    if (known && known.program === program && known.table === table && Array.isArray(known.output)) {
      try {
        return unpackOutput(known.output);
      } catch {
        // A kept screen that no longer decodes is no screen.
      }
    }
  }
  return null;
}

// Keeps the first output of `program` for `table` for the next visit; a
// storage that refuses it only costs that visit the early screen.
export function keepFirstScreen({ program, table, output, storage }) {
  try {
    storage().setItem(FIRST_SCREEN_KEY, JSON.stringify({ program, table, output: packOutput(output) }));
  } catch {
    // Not kept.
  }
}

// Whether two outputs are the same writes, in the same order.
export function sameOutput(a, b) {
  return a.length === b.length && a.every((o, i) => o.fd === b[i].fd && o.bytes.length === b[i].bytes.length
    && o.bytes.every((byte, j) => byte === b[i].bytes[j]));
}
