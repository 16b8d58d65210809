// A part's words in the page's languages. Each part keeps its own catalogue,
// { en: { key: text }, fr: { key: text } }, where a text is a string with
// {name} for each value it takes, or a function of those values (for
// plurals and the like). wordsOf gives the function that a part's view asks
// for its texts; a key missing in French falls back to English, and one
// missing in both is a fault of the page, said at once.
export function wordsOf(catalogue, language) {
  const own = catalogue[language] ?? {};
  const english = catalogue.en ?? {};
  return (key, values = {}) => {
    const text = key in own ? own[key] : english[key];
    if (text === undefined) throw new Error(`the page has no words for ${key}`);
    if (typeof text === 'function') return text(values);
    return text.replace(/\{(\w+)\}/g, (whole, name) => (name in values ? String(values[name]) : whole));
  };
}

// The keys each language of a catalogue lacks: for the tests, which hold both
// complete.
export function missingWords(catalogue) {
  const keys = new Set(Object.values(catalogue).flatMap((words) => Object.keys(words)));
  return Object.fromEntries(Object.entries(catalogue).map(([language, words]) => [language, [...keys].filter((k) => !(k in words))]));
}
