// What a finished run's proposal means for the bocal in hand, in the page's
// languages: the change of each dimension in mm with what to do (shorten by
// 3.82 mm), how the program comes to its proposal (one half of the
// least-squares correction) and which sign of a deviation is sharp; and the
// proposals and answers that no maker should take as they stand: a
// dimension at or below zero, a dimension that must grow, a change of more
// than LARGE_CHANGE of a dimension, diameters that look swapped, a length
// that looks given in centimetres. The program's report and exit status are
// its own: these are the page's remarks beside them. No DOM.
import { wordsOf } from '../language/words.js';
import { numberText } from '../language/numbers.js';
import { DIMENSIONS } from '../quantities.js';

// A change above this share of the present dimension is named: the worked
// example's largest, the large end's 1.06 mm of 9.5, is 11 %.
export const LARGE_CHANGE = 0.15;
// A length under this many large-end diameters looks like one in cm.
const LENGTH_PER_DIAMETER = 10;

export const RESULT_WORDS = {
  en: {
    'shorter-l': 'Shorten the bocal by {mm} mm.',
    'longer-l': 'Lengthen the bocal by {mm} mm.',
    'same-l': 'Keep the length as it is.',
    'shorter-d0': 'Narrow the small end by {mm} mm.',
    'longer-d0': 'Widen the small end by {mm} mm.',
    'same-d0': 'Keep the small-end diameter as it is.',
    'shorter-dL': 'Narrow the large end by {mm} mm.',
    'longer-dL': 'Widen the large end by {mm} mm.',
    'same-dL': 'Keep the large-end diameter as it is.',
    changesTitle: 'What to change',
    half: 'The program proposes one half of the least-squares correction: of all the corrections of the three dimensions, the least-squares one makes the sum of the squares of the six predicted deviations smallest, and the program solves its equations with their right-hand side halved. Half a step is the cautious one: the table\'s sensitivities are estimates, and metal taken away cannot be put back. Make the bocal, measure its six notes and run again.',
    sign: 'A positive deviation means the note is sharp (above equal temperament), a negative one that it is flat. The table of values gives, for each note, the deviation measured with the present bocal beside the one the program predicts with the proposed bocal.',
    'name-d0': 'small-end diameter',
    'name-dL': 'large-end diameter',
    'name-l': 'length',
    notPositive: 'The proposed {name} is {value} mm, at or below zero: no bocal has it. Check the deviations, the dimensions and the table before using this proposal.',
    grows: 'The proposal makes the {name} larger, by {mm} mm: cutting and reaming only take metal away, so the bocal in hand cannot be made so.',
    large: 'The {name} changes by {percent} % of its present value, more than {limit} %: a change that large is seldom what a bocal needs; check the answers and the table first.',
    swapped: 'The small-end diameter answered ({d0} mm) is not smaller than the large-end diameter ({dL} mm): the two diameters look swapped.',
    centimetres: 'The length answered ({l} mm) is less than ten times the large-end diameter: it looks given in centimetres ({mm} mm would be a bocal\'s length).',
    remarksTitle: 'Before using this proposal',
  },
  fr: {
    'shorter-l': 'Raccourcir le bocal de {mm} mm.',
    'longer-l': 'Allonger le bocal de {mm} mm.',
    'same-l': 'Garder la longueur telle quelle.',
    'shorter-d0': 'Rétrécir le petit bout de {mm} mm.',
    'longer-d0': 'Élargir le petit bout de {mm} mm.',
    'same-d0': 'Garder le diamètre au petit bout tel quel.',
    'shorter-dL': 'Rétrécir le gros bout de {mm} mm.',
    'longer-dL': 'Élargir le gros bout de {mm} mm.',
    'same-dL': 'Garder le diamètre au gros bout tel quel.',
    changesTitle: 'Ce qu’il faut changer',
    half: 'Le programme propose la moitié de la correction des moindres carrés : de toutes les corrections des trois dimensions, celle des moindres carrés rend la plus petite la somme des carrés des six écarts prédits, et le programme résout ses équations avec le second membre divisé par deux. Un demi-pas est le pas prudent : les sensibilités de la table sont des estimations, et le métal enlevé ne se remet pas. Faites le bocal, mesurez ses six notes et recommencez.',
    sign: 'Un écart positif signifie que la note est trop haute (au-dessus du tempérament égal), un écart négatif qu’elle est trop basse. Le tableau des valeurs donne pour chaque note l’écart mesuré avec le bocal actuel à côté de celui que le programme prédit avec le bocal proposé.',
    'name-d0': 'diamètre au petit bout',
    'name-dL': 'diamètre au gros bout',
    'name-l': 'longueur',
    // The length is feminine in French, the diameters masculine.
    notPositive: ({ key, name, value }) => `${key === 'l' ? 'La' : 'Le'} ${name} ${key === 'l' ? 'proposée' : 'proposé'} vaut ${value} mm, zéro ou moins : aucun bocal ne l’a. Vérifiez les écarts, les dimensions et la table avant d’utiliser cette proposition.`,
    grows: ({ key, name, mm }) => `La proposition agrandit ${key === 'l' ? 'la' : 'le'} ${name} de ${mm} mm : couper et aléser ne font qu’enlever du métal, le bocal en main ne peut donc pas devenir celui-là.`,
    large: ({ key, name, percent, limit }) => `${key === 'l' ? 'La' : 'Le'} ${name} change de ${percent} % de sa valeur actuelle, plus de ${limit} % : un changement aussi grand est rarement ce qu’il faut au bocal ; vérifiez d’abord les réponses et la table.`,
    swapped: 'Le diamètre au petit bout donné ({d0} mm) n’est pas plus petit que celui au gros bout ({dL} mm) : les deux diamètres semblent intervertis.',
    centimetres: 'La longueur donnée ({l} mm) fait moins de dix fois le diamètre au gros bout : elle semble donnée en centimètres ({mm} mm serait une longueur de bocal).',
    remarksTitle: 'Avant d’utiliser cette proposition',
  },
};

