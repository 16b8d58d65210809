// How many columns the terminal gets: as many whole cells as the width
// allows, at most its usual 80 and never fewer than 20 (a narrower console
// could not show a question and its answer together).
export const MIN_COLUMNS = 20;

export function fitColumns(available, cellWidth, max) {
  if (!(cellWidth > 0) || !(available > 0)) return max;
  return Math.max(MIN_COLUMNS, Math.min(max, Math.floor(available / cellWidth)));
}
