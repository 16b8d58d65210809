// The sensitivity table kept between visits, in localStorage. Apart from
// the editor, so that the page's first script, which reads it before the
// first prompt, carries none of the editor's words.
export const TABLE_KEY = 'bocal.quenvartis.dat';

// The table kept by an earlier visit, or the example. storage: a function
// giving localStorage (merely reading it throws where the browser refuses
// the page its storage).
export function storedTable(storage, example) {
  try {
    const kept = storage().getItem(TABLE_KEY);
    if (kept !== null) return kept;
  } catch {
    // Storage refused (private mode, file:// in some browsers): the example.
  }
  return example;
}

export function keepTable(storage, text) {
  try {
    storage().setItem(TABLE_KEY, text);
  } catch {
    // Not kept between visits; the run still uses the text as edited.
  }
}
