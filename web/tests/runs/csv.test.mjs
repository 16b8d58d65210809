// The runs as CSV in a spreadsheet's two conventions, and the page's
// earlier CSV files read.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { CSV_HEADER, CSV_HEADER_V1, CSV_TAKES, csvToRuns, runsToCsv } from '../../src/runs/csv.js';
import { assertSameRecords, awkwardRuns, bits, counter, measurement, run } from './fixtures.mjs';

const NOW = '2027-06-01T00:00:00.000Z';
const read = (text) => csvToRuns(text, { newId: counter('new'), now: NOW });

// The header of the page's earlier files, as they were written.
const V1_HEADER = 'date,note,'
  + 'sd0_re1,sd0_fa#1,sd0_la1,sd0_re2,sd0_fa#2,sd0_la2,sdL_re1,sdL_fa#1,sdL_la1,sdL_re2,sdL_fa#2,sdL_la2,sl_re1,sl_fa#1,sl_la1,sl_re2,sl_fa#2,sl_la2,'
  + 'dev_re1,dev_fa#1,dev_la1,dev_re2,dev_fa#2,dev_la2,d0,dL,l,d0_opt,dL_opt,l_opt,pred_re1,pred_fa#1,pred_la1,pred_re2,pred_fa#2,pred_la2';
const ADDED = 'id,bocal,instrument,reference,transposition,temperature,reed,player,flag_decimal_comma,flag_report,fit';

test('CSV: exported then imported in either convention, the runs come back bit for bit, each a new version', () => {
  const runs = awkwardRuns();
  for (const convention of ['en', 'fr']) {
    const csv = runsToCsv(runs, convention);
    const back = read(csv);
    assertSameRecords(back, runs, ['version', 'changed']);
    assert.deepEqual(back.map((r) => r.version), runs.map((_, i) => `new-${i + 1}`), convention);
    assert.ok(back.every((r) => r.changed === NOW), convention);
    // As a browser hands a file's text over (the byte-order mark taken
    // away), with LF line ends where no text holds a CR, with blank lines
    // and no line end after the last.
    const plain = runs.filter((r) => ![r.note, r.conditions.reed].some((t) => t.includes('\r')));
    const text = runsToCsv(plain, convention).replace(/^\uFEFF/, '');
    assertSameRecords(read(text.replace(/\r\n/g, '\n')), plain, ['version', 'changed']);
    assertSameRecords(read(text.replace(/\r\n$/, '').replace(/\r\n(?=2027)/g, '\r\n\r\n')), plain, ['version', 'changed']);
    assertSameRecords(read(runsToCsv([], convention)), []);
  }
  assert.equal(CSV_HEADER.length, 49);
  assert.deepEqual(CSV_HEADER.slice(0, 38), CSV_HEADER_V1);
});

const f = Math.fround;
const shown = run({
  deviations: [-0, NaN, Infinity, -Infinity, f(6.3), f(1e-7)],
  dimensions: { d0: f(2.8), dL: 8.6, l: f(120.5) },
  proposed: { d0: null, dL: 8.9, l: 121 },
  predicted: [1.2, -0.4, 0.3, -2.1, 0.8, 0.2],
  note: 'the "long" one; again, and\nagain',
  conditions: { reference: 442.5, transposition: 'B♭', temperature: 21.5, reed: 'r1', player: 'J.' },
  flags: { decimalComma: true, report: false },
  fit: 'out',
});

test('CSV: the text written in the English convention, field by field', () => {
  const csv = runsToCsv([shown], 'en');
  assert.ok(csv.startsWith(`${V1_HEADER},${ADDED}\r\n`));
  assert.equal(csv.slice(csv.indexOf('\r\n') + 2), '2027-01-14T20:00:00.000Z,"the ""long"" one; again, and\nagain",'
    + '48.5,44.25,39.75,52,45.5,41.25,6.25,8.5,11.75,5.5,7.75,10.25,-4.75,-4.5,-4.25,-5.5,-5,-4.5,'
    + '-0,NaN,Inf,-Inf,6.3,1e-7,2.8,8.59999999999999961e+0,120.5,,8.9,121,1.2,-0.4,0.3,-2.1,0.8,0.2,'
    + 'run-1,2,basson 4,442.5,B♭,21.5,r1,J.,1,0,out\r\n');
});

