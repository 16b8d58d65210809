// The page's two languages, and which one a visit uses: the one the maker
// chose, kept between visits, or else the first of the browser's preferred
// languages that the page has, or else English. The program's own dialogue
// and reports stay in the words the program writes, whatever the page's.
export const LANGUAGES = ['en', 'fr'];
export const LANGUAGE_NAMES = { en: 'English', fr: 'Français' };
export const LANGUAGE_KEY = 'bocal.language';

// preferred: navigator.languages (["fr-CH", "en"], ...); kept: the choice
// kept, or null.
export function pageLanguage(preferred, kept) {
  if (LANGUAGES.includes(kept)) return kept;
  for (const tag of preferred ?? []) {
    const base = String(tag).toLowerCase().split('-')[0];
    if (LANGUAGES.includes(base)) return base;
  }
  return 'en';
}

// The kept choice, read and written without throwing where the browser
// refuses the page its storage (the choice then lasts for the visit).
export function keptLanguage(storage) {
  try {
    return storage().getItem(LANGUAGE_KEY);
  } catch {
    return null;
  }
}

export function keepLanguage(storage, language) {
  try {
    storage().setItem(LANGUAGE_KEY, language);
    return true;
  } catch {
    return false;
  }
}
