// The console's own words around the program's screen, in the page's
// languages: its region's name, the help under it, the button that shows
// it on a phone. The program's screen and its dialogue's log keep the
// program's words (lang="fr"); nothing here touches them.
export const CONSOLE_WORDS = {
  en: {
    consoleLabel: 'Program console',
    consoleHelp: 'Type each answer and press Enter. Tab is typed into the answer: to leave the console, press Escape then Tab.',
    logLabel: 'Program dialogue',
    open: 'Show the program\'s console',
    close: 'Hide the program\'s console',
  },
  fr: {
    consoleLabel: 'Console du programme',
    consoleHelp: 'Tapez chaque réponse puis appuyez sur Entrée. La touche Tab est tapée dans la réponse : pour quitter la console, appuyez sur Échap puis sur Tab.',
    logLabel: 'Dialogue du programme',
    open: 'Afficher la console du programme',
    close: 'Masquer la console du programme',
  },
};