test('CSV: the bytes written in the French convention: the byte-order mark, semicolons, decimal commas', () => {
  const bytes = new TextEncoder().encode(runsToCsv([shown], 'fr'));
  assert.deepEqual([...bytes.slice(0, 3)], [0xef, 0xbb, 0xbf]);
  const text = new TextDecoder('utf-8', { ignoreBOM: true }).decode(bytes);
  const [header, ...body] = text.slice(1).split('\r\n');
  assert.equal(header, `${V1_HEADER},${ADDED}`.replaceAll(',', ';'));
  assert.deepEqual(body, ['2027-01-14T20:00:00.000Z;"the ""long"" one; again, and\nagain";'
    + '48,5;44,25;39,75;52;45,5;41,25;6,25;8,5;11,75;5,5;7,75;10,25;-4,75;-4,5;-4,25;-5,5;-5;-4,5;'
    + '-0;NaN;Inf;-Inf;6,3;1e-7;2,8;8,59999999999999961e+0;120,5;;8,9;121;1,2;-0,4;0,3;-2,1;0,8;0,2;'
    + 'run-1;2;basson 4;442,5;B♭;21,5;r1;J.;1;0;out', '']);
  // A comma in a text is no separator here, a semicolon is.
  assert.match(runsToCsv([run({ note: 'a, b' })], 'fr'), /\r\n2027-01-14T20:00:00\.000Z;a, b;/);
  assert.match(runsToCsv([run({ note: 'a; b' })], 'en'), /\r\n2027-01-14T20:00:00\.000Z,a; b,/);
  assert.throws(() => runsToCsv([shown], 'de'), /the CSV convention is "de", not "en" or "fr"/);
});

test('CSV: a text a spreadsheet would take for a formula is written after an apostrophe, and read back as it was', () => {
  const cases = [
    ['=SUM(A1:A9)', "'=SUM(A1:A9)"],
    ['+33 1 23 45', "'+33 1 23 45"],
    ['-2 cents', "'-2 cents"],
    ['@home', "'@home"],
    ['\tindented', "'\tindented"],
    ['\rafter a CR', `"'\rafter a CR"`],
    ['=1,"x"', `"'=1,""x"""`],
    ["'=already", "''=already"],
    ["''@twice", "'''@twice"],
    ["'tis", "'tis"],
    ['a=b', 'a=b'],
    [' =spaced', ' =spaced'],
    ['', ''],
  ];
  for (const [text, field] of cases) {
    for (const column of ['note', 'bocal', 'player']) {
      const r = column === 'player' ? run({ conditions: { player: text } }) : run({ [column]: text });
      const csv = runsToCsv([r], 'en');
      const line = csv.slice(csv.indexOf('\r\n') + 2);
      const at = { note: 1, bocal: 39, player: 45 }[column];
      // The field stands between the separators before and after it.
      const before = line.split(',').slice(0, at).join(',');
      assert.ok(line.startsWith(`${before},${field},`), `${JSON.stringify(text)} in ${column}: ${JSON.stringify(line)}`);
      for (const convention of ['en', 'fr']) {
        const [back] = read(runsToCsv([r], convention));
        assert.equal(column === 'player' ? back.conditions.player : back[column], text, `${JSON.stringify(text)} in ${column}, ${convention}`);
      }
    }
  }
});

// A file the page wrote before the record's own columns: a note over two
// lines, the program's values as doubles written in full, a report that
// printed no number.
const V1_FILE = `${V1_HEADER}\r\n`
  + '2026-12-14T20:00:00.000Z,"bocal 3, ""long""\nsecond line",48.5,44.25,39.75,52,45.5,41.25,6.25,8.5,11.75,5.5,7.75,10.25,-4.75,-4.5,-4.25,-5.5,-5,-4.5,'
  + '12,-3.5,6.300000190734863,0.10000000149011612,-0,NaN,2.799999952316284,8.600000381469727,120.5,2.7309999465942383,8.911999702453613,121.20400238037109,1.2000000476837158,-0.4000000059604645,0.30000001192092896,-2.0999999046325684,0.800000011920929,0.20000000298023224\r\n'
  + '2026-12-15,,48.5,44.25,39.75,52,45.5,41.25,6.25,8.5,11.75,5.5,7.75,10.25,-4.75,-4.5,-4.25,-5.5,-5,-4.5,'
  + '1,2,3,4,5,6,2.8,8.6,120,,,,,,,,,\r\n';

