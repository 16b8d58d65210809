// The program's quantities as the whole page names them: the six notes, the
// bocal's three dimensions and the sensitivity table's three rows, and the
// layout in which the program's module holds the values it read. Every part
// of the page takes them from here, so that a name is written once.

// The six notes, in the program's order and octave numbering.
export const NOTES = ['re1', 'fa#1', 'la1', 're2', 'fa#2', 'la2'];

// The bocal's dimensions, as the program names them: the small-end and
// large-end diameters and the length, in mm.
export const DIMENSIONS = ['d0', 'dL', 'l'];
export const DIMENSION_NAMES = { d0: 'small-end diameter', dL: 'large-end diameter', l: 'length' };

// The table's rows: each the six notes' cents per mm of the dimension in
// the same place of DIMENSIONS.
export const TABLE_ROWS = ['sdd0', 'sddL', 'sdl'];

// The run's quantities as the program's module holds them: 32-bit reals,
// little endian, in this order. First what the program read (the table's
// three rows, the six deviations, then the three dimensions) ...
export const VALUE_LAYOUT = [
  ...TABLE_ROWS.map((row) => [row, NOTES.length]), ['dev', NOTES.length], ...DIMENSIONS.map((d) => [d, 1]),
];
// ... then what the solver made of them: the normal equations' right-hand
// sides and determinant, the three corrections, the proposal (the optimal
// dimensions, in the order of DIMENSIONS) and the six predicted deviations.
export const SOLVER_LAYOUT = [
  ['B1', 1], ['B2', 1], ['B3', 1], ['deter', 1], ['dl', 1], ['ddL', 1], ['dd0', 1],
  ...DIMENSIONS.map((d) => [`${d}opt`, 1]), ['pred', NOTES.length],
];

// How the report prints the proposal: the fixed-point fields (width,
// decimals) of the optimal dimensions and of the predicted deviations.
export const PROPOSED_FIELD = [12, 3];
export const PREDICTED_FIELD = [6, 1];

// The steps of the program's dialogue that the page needs to know by number:
// the reads of the three table rows, the keyboard's four questions (the six
// deviations, then each dimension, in the order of DIMENSIONS), and the
// normal stop, which a run reaches only once its report is written.
export const TABLE_ROW_STEPS = [28, 29, 30];
export const QUESTION_STEPS = [38, 46, 49, 52];
export const NORMAL_STOP_STEP = 120;

// The catalogue number of the report of a read that found no more lines.
export const END_OF_FILE_MESSAGE = 21;
