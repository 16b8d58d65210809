// The answer form's lines taken through the run to its end, as a maker at
// the console would: each line typed while the program waits at a
// question, then, when the program waits at its closing prompt, the Enter
// it asks for there. A run already over, or at its closing prompt, comes
// first to its end and the answers go to the next run. The console stays the
// program's own screen: everything reaches it as typed keys.
import { wordsOf } from '../language/words.js';
import { typedText } from './answer-form.js';

export const FLOW_WORDS = {
  en: {
    lines: ({ count }) => (count === 1 ? 'one line' : `${count} lines`),
    closed: 'Sent {lines} to the program, then Enter at its closing prompt: the run is over.',
    next: 'The run before was over: a new run took the answers.',
    stopped: 'Sent {lines} of {all}: the program stopped reading before the rest (see its report), then Enter at its closing prompt.',
    open: 'Sent {lines} to the program; it has not reached its closing prompt.',
    busy: 'The answers are being sent to the program.',
  },
  fr: {
    lines: ({ count }) => (count === 1 ? 'une ligne' : `${count} lignes`),
    closed: 'Envoyé au programme : {lines}, puis Entrée à son invite de fin : l’exécution est terminée.',
    next: 'L’exécution précédente était terminée : une nouvelle exécution a pris les réponses.',
    stopped: 'Envoyé au programme : {lines} sur {all} ; il a cessé de lire avant la suite (voir son rapport), puis Entrée à son invite de fin.',
    open: 'Envoyé au programme : {lines} ; il n’a pas atteint son invite de fin.',
    busy: 'Les réponses sont en cours d’envoi au programme.',
  },
};

// run: { state() -> { running, waiting, closing }, type(text), idle() ->
// a promise of everything typed being handled and shown, start() -> a
// promise of a new run at its first question }; sent: submission's answer
// with lines. Resolves to { typed, closed, next }: the lines typed, whether
// the closing prompt had its Enter, whether a new run took them.
export async function sendAnswers(run, sent) {
  if (sent.finish) {
    run.type('\r');
    await run.idle();
  }
  if (sent.next) await run.start();
  let typed = 0;
  for (const line of sent.lines) {
    if (run.state().waiting === null) break;
    run.type(typedText([line]));
    await run.idle();
    typed += 1;
  }
  const closed = run.state().closing;
  if (closed) {
    run.type('\r');
    await run.idle();
  }
  return { typed, closed, next: sent.next };
}

// What the form says once the lines are sent: outcome, sendAnswers'
// answer; all, how many lines there were.
export function sentMessage({ typed, closed, next }, all, language) {
  const say = wordsOf(FLOW_WORDS, language);
  const lines = say('lines', { count: typed });
  let text;
  if (!closed) text = say('open', { lines });
  else if (typed < all) text = say('stopped', { lines, all });
  else text = say('closed', { lines });
  return next ? `${say('next')} ${text}` : text;
}

export const busyMessage = (language) => wordsOf(FLOW_WORDS, language)('busy');