test('CSV: a file of the earlier page is read, its runs given fresh ids and the record\'s defaults', () => {
  const runs = read(V1_FILE);
  assert.equal(runs.length, 2);
  const [first, second] = runs;
  assert.deepEqual([first.id, first.version, second.id, second.version], ['new-1', 'new-2', 'new-3', 'new-4']);
  assert.equal(first.note, 'bocal 3, "long"\nsecond line');
  assert.equal(first.date, '2026-12-14T20:00:00.000Z');
  assert.deepEqual([first.bocal, first.instrument, first.fit, first.conflictOf], ['', '', 'auto', null]);
  assert.deepEqual(first.conditions, { reference: null, transposition: '', temperature: null, reed: '', player: '' });
  assert.deepEqual(first.flags, { decimalComma: false, report: false });
  const dev = [12, -3.5, f(6.3), f(0.1), -0, NaN];
  dev.forEach((x, i) => assert.ok(Object.is(first.deviations[i], x), `deviation ${i + 1}: ${first.deviations[i]}`));
  assert.equal(bits(first.proposed.l), bits(121.20400238037109), 'the proposal as the file wrote it');
  // The second run's report printed no number: it is flagged, and its
  // short texts are read as the 32-bit reals the program read.
  assert.deepEqual(second.flags, { decimalComma: false, report: true });
  assert.deepEqual(second.predicted, [null, null, null, null, null, null]);
  assert.equal(bits(second.dimensions.d0), bits(f(2.8)));
  assert.equal(second.date, '2026-12-15');
  // Written again, the file's runs keep their values in the new columns' file.
  assertSameRecords(read(runsToCsv(runs, 'fr')), runs, ['version', 'changed', 'id']);
});

test('CSV: a French file as a spreadsheet may save it (zeros added, exponents, words for true and false)', () => {
  const csv = runsToCsv([shown], 'fr');
  const [header, line] = csv.split('\r\n');
  const fields = line.split(';');
  // Fields 21 to 26 are the deviations (the note, quoted, holds one ";").
  const at = (name) => CSV_HEADER.indexOf(name) + 1;
  fields[at('dev_fa#2')] = '6,30';
  fields[at('dev_la2')] = '1E-07';
  fields[at('d0')] = '2.8';
  fields[at('flag_decimal_comma')] = 'VRAI';
  fields[at('flag_report')] = 'FAUX';
  const [back] = read([header, fields.join(';'), ''].join('\r\n'));
  assert.equal(bits(back.deviations[4]), bits(f(6.3)));
  assert.equal(bits(back.deviations[5]), bits(f(1e-7)));
  assert.equal(bits(back.dimensions.d0), bits(f(2.8)));
  assert.deepEqual(back.flags, { decimalComma: true, report: false });
  // A run added in the spreadsheet without an id gets one.
  fields[at('id')] = '';
  assert.equal(read([header, fields.join(';')].join('\r\n'))[0].id, 'new-1');
});

