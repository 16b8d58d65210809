// The program's report, which it writes in its own English, explained in the
// page's language: which answer or which row of the table it is about, the
// character it could not read, and what to type instead. Taken from the
// run's state (the report's number, unit, step and character, read from the
// program's memory), never from the report's text.
import { wordsOf } from '../language/words.js';
import { QUESTION_STEPS, TABLE_ROW_STEPS } from '../quantities.js';

const KEYBOARD = 5;
const TABLE_FILE = 7;

export const REPORT_WORDS = {
  en: {
    answer0: 'your answer to the six deviations',
    answer1: 'your answer for the small-end diameter',
    answer2: 'your answer for the large-end diameter',
    answer3: 'your answer for the length',
    row: 'row {row} of the table',
    closing: 'the Enter the program waits for at its end',
    anAnswer: 'an answer',
    character: 'The program could not read {what}: "{character}" cannot be part of a number. Type plain numbers with a point for decimals, such as -4, 6.3 or 1e-2.',
    endOfFile: 'The input ended before {what} was given (End of input, or Ctrl-D, ends it).',
    tableEnds: 'The table file ends before {what} has its six numbers: it needs three rows of six.',
    outOfRange: 'A value in {what} is too large or too small for the program\'s reals (about 1e-38 to 3e38 in size).',
    quoted: 'A quoted text stands in {what}, where a number is asked.',
    complex: 'A parenthesis opens a value in {what}: the program reads it as a complex number. Type plain numbers.',
    repeat: 'An asterisk stands in {what}: the program reads n*x as n copies of x, and n must be 1 or more. Type each value.',
    refused: 'The system refused the program an operation on unit {unit}: a full disk, a closed window or pipe, a file that cannot be read.',
    directory: 'quenvartis.dat is a folder here, not the table file.',
  },
  fr: {
    answer0: 'votre réponse aux six écarts',
    answer1: 'votre réponse pour le diamètre au petit bout',
    answer2: 'votre réponse pour le diamètre au gros bout',
    answer3: 'votre réponse pour la longueur',
    row: 'la ligne {row} de la table',
    closing: 'l’Entrée que le programme attend à la fin',
    anAnswer: 'une réponse',
    character: 'Le programme n’a pas pu lire {what} : « {character} » ne peut pas faire partie d’un nombre. Tapez des nombres simples, avec un point pour les décimales, comme -4, 6.3 ou 1e-2.',
    endOfFile: 'L’entrée s’est terminée avant {what} (Fin de l’entrée, ou Ctrl-D, la termine).',
    tableEnds: 'Le fichier de la table se termine avant que {what} ait ses six nombres : il en faut trois lignes de six.',
    outOfRange: 'Une valeur de {what} est trop grande ou trop petite pour les réels du programme (de 1e-38 à 3e38 environ en valeur absolue).',
    quoted: 'Un texte entre apostrophes se trouve dans {what}, là où un nombre est demandé.',
    complex: 'Une parenthèse ouvre une valeur de {what} : le programme la lit comme un nombre complexe. Tapez des nombres simples.',
    repeat: 'Un astérisque se trouve dans {what} : le programme lit n*x comme n fois x, et n doit valoir au moins 1. Tapez chaque valeur.',
    refused: 'Le système a refusé au programme une opération sur l’unité {unit} : disque plein, fenêtre ou tube fermé, fichier illisible.',
    directory: 'quenvartis.dat est ici un dossier, et non le fichier de la table.',
  },
};

const MESSAGE = { 21: 'endOfFile', 22: 'refused', 72: 'directory', 173: 'character', 176: 'outOfRange', 182: 'quoted', 184: 'complex', 185: 'repeat' };

// state: a run's state (host/run-program.js). Returns the explanation, or
// null when the run has no report.
export function explainReport(state, language) {
  if (!state || !state.report) return null;
  const say = wordsOf(REPORT_WORDS, language);
  const { channel, statement, character } = state.report;
  const question = QUESTION_STEPS.indexOf(statement);
  const row = TABLE_ROW_STEPS.indexOf(statement);
  let what;
  if (channel === TABLE_FILE && row >= 0) what = say('row', { row: row + 1 });
  else if (channel === KEYBOARD && question >= 0) what = say(`answer${question}`);
  else if (channel === KEYBOARD) what = say('closing');
  else what = say('anAnswer');
  const kind = MESSAGE[state.reported];
  if (kind === undefined) return null;
  if (kind === 'endOfFile' && channel === TABLE_FILE) return say('tableEnds', { what });
  return say(kind, { what, character, unit: channel });
}