// A change to the hundredth of a mm, as a maker measures it.
const mm = (value, language) => numberText(Math.abs(value), language, 2, { typographic: false });

// read: the values the program read ({ d0, dL, l }, the present dimensions);
// proposal: the run's proposal ({ dimensions: [{ key, text }] }); language:
// the page's. Returns { changes: [{ key, text }], remarks: [text] }: the
// changes only when every proposed dimension is a finite number (else the
// result says the proposal is unusable), the remarks in the order of the
// dimensions, then those on the answers.
export function explainResult(read, proposal, language) {
  const say = wordsOf(RESULT_WORDS, language);
  const proposed = new Map(proposal.dimensions.map((d) => [d.key, d.text === '' ? NaN : Number(d.text)]));
  const usable = DIMENSIONS.every((key) => Number.isFinite(proposed.get(key)) && Number.isFinite(read[key]));
  const changes = [];
  const remarks = [];
  if (usable) {
    for (const key of DIMENSIONS) {
      const present = read[key];
      const change = proposed.get(key) - present;
      const shown = mm(change, language);
      const kind = Number(shown.replace(',', '.')) === 0 ? 'same' : change < 0 ? 'shorter' : 'longer';
      changes.push({ key, text: say(`${kind}-${key}`, { mm: shown }) });
      if (proposed.get(key) <= 0) {
        remarks.push(say('notPositive', { key, name: say(`name-${key}`), value: numberText(proposed.get(key), language, 3, { typographic: false }) }));
      } else if (kind === 'longer') {
        remarks.push(say('grows', { key, name: say(`name-${key}`), mm: shown }));
      }
      if (present > 0 && Math.abs(change) > LARGE_CHANGE * present) {
        remarks.push(say('large', {
          key,
          name: say(`name-${key}`),
          percent: numberText(Math.round((100 * Math.abs(change)) / present), language, 0),
          limit: numberText(LARGE_CHANGE * 100, language, 0),
        }));
      }
    }
  }
  remarks.push(...answerRemarks(read, say, language));
  return { changes, remarks };
}

// What the answers themselves look like, whatever the proposal.
function answerRemarks({ d0, dL, l }, say, language) {
  const remarks = [];
  const text = (v) => numberText(Number(v.toPrecision(7)), language, undefined, { typographic: false });
  if ([d0, dL, l].every(Number.isFinite)) {
    if (d0 > 0 && dL > 0 && d0 >= dL) remarks.push(say('swapped', { d0: text(d0), dL: text(dL) }));
    const larger = Math.max(d0, dL);
    if (l > 0 && larger > 0 && l < LENGTH_PER_DIAMETER * larger) remarks.push(say('centimetres', { l: text(l), mm: text(l * 10) }));
  }
  return remarks;
}

// The paragraphs that say how the proposal comes about.
export function aboutProposal(language) {
  const say = wordsOf(RESULT_WORDS, language);
  return { half: say('half'), sign: say('sign'), changesTitle: say('changesTitle'), remarksTitle: say('remarksTitle') };
}
