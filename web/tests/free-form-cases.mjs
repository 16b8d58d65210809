// Answers to the deviation question as a user types them into the page's
// terminal, keystroke by keystroke: '\r' is Enter, '\x04' Ctrl-D (in the
// middle of a line it hands over the text typed so far without a line feed;
// on an empty line it is the end of input), '\t' Tab, and printable
// characters. Generated from a seed, most of them valid (the run goes on to
// its report), some not; and the fixed answers whose reading the page once
// got wrong. Each answer is followed by the three dimensions and the Enter at
// the closing prompt, with the worked example's table.
//
// The keystrokes become the pieces the program reads through the page's own
// console line editing (LineDiscipline), so that the pieces are exactly
// those the page hands its host.
import { LineDiscipline } from '../src/console/line-discipline.js';
import { WORKED_TABLE } from './paths.mjs';

export const DIMENSION_KEYS = '4.25\r9.5\r120\r';
export const CLOSING_KEYS = '\r';

// A small deterministic generator (mulberry32): the same seed gives the
// same answers on every machine.
export function random(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (low, high) => low + Math.floor(next() * (high - low + 1));
  return {
    next,
    int,
    chance: (p) => next() < p,
    pick: (list) => list[int(0, list.length - 1)],
  };
}

// ---- Numbers -------------------------------------------------------------

function digits(r, low, high) {
  let text = '';
  for (let n = r.int(low, high); n > 0; n--) text += String(r.int(0, 9));
  return text;
}

// Signs and leading zeros before the first significant digit, in any order.
function signs(r) {
  if (r.chance(0.6)) return '';
  if (r.chance(0.7)) return r.pick(['-', '+']);
  let text = '';
  for (let n = r.int(2, 3); n > 0; n--) text += r.pick(['-', '+', '0']);
  return text;
}

function mantissa(r) {
  switch (r.int(0, 6)) {
    case 0: return digits(r, 1, 4);
    case 1: return `${digits(r, 1, 3)}.${digits(r, 1, 4)}`;
    case 2: return `.${digits(r, 1, 4)}`;
    case 3: return `${digits(r, 1, 3)}.`;
    case 4: return `${r.pick(['0', '00', ''])}.${'0'.repeat(r.int(1, 6))}${digits(r, 1, 3)}`;
    case 5: {
      // More digits than the reader keeps.
      const all = String(r.int(1, 9)) + digits(r, 9, 16);
      const point = r.int(0, all.length);
      return `${all.slice(0, point)}.${all.slice(point)}`;
    }
    default: return `${r.int(1, 9)}${digits(r, 0, 2)}`;
  }
}

// An exponent: a letter E, D or Q in either case with an optional sign, or
// a bare sign (the form "1+1"); its digits keep the value mostly in range.
function exponent(r) {
  const size = () => String(r.int(0, r.chance(0.8) ? 12 : 40));
  if (r.chance(0.3)) return `${r.pick(['+', '-'])}${r.chance(0.2) ? '0' : ''}${size()}`;
  const letter = r.pick(['E', 'e', 'D', 'd', 'Q', 'q']);
  const sign = r.pick(['', '', '+', '-']);
  return `${letter}${sign}${r.chance(0.1) ? '' : size()}`;
}

const SPECIAL = ['inf', 'Inf', 'INF', 'nan', 'NaN', 'NAN', 'iNf', 'nAn'];
const ZEROS = ['+', '-', '.', 'e5', '-0', '0e5', '0.000', '-.0', '+0d0', '0+7'];
const EDGES = [
  '3.4028235e38', '-3.4028235E38', '1.5e-45', '-1.4013e-45', '1.17549435e-38', '0.1',
  '1.23456789012345', '9999999999', '16777217', '0.30000000000000004', '7.006e-46',
];

function valueToken(r) {
  const roll = r.next();
  if (roll < 0.06) return `${signs(r)}${r.pick(SPECIAL)}`;
  if (roll < 0.12) return r.pick(ZEROS);
  if (roll < 0.18) return r.pick(EDGES);
  return `${signs(r)}${mantissa(r)}${r.chance(0.35) ? exponent(r) : ''}`;
}

// What cannot be read as a number, or is out of range.
const INVALID = [
  '12.5mm', '1.2.3', "'ab'", '"x"', '(1.0,2.0)', '*5', '0*5', '-2*5', 'x*5', '1e99999',
  '1e40', '-1e39', '3*1e40', '1e-46', 'INFINITY', 'in', 'nanx', '1e5x', '1.5e+-3', '\u00b5',
  '1..5', '2*)', '1,5%', 'abc', '1e-99999', '--e', '4*(', "2*'",
];

// ---- Answers -------------------------------------------------------------

// Between two items: blanks, tabs or a comma, or the end of the line, or a
// Ctrl-D in mid-line; without a comma after a null value (its own comma ends
// it, and another one would be another null value).
function separator(r, comma) {
  const blanks = () => r.pick(['', '', ' ', '  ', '\t', ' \t', '   ']);
  const roll = r.next();
  if (roll < 0.45) return r.pick([' ', ' ', '  ', '\t', ' \t ', '    ']);
  if (roll < 0.8) return comma ? `${blanks()},${blanks()}` : blanks();
  if (roll < 0.95) {
    // Values spread over lines, now and then with empty or blank lines
    // between, or with the line's last comma before its end.
    const before = comma && r.chance(0.2) ? ',' : '';
    const between = r.chance(0.15) ? r.pick(['\r', ' \r', '\t\r', '\r  \r']) : '';
    return `${before}${blanks()}\r${between}${blanks()}`;
  }
  // Ctrl-D in the middle of the line: what is typed next continues it.
  return r.pick([' \x04', '\x04 ', comma ? ',\x04' : '\t\x04', '\x04']);
}