test('CSV: an error names the line and the field', () => {
  // Run 1's note takes lines 2 and 3, so run 2 starts on line 4.
  const csv = runsToCsv([shown, run({}, counter('other'))], 'en');
  const header = csv.slice(0, csv.indexOf('\r\n'));
  const first = csv.slice(header.length + 2, csv.indexOf('\r\n2027', header.length + 2));
  const fields = csv.slice(header.length + first.length + 4).replace(/\r\n$/, '').split(',');
  const withField = (i, text) => [header, first, fields.map((x, k) => (k === i ? text : x)).join(',')].join('\r\n');
  const fr = runsToCsv([run()], 'fr').split('\r\n');
  const frField = (i, text) => [fr[0], fr[1].split(';').map((x, k) => (k === i ? text : x)).join(';')].join('\r\n');
  const cases = [
    ['a word for a deviation', withField(21, 'abc'), /^line 4, field 22 \(dev_fa#1\): "abc" is not a number \(with a decimal point\), NaN, Inf or -Inf$/],
    ['a decimal comma in the English convention', withField(26, '2,8'), /^line 4: 50 fields, not 49$/],
    ['a decimal point in the French convention', frField(26, '2.8'), null],
    ['two decimal commas', frField(26, '2,8,1'), /^line 2, field 27 \(d0\): "2,8,1" is not a number \(with a decimal comma or point\)/],
    ['an empty table value', withField(2, ''), /^line 4, field 3 \(sd0_re1\): "" is not a number/],
    ['"Infinity" spelled out', withField(37, 'Infinity'), /^line 4, field 38 \(pred_la2\): "Infinity" is not a number \(with a decimal point\), NaN, Inf or -Inf or empty$/],
    ['blanks about a number', withField(30, ' 8.9'), /^line 4, field 31 \(dL_opt\)/],
    ['a date that is not ISO', withField(0, '14/01/2027'), /^line 4, field 1 \(date\): "14\/01\/2027" is not an ISO 8601 date$/],
    ['a reference in words', withField(41, 'A440'), /^line 4, field 42 \(reference\): "A440" is not a number/],
    ['a flag in words', withField(46, 'maybe'), /^line 4, field 47 \(flag_decimal_comma\): "maybe" is not 1 or 0$/],
    ['a fit of another kind', withField(48, 'always'), /^line 4, field 49 \(fit\): "always" is not auto, in or out$/],
    ['the id of another line', withField(38, 'run-1'), /^line 4, field 39 \(id\): "run-1" is also the id of line 2$/],
    ['a quote left open', withField(1, '"open'), /^line 4, field 2: a quoted field is not closed$/],
    ['a quote inside a field', withField(1, 'say "hi"'), /^line 4, field 2: a double quote inside a field that is not quoted$/],
    ['text after a closing quote', withField(1, '"a"b'), /^line 4, field 2: text after the closing double quote$/],
    ['a short line', [header, first, fields.slice(0, 30).join(',')].join('\n'), /^line 4: 30 fields, not 49$/],
    ['a header from elsewhere', csv.replace('dev_re1', 'dev_re'), /^line 1, field 21: the header has "dev_re" where "dev_re1" belongs$/],
    ['a header cut short', csv.replace(',fit', ''), /^line 1, field 49: the header has nothing where "fit" belongs$/],
    ['a header one field long', csv.replace(',fit', ',fit,more'), /^line 1, field 50: the header has more than 49 fields$/],
    ['an earlier file\'s line cut short', V1_FILE.replace(',,,,,,,,,\r\n', ',,,,,,,,\r\n'), /^line 4: 37 fields, not 38$/],
    ['an empty file', '', /^line 1: the file is empty/],
    ['a mark alone', '\uFEFF', /^line 1: the file is empty/],
  ];
  for (const [name, text, message] of cases) {
    if (message === null) assert.equal(bits(read(text)[0].dimensions.d0), bits(f(2.8)), name);
    else assert.throws(() => read(text), { message }, name);
  }
});

// The tuner's columns, in order.
const TAKES_HEADER = 'tuner_takes,tuner_blind,tuner_instrument,takes_re1,takes_fa#1,takes_la1,takes_re2,takes_fa#2,takes_la2,'
  + 'mean_re1,mean_fa#1,mean_la1,mean_re2,mean_fa#2,mean_la2,spread_re1,spread_fa#1,spread_la1,spread_re2,spread_fa#2,spread_la2';

test('CSV: a run measured with the tuner has its takes in the tuner\'s columns, and one typed by hand leaves them empty', () => {
  assert.equal(CSV_TAKES.join(','), TAKES_HEADER);
  const measured = run({ measurement: measurement({ blind: true, instrument: 'bassoon' }) }, counter('m'));
  const typed = run({}, counter('t'));
  const m = measured.measurement.notes;
  const texts = {
    en: ['3', '1', 'bassoon', '10.2 11.05 12.6', "'-7.4 -7.1 -7.9", '3.1 3.1 3.1', "'-15.62 -15.1 -16", '22.2 21.93 22.5', "'-0.8 -0.81 0.3"],
    fr: ['3', '1', 'bassoon', '10,2 11,05 12,6', "'-7,4 -7,1 -7,9", '3,1 3,1 3,1', "'-15,62 -15,1 -16", '22,2 21,93 22,5', "'-0,8 -0,81 0,3"],
  };
  for (const [convention, separator] of [['en', ','], ['fr', ';']]) {
    const csv = runsToCsv([measured, typed], convention);
    const [header, first, second] = csv.replace(/^\uFEFF/, '').split('\r\n');
    assert.equal(header, `${V1_HEADER},${ADDED},${TAKES_HEADER}`.replaceAll(',', separator), convention);
    const quoted = (t) => (t.includes(separator) ? `"${t}"` : t);
    const mean = m.map((n) => String(n.mean).replace('.', convention === 'fr' ? ',' : '.'));
    const spread = m.map((n) => String(n.spread).replace('.', convention === 'fr' ? ',' : '.'));
    assert.ok(first.endsWith([...texts[convention].map(quoted), ...mean, ...spread].join(separator)), `${convention}: ${first}`);
    assert.ok(second.endsWith(`auto${separator.repeat(CSV_TAKES.length)}`), `${convention}: the run typed by hand: ${second}`);
    assertSameRecords(read(csv), [measured, typed], ['version', 'changed']);
  }
  // Runs typed by hand alone are written as before the tuner's columns.
  assert.equal(runsToCsv([typed]).split('\r\n')[0], `${V1_HEADER},${ADDED}`);
});

test('CSV: the tuner\'s columns filled in part, or a take that is not a number, are refused, naming the line and the field', () => {
  const csv = runsToCsv([run({ measurement: measurement() })], 'en');
  const [header, line] = csv.split('\r\n');
  const fields = line.split(',');
  const at = (name) => [...CSV_HEADER, ...CSV_TAKES].indexOf(name);
  const withField = (name, text) => [header, fields.map((x, k) => (k === at(name) ? text : x)).join(',')].join('\r\n');
  const frCsv = runsToCsv([run({ measurement: measurement() })], 'fr').split('\r\n');
  const frField = (name, text) => [frCsv[0], frCsv[1].split(';').map((x, k) => (k === at(name) ? text : x)).join(';')].join('\r\n');
  const cases = [
    ['the number of takes left out', withField('tuner_takes', ''), /^line 2, field 50 \(tuner_takes\): "" is not a number \(with a decimal point\), NaN, Inf or -Inf$/],
    ['a number of takes not whole', withField('tuner_takes', '2.5'), /^line 2: measurement\.takes is 2\.5, not a whole number from 1 to 9$/],
    ['blind in words', withField('tuner_blind', 'maybe'), /^line 2, field 51 \(tuner_blind\): "maybe" is not 1 or 0$/],
    ['a note\'s takes left out', withField('takes_la1', ''), /^line 2, field 55 \(takes_la1\): "" is not a list of numbers of cents separated by spaces \(each with a decimal point\)$/],
    ['a take in words', withField('takes_re2', '1.5 two 3'), /^line 2, field 56 \(takes_re2\): "1\.5 two 3" is not a list of numbers of cents/],
    ['takes with a comma in the English convention', withField('takes_re1', '"10,2 11,05"'), /^line 2, field 53 \(takes_re1\): "10,2 11,05" is not a list of numbers/],
    ['a take NaN', withField('takes_re1', 'NaN 1 2'), /^line 2, field 53 \(takes_re1\): "NaN 1 2" is not a list of numbers/],
    ['fewer takes than asked for', withField('takes_la2', '0.5 1'), /^line 2: measurement\.notes\[6\]\.takes holds 2 takes, fewer than the 3 each note was to be taken$/],
    ['a mean NaN', withField('mean_fa#1', 'NaN'), /^line 2: measurement\.notes\[2\]\.mean is NaN, not a finite number of cents$/],
    ['a spread left out', withField('spread_la2', ''), /^line 2, field 70 \(spread_la2\): "" is not a number/],
    ['a spread below zero', withField('spread_re1', '-1'), /^line 2: measurement\.notes\[1\]\.spread is -1: a spread between takes is never below zero$/],
    ['a tuner\'s column misnamed', csv.replace(',tuner_blind,', ',tuner_blnd,'), /^line 1, field 51: the header has "tuner_blnd" where "tuner_blind" belongs$/],
    ['the tuner\'s columns cut short', csv.replace(/,takes_re1.*\r\n/, '\r\n'), /^line 1, field 53: the header has nothing where "takes_re1" belongs$/],
    ['a column after them', csv.replace(',spread_la2', ',spread_la2,more'), /^line 1, field 71: the header has more than 70 fields$/],
    ['two decimal commas in a take', frField('takes_re1', '10,2,1 11 12'), /^line 2, field 53 \(takes_re1\): "10,2,1 11 12" is not a list of numbers of cents separated by spaces \(each with a decimal comma or point\)$/],
  ];
  for (const [name, text, message] of cases) assert.throws(() => read(text), { message }, name);
  // Emptied altogether, they are a run typed by hand.
  const empty = [header, fields.map((x, k) => (k >= CSV_HEADER.length ? '' : x)).join(',')].join('\r\n');
  assert.equal(Object.hasOwn(read(empty)[0], 'measurement'), false);
  // In the French convention a take may have a decimal comma or a point.
  assert.deepEqual(read(frField('takes_re1', '10,2 11.05 12,6'))[0].measurement.notes[0].takes, [10.2, 11.05, 12.6]);
});
