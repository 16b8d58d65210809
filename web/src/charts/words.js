// The charts' words in the page's two languages: their text alternatives,
// axis labels and legends. Notes keep their names (re1 .. la2) in both.
export const CHART_WORDS = {
  en: {
    chartLabel: 'Chart of the deviations of the six notes in cents, measured and predicted; the same values are in the table of values',
    cents: 'cents',
    barTitle: '{note}: {value} cents',
    measured: 'measured',
    predicted: 'predicted',
    trendLabel: ({ n, predicted }) => `Chart of each note's measured deviation in cents over ${n} kept runs, oldest first${predicted ? ', with hollow marks where an earlier proposal predicted the deviation' : ''}; the same values are in the table below it`,
    run: 'run',
  },
  fr: {
    chartLabel: 'Graphique des écarts des six notes en cents, mesurés et prévus ; les mêmes valeurs figurent dans le tableau des valeurs',
    cents: 'cents',
    barTitle: '{note} : {value} cents',
    measured: 'mesuré',
    predicted: 'prévu',
    trendLabel: ({ n, predicted }) => `Graphique de l’écart mesuré de chaque note en cents sur ${n} essai${n === 1 ? '' : 's'} gardé${n === 1 ? '' : 's'}, du plus ancien au plus récent${predicted ? ', avec des marques creuses là où une proposition antérieure prévoyait l’écart' : ''} ; les mêmes valeurs figurent dans le tableau en dessous`,
    run: 'essai',
  },
};
