// The instruments' names, in English and in French: the tuner offers them
// (its choice of instrument and written range) and the record shows the one
// a run was measured on. Here, below both, so that neither reaches into the
// other for them.
const EN = {
  'instrument.other': 'other, by key',
  'instrument.contrabassoon': 'contrabassoon',
  'instrument.bassoon': 'bassoon',
  'instrument.englishHorn': 'English horn',
  'instrument.oboeDamore': 'oboe d’amore',
  'instrument.sopranoSaxophone': 'soprano saxophone',
  'instrument.altoSaxophone': 'alto saxophone',
  'instrument.tenorSaxophone': 'tenor saxophone',
  'instrument.baritoneSaxophone': 'baritone saxophone',
};
const FR = {
  'instrument.other': 'autre, par tonalité',
  'instrument.contrabassoon': 'contrebasson',
  'instrument.bassoon': 'basson',
  'instrument.englishHorn': 'cor anglais',
  'instrument.oboeDamore': 'hautbois d’amour',
  'instrument.sopranoSaxophone': 'saxophone soprano',
  'instrument.altoSaxophone': 'saxophone alto',
  'instrument.tenorSaxophone': 'saxophone ténor',
  'instrument.baritoneSaxophone': 'saxophone baryton',
};

export const INSTRUMENT_WORDS = { en: EN, fr: FR };
