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

// The values the program read, as its module holds them: 32-bit reals, little
// endian, in this order (the table's three rows, the six deviations, then
// the three dimensions).
export const VALUE_LAYOUT = [
  ...TABLE_ROWS.map((row) => [row, NOTES.length]), ['dev', NOTES.length], ...DIMENSIONS.map((d) => [d, 1]),
];