// One item and how many deviations it stands for; a null value is an
// empty item, written as a comma of its own.
function item(r, left) {
  const roll = r.next();
  if (roll < 0.1) return { text: '', count: 1 };
  if (roll < 0.22) {
    const count = r.int(1, Math.max(1, left + (r.chance(0.3) ? 3 : 0)));
    const prefix = r.pick(['', '', '', '+', '0', '+0']);
    const repeated = r.chance(0.3) ? '' : valueToken(r);
    return { text: `${prefix}${count}*${repeated}`, count };
  }
  return { text: valueToken(r), count: 1 };
}

// One answer to the deviation question, ending with Enter.
function answer(r) {
  let keys = r.pick(['', '', ' ', '  ', '\t']);
  let given = 0;
  // Whether the last item was a null value: its comma ends it, so what
  // follows starts without a separator comma of its own (another comma
  // would be another null value).
  let afterNull = true;
  const invalidAt = r.chance(0.12) ? r.int(0, 5) : -1;
  while (given < 6) {
    const next = given === invalidAt ? { text: r.pick(INVALID), count: 1 } : item(r, 6 - given);
    if (next.text === '') {
      // A null value: a comma where a value could stand, after the
      // separator comma of a value before it.
      keys += afterNull ? r.pick([',', ' ,', '\t,']) : r.pick([',,', ', ,', ' , ,', ',\r,', ',\t,']);
      afterNull = true;
    } else {
      if (given > 0) keys += separator(r, !afterNull);
      if (given !== invalidAt && r.chance(0.04)) {
        keys += r.pick(['/', ' /', '/ ignored', '/,7 8']);
        break;
      }
      keys += next.text;
      afterNull = false;
    }
    given += next.count;
  }
  // After the sixth value the rest of the line is not read.
  if (r.chance(0.15)) keys += r.pick([' 7 8', ', 9', ' mm', '\t// end', ' 1e99999', ',,,']);
  if (r.chance(0.2)) keys += r.pick([' ', '  ', '\t']);
  // Rarely, the end of input instead of the answer's last Enter.
  if (r.chance(0.02)) return `${keys}\x04\x04`;
  return `${keys}\r`;
}

// The answers whose reading the page got wrong when it read them itself,
// and the forms they stand for.
export const FIXED_ANSWERS = [
  ['a trailing comma, the sixth value on the next line', '1,2,3,4,5,\r6\r'],
  ['an exponent without a letter', '1+1 2 3 4 5 6\r'],
  ['exponents without a letter and with D or Q', '1+1 .15+1 15-1 1.5D0 1.5q0 1.5e+\r'],
  ['null values between commas', '1,,3,,5,6\r'],
  ['a leading comma, then a second line', ',2\r3 4 5 6\r'],
  ['a comma at the end of a line and at the start of the next', '1,\r,2,3,4,5\r'],
  ['repeat counts with a value and without', '2*1.5 2* 7\r8\r'],
  ['a repeat of nulls before a comma', '3*,4\r5 6\r'],
  ['a slash after two values', '1 2 /\r'],
  ['empty and blank lines between values', '1 2 3\r\r   \r4 5 6\r'],
  ['Ctrl-D in the middle of a line', '1 2 3\x04 4 5 6\r'],
  ['Ctrl-D in the middle of a number', '1 2 3\x0445 6 7 8\r'],
  ['special values and zeros', 'inf -Inf NaN -nan -0 .5\r'],
  ['signs and many digits', '--5 0-5 1.23456789012345 3.4028235e38 1.5e-45 5.\r'],
  ['tabs as separators', '\t1\t2,\t3 \t4\t\t5\t6\t\r'],
  ['letters after a number', '12.5mm\r'],
  ['the end of input at once', '\x04'],
];

// The pieces the program reads when `keys` are typed: a piece's text (with
// its line feed, or without it after a Ctrl-D in mid-line), or null for an
// end of input.
export function piecesOf(keys) {
  const pieces = [];
  for (const action of new LineDiscipline().feed(keys)) {
    if ('line' in action) pieces.push(action.line);
    else if (action.end) pieces.push(null);
  }
  return pieces;
}

function caseOf(name, answerKeys) {
  const keys = answerKeys + DIMENSION_KEYS + CLOSING_KEYS;
  return { name, keys, table: WORKED_TABLE, pieces: piecesOf(keys) };
}

export function fixedCases() {
  return FIXED_ANSWERS.map(([name, keys]) => caseOf(name, keys));
}

// `count` answers generated from `seed`, as cases: { name, keys, table, pieces }.
export function generatedCases(seed, count) {
  const r = random(seed);
  const cases = [];
  for (let i = 0; i < count; i++) cases.push(caseOf(`seed ${seed}, answer ${i}`, answer(r)));
  return cases;
}
