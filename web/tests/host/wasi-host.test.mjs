// The page's WASI host driven call by call on a small memory of its own,
// without a program: the error numbers, the short reads, the console's
// pieces and its end of input, where a whole run would show a fault only
// as a report somewhere later.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createWasiHost, wasiImports, NeedInput, ProcExit, END_OF_INPUT } from '../../src/host/wasi-host.js';
import { FAULT_PROGRAM, WASM } from '../paths.mjs';

const encode = (s) => new TextEncoder().encode(s);
const decode = (b) => new TextDecoder().decode(b);

const E = { SUCCESS: 0, ACCES: 2, BADF: 8, EXIST: 20, INVAL: 28, ISDIR: 31, NOENT: 44, NOSYS: 52, NOTDIR: 54, SPIPE: 70 };
const O = { CREAT: 1, DIRECTORY: 2, EXCL: 4, TRUNC: 8 };
const RIGHTS = { READ: 1n << 1n, SEEK: 1n << 2n, TELL: 1n << 5n, WRITE: 1n << 6n };
const READ_WRITE = RIGHTS.READ | RIGHTS.WRITE | RIGHTS.SEEK | RIGHTS.TELL;
const APPEND = 1;
const DIR = 3;

// Where things go in the small memory: a name, the iovec array, the
// results the host writes, then the buffers the iovecs point at.
const NAME = 0;
const IOVS = 256;
const RESULT = 512;
const BUFFERS = 1024;

// A host on a memory of its own, and the few things a test does with it:
// put a name, lay out iovecs of the given lengths (one after another, with a
// guard byte between, so an overrun shows), read what a call wrote back.
function setUp({ files = {}, input = [], args = ['bocal'] } = {}) {
  const written = [];
  const host = createWasiHost({
    args,
    files: new Map(Object.entries(files).map(([name, text]) => [name, encode(text)])),
    input: input.map((p) => (p === END_OF_INPUT ? p : encode(p))),
    write: (fd, bytes) => written.push([fd, decode(bytes)]),
  });
  const memory = { buffer: new ArrayBuffer(8192) };
  host.setMemory(memory);
  const dv = new DataView(memory.buffer);
  const mem = new Uint8Array(memory.buffer);
  const f = host.functions;
  const name = (s) => {
    const b = encode(s);
    mem.set(b, NAME);
    return [NAME, b.length];
  };
  const iovecs = (lengths) => {
    const places = [];
    let at = BUFFERS;
    lengths.forEach((len, i) => {
      dv.setUint32(IOVS + 8 * i, at, true);
      dv.setUint32(IOVS + 8 * i + 4, len, true);
      places.push([at, len]);
      at += len + 1;
    });
    mem.fill(0x2a, BUFFERS, at);
    return [IOVS, lengths.length, places];
  };
  // The bytes each iovec holds, '*' where the host put nothing.
  const held = (places) => places.map(([at, len]) => decode(mem.subarray(at, at + len)));
  const u32 = (at = RESULT) => dv.getUint32(at, true);
  const u64 = (at = RESULT) => dv.getBigUint64(at, true);
  const openFile = (file, { oflags = 0, rights = READ_WRITE, fdflags = 0 } = {}) => {
    const errno = f.path_open(DIR, 0, ...name(file), oflags, rights, 0n, fdflags, RESULT);
    return errno === E.SUCCESS ? u32() : -errno;
  };
  // A read of fd into iovecs of these lengths: [errno, count, held bytes].
  const read = (fd, lengths) => {
    const [iovs, count, places] = iovecs(lengths);
    const errno = f.fd_read(fd, iovs, count, RESULT);
    return [errno, u32(), held(places)];
  };
  const pread = (fd, lengths, offset) => {
    const [iovs, count, places] = iovecs(lengths);
    const errno = f.fd_pread(fd, iovs, count, BigInt(offset), RESULT);
    return [errno, u32(), held(places)];
  };
  const write = (fd, pieces) => {
    const [iovs, count, places] = iovecs(pieces.map((p) => encode(p).length));
    pieces.forEach((p, i) => mem.set(encode(p), places[i][0]));
    const errno = f.fd_write(fd, iovs, count, RESULT);
    return [errno, u32()];
  };
  const contents = (file) => {
    const fd = openFile(file, { rights: RIGHTS.READ });
    const [, n, [text]] = read(fd, [4096]);
    f.fd_close(fd);
    return text.slice(0, n);
  };
  return { f, host, dv, mem, written, name, iovecs, held, u32, u64, openFile, read, pread, write, contents };
}

test('every call that takes a descriptor refuses one never opened and one closed with BADF', () => {
  const calls = [
    ['fd_read', (f, fd) => f.fd_read(fd, IOVS, 0, RESULT)],
    ['fd_write', (f, fd) => f.fd_write(fd, IOVS, 0, RESULT)],
    ['fd_pread', (f, fd) => f.fd_pread(fd, IOVS, 0, 0n, RESULT)],
    ['fd_seek', (f, fd) => f.fd_seek(fd, 0n, 0, RESULT)],
    ['fd_tell', (f, fd) => f.fd_tell(fd, RESULT)],
    ['fd_close', (f, fd) => f.fd_close(fd)],
    ['fd_sync', (f, fd) => f.fd_sync(fd)],
    ['fd_fdstat_get', (f, fd) => f.fd_fdstat_get(fd, RESULT)],
    ['fd_fdstat_set_flags', (f, fd) => f.fd_fdstat_set_flags(fd, 0)],
    ['fd_filestat_get', (f, fd) => f.fd_filestat_get(fd, RESULT)],
    ['fd_prestat_get', (f, fd) => f.fd_prestat_get(fd, RESULT)],
    ['fd_prestat_dir_name', (f, fd) => f.fd_prestat_dir_name(fd, RESULT, 8)],
    ['path_open', (f, fd) => f.path_open(fd, 0, NAME, 1, 0, READ_WRITE, 0n, 0, RESULT)],
    ['path_filestat_get', (f, fd) => f.path_filestat_get(fd, 0, NAME, 1, RESULT)],
    ['path_unlink_file', (f, fd) => f.path_unlink_file(fd, NAME, 1)],
  ];
  for (const [call, run] of calls) {
    const h = setUp({ files: { t: 'x' } });
    h.name('t');
    assert.equal(run(h.f, 99), E.BADF, `${call} on a descriptor never opened`);
    const fd = h.openFile('t');
    assert.equal(h.f.fd_close(fd), E.SUCCESS);
    assert.equal(run(h.f, fd), E.BADF, `${call} on a closed descriptor`);
    // Closing the directory closes it for the path calls as well.
    h.f.fd_close(DIR);
    if (call.startsWith('path_')) assert.equal(run(h.f, DIR), E.BADF, `${call} on the closed directory`);
  }
});

test('each kind of descriptor refuses what it cannot do, with its own error number', () => {
  const h = setUp({ files: { t: 'abc' }, input: ['typed\n'] });
  const readOnly = h.openFile('t', { rights: RIGHTS.READ });
  const writeOnly = h.openFile('t', { rights: RIGHTS.WRITE });
  const cases = [
    ['read from the output console', () => h.read(1, [4])[0], E.BADF],
    ['read from the error console', () => h.read(2, [4])[0], E.BADF],
    ['read from the directory', () => h.read(DIR, [4])[0], E.ISDIR],
    ['read from a file opened only for writing', () => h.read(writeOnly, [4])[0], E.BADF],
    ['write to the input console', () => h.write(0, ['x'])[0], E.BADF],
    ['write to the directory', () => h.write(DIR, ['x'])[0], E.ISDIR],
    ['write to a file opened only for reading', () => h.write(readOnly, ['x'])[0], E.BADF],
    ['pread from the input console', () => h.pread(0, [4], 0)[0], E.SPIPE],
    ['pread from the output console', () => h.pread(1, [4], 0)[0], E.SPIPE],
    ['pread from the directory', () => h.pread(DIR, [4], 0)[0], E.ISDIR],
    ['pread from a file opened only for writing', () => h.pread(writeOnly, [4], 0)[0], E.BADF],
    ['seek on the input console', () => h.f.fd_seek(0, 0n, 0, RESULT), E.SPIPE],
    ['seek on the directory', () => h.f.fd_seek(DIR, 0n, 0, RESULT), E.SPIPE],
    ['seek from an unknown origin', () => h.f.fd_seek(readOnly, 0n, 3, RESULT), E.INVAL],
    ['seek before the start', () => h.f.fd_seek(readOnly, -1n, 0, RESULT), E.INVAL],
    ['tell on the output console', () => h.f.fd_tell(1, RESULT), E.SPIPE],
    ['tell on the directory', () => h.f.fd_tell(DIR, RESULT), E.SPIPE],
    ['prestat of a console', () => h.f.fd_prestat_get(0, RESULT), E.BADF],
    ['prestat of an opened file', () => h.f.fd_prestat_get(readOnly, RESULT), E.BADF],
    ['the directory\'s name into no room', () => h.f.fd_prestat_dir_name(DIR, RESULT, 0), E.INVAL],
    ['open a name in a console', () => h.f.path_open(1, 0, ...h.name('t'), 0, READ_WRITE, 0n, 0, RESULT), E.NOTDIR],
    ['open a name in a file', () => h.f.path_open(readOnly, 0, ...h.name('t'), 0, READ_WRITE, 0n, 0, RESULT), E.NOTDIR],
    ['stat a name in a console', () => h.f.path_filestat_get(0, 0, ...h.name('t'), RESULT), E.NOTDIR],
    ['unlink a name in a file', () => h.f.path_unlink_file(readOnly, ...h.name('t')), E.NOTDIR],
    ['wait on a stream', () => h.f.poll_oneoff(0, 0, 0, RESULT), E.NOSYS],
  ];
  for (const [what, run, errno] of cases) assert.equal(run(), errno, what);
  // None of the refusals moved anything: the file and the typed line are whole.
  assert.deepEqual(h.read(readOnly, [8]).slice(0, 2), [E.SUCCESS, 3]);
  assert.equal(h.contents('t'), 'abc');
  assert.deepEqual(h.read(0, [8]).slice(0, 2), [E.SUCCESS, 6]);
});

test('names in the directory: opening, creating, stating and removing, and their refusals', () => {
  const cases = [
    ['a missing name', 'gone', 0, E.NOENT],
    ['a missing name to create', 'new', O.CREAT, E.SUCCESS],
    ['an existing name to create exclusively', 't', O.CREAT | O.EXCL, E.EXIST],
    ['an existing name to create', 't', O.CREAT, E.SUCCESS],
    ['a file as a directory', 't', O.DIRECTORY, E.NOTDIR],
    ['a missing name as a directory', 'gone', O.DIRECTORY, E.NOENT],
    ['a missing name as a directory, to create', 'gone', O.DIRECTORY | O.CREAT, E.NOENT],
    ['the directory itself', '.', 0, E.SUCCESS],
    ['the directory itself as "./"', './', O.DIRECTORY, E.SUCCESS],
    ['the directory itself, to create', '.', O.CREAT, E.ISDIR],
    ['the directory itself, to truncate', '', O.TRUNC, E.ISDIR],
    ['a name below the directory', 'sub/t', 0, E.NOENT],
    ['a name behind "./"', './././t', 0, E.SUCCESS],
  ];
  for (const [what, file, oflags, errno] of cases) {
    const h = setUp({ files: { t: 'abc' } });
    assert.equal(h.f.path_open(DIR, 0, ...h.name(file), oflags, READ_WRITE, 0n, 0, RESULT), errno, what);
  }

  const h = setUp({ files: { t: 'abc' } });
  // Descriptors are numbered after the directory, and never given twice.
  const first = h.openFile('t');
  h.f.fd_close(first);
  assert.deepEqual([first, h.openFile('t'), h.openFile('.')], [4, 5, 6]);
  // Truncating empties the file; creating does not.
  h.openFile('t', { oflags: O.CREAT });
  assert.equal(h.contents('t'), 'abc');
  h.openFile('t', { oflags: O.TRUNC });
  assert.equal(h.contents('t'), '');

  const stat = (file) => {
    const errno = h.f.path_filestat_get(DIR, 0, ...h.name(file), RESULT);
    return errno === E.SUCCESS ? [h.mem[RESULT + 16], Number(h.u64(RESULT + 32))] : errno;
  };
  h.write(h.openFile('t'), ['hello']);
  assert.deepEqual(stat('t'), [4, 5], 'a regular file, its size');
  assert.deepEqual(stat('.'), [3, 0], 'the directory');
  assert.equal(stat('gone'), E.NOENT);
  assert.equal(stat('a/t'), E.NOENT);

  assert.equal(h.f.path_unlink_file(DIR, ...h.name('.')), E.ISDIR);
  assert.equal(h.f.path_unlink_file(DIR, ...h.name('gone')), E.NOENT);
  const kept = h.openFile('t');
  assert.equal(h.f.path_unlink_file(DIR, ...h.name('t')), E.SUCCESS);
  assert.equal(h.f.path_unlink_file(DIR, ...h.name('t')), E.NOENT, 'a name goes once');
  assert.equal(stat('t'), E.NOENT);
  assert.equal(h.openFile('t'), -E.NOENT);
  // A file removed while open stays readable and writable through its descriptor.
  assert.deepEqual(h.read(kept, [8]).slice(0, 2), [E.SUCCESS, 5]);
  assert.deepEqual(h.write(kept, ['!']), [E.SUCCESS, 1]);
  assert.equal(h.f.fd_filestat_get(kept, RESULT), E.SUCCESS);
  assert.equal(h.u64(RESULT + 32), 6n);
  // A name made again is a new file.
  h.openFile('t', { oflags: O.CREAT });
  assert.equal(h.contents('t'), '');
});

test('a read across several iovecs fills each in turn and stops short at the end of the file', () => {
  const cases = [
    ['three iovecs, the last one short', [3, 4, 5], 10, ['abc', 'defg', 'hij**']],
    ['the whole file in the first, nothing in the rest', [16, 4], 10, ['abcdefghij******', '****']],
    ['exactly the file', [5, 5], 10, ['abcde', 'fghij']],
    ['empty iovecs among full ones', [0, 2, 0, 3], 5, ['', 'ab', '', 'cde']],
    ['fewer bytes than the file', [2, 2], 4, ['ab', 'cd']],
    ['no iovecs at all', [], 0, []],
  ];
  for (const [what, lengths, count, held] of cases) {
    const h = setUp({ files: { t: 'abcdefghij' } });
    const fd = h.openFile('t');
    assert.deepEqual(h.read(fd, lengths), [E.SUCCESS, count, held], what);
    assert.equal(h.f.fd_tell(fd, RESULT), E.SUCCESS);
    assert.equal(h.u64(), BigInt(count), `${what}: the position moved by what was read`);
  }

  // Successive reads go on from the position; at the end they give nothing.
  const h = setUp({ files: { t: 'abcdefghij' } });
  const fd = h.openFile('t');
  // The read stops at the iovec the end of the file left short: the next is
  // not looked at, not even one the program could not have meant.
  const [iovs, count, places] = h.iovecs([4, 8, 2]);
  h.dv.setUint32(IOVS + 16, 1 << 20, true);
  assert.equal(h.f.fd_pread(fd, iovs, count, 6n, RESULT), E.SUCCESS);
  assert.deepEqual([h.u32(), h.held(places.slice(0, 2))], [4, ['ghij', '********']]);
  assert.equal(h.f.fd_pread(fd, iovs, count, 0n, RESULT), E.SUCCESS);
  assert.deepEqual([h.u32(), h.held(places.slice(0, 2))], [10, ['abcd', 'efghij**']]);
  assert.deepEqual(h.read(fd, [4, 2]), [E.SUCCESS, 6, ['abcd', 'ef']]);
  assert.deepEqual(h.read(fd, [3, 3]), [E.SUCCESS, 4, ['ghi', 'j**']]);
  assert.deepEqual(h.read(fd, [3]), [E.SUCCESS, 0, ['***']]);
  // A position sought past the end reads nothing, and the file stays as it was.
  assert.equal(h.f.fd_seek(fd, 20n, 0, RESULT), E.SUCCESS);
  assert.equal(h.u64(), 20n);
  assert.deepEqual(h.read(fd, [3, 3]), [E.SUCCESS, 0, ['***', '***']]);
  // Sought from the current position and from the end.
  assert.equal(h.f.fd_seek(fd, -18n, 1, RESULT), E.SUCCESS);
  assert.equal(h.u64(), 2n);
  assert.deepEqual(h.read(fd, [2]), [E.SUCCESS, 2, ['cd']]);
  assert.equal(h.f.fd_seek(fd, -3n, 2, RESULT), E.SUCCESS);
  assert.equal(h.u64(), 7n);
  assert.deepEqual(h.read(fd, [2, 2]), [E.SUCCESS, 3, ['hi', 'j*']]);
  assert.equal(h.f.fd_seek(fd, -11n, 2, RESULT), E.INVAL);
  assert.equal(h.f.fd_tell(fd, RESULT), E.SUCCESS);
  assert.equal(h.u64(), 10n, 'a refused seek leaves the position');
});

test('pread reads at its offset across iovecs and leaves the position where it was', () => {
  const cases = [
    ['at the start', 0, [3, 3], 6, ['abc', 'def']],
    ['in the middle, across the end', 7, [2, 4], 3, ['hi', 'j***']],
    ['the last byte', 9, [1, 1], 1, ['j', '*']],
    ['at the end', 10, [4], 0, ['****']],
    ['past the end', 25, [4, 4], 0, ['****', '****']],
    ['empty iovecs first', 4, [0, 0, 2], 2, ['', '', 'ef']],
  ];
  for (const [what, offset, lengths, count, held] of cases) {
    const h = setUp({ files: { t: 'abcdefghij' } });
    const fd = h.openFile('t');
    assert.deepEqual(h.read(fd, [2]).slice(0, 2), [E.SUCCESS, 2]);
    assert.deepEqual(h.pread(fd, lengths, offset), [E.SUCCESS, count, held], what);
    assert.deepEqual(h.read(fd, [2]), [E.SUCCESS, 2, ['cd']], `${what}: the next read goes on from the position`);
  }
});

test('writes: each console write is handed over per iovec, a file grows at its position or at its end', () => {
  const h = setUp({ files: { t: 'abcdef' } });
  assert.deepEqual(h.write(1, ['one ', '', 'two']), [E.SUCCESS, 7]);
  assert.deepEqual(h.write(2, ['err']), [E.SUCCESS, 3]);
  assert.deepEqual(h.write(1, []), [E.SUCCESS, 0]);
  assert.deepEqual(h.written, [[1, 'one '], [1, 'two'], [2, 'err']], 'an empty iovec is not handed over');

  const fd = h.openFile('t');
  assert.equal(h.f.fd_seek(fd, 2n, 0, RESULT), E.SUCCESS);
  assert.deepEqual(h.write(fd, ['XY', 'Z']), [E.SUCCESS, 3]);
  assert.equal(h.f.fd_tell(fd, RESULT), E.SUCCESS);
  assert.equal(h.u64(), 5n);
  assert.equal(h.contents('t'), 'abXYZf', 'written over in place');
  assert.deepEqual(h.write(fd, ['123']), [E.SUCCESS, 3]);
  assert.equal(h.contents('t'), 'abXYZ123', 'grown past its end');
  assert.equal(h.f.fd_seek(fd, 2n, 2, RESULT), E.SUCCESS);
  h.write(fd, ['!']);
  assert.equal(h.contents('t'), 'abXYZ123\0\0!', 'a gap left by a seek reads as zeros');

  const appending = h.openFile('t', { fdflags: APPEND });
  assert.equal(h.f.fd_seek(appending, 0n, 0, RESULT), E.SUCCESS);
  h.write(appending, ['<end>']);
  assert.equal(h.contents('t'), 'abXYZ123\0\0!<end>', 'an appending descriptor writes at the end wherever it stands');
  assert.equal(h.f.fd_tell(appending, RESULT), E.SUCCESS);
  assert.equal(h.u64(), 16n);
});

test('the console hands over one typed piece per read; an end of input reads nothing once; then the run needs input', () => {
  const h = setUp({ input: ['hello\n', END_OF_INPUT, 'abcdef', '', END_OF_INPUT, 'x'] });
  const steps = [
    ['a piece that fits, with room to spare', [3, 8], [E.SUCCESS, 6, ['hel', 'lo\n*****']]],
    ['the end of input', [8], [E.SUCCESS, 0, ['********']]],
    ['a piece larger than the iovecs: its start', [2, 2], [E.SUCCESS, 4, ['ab', 'cd']]],
    ['its rest, alone, however much room', [8], [E.SUCCESS, 2, ['ef******']]],
    ['an empty piece', [4], [E.SUCCESS, 0, ['****']]],
    ['a second end of input', [4], [E.SUCCESS, 0, ['****']]],
    ['an empty iovec before the piece', [0, 1], [E.SUCCESS, 1, ['', 'x']]],
  ];
  for (const [what, lengths, result] of steps) assert.deepEqual(h.read(0, lengths), result, what);
  // The queue used up: the read stops the run, and stops it again the same
  // way, having taken nothing.
  const [iovs, count] = h.iovecs([4]);
  h.dv.setUint32(RESULT, 77, true);
  assert.throws(() => h.f.fd_read(0, iovs, count, RESULT), NeedInput);
  assert.throws(() => h.f.fd_read(0, iovs, count, RESULT), NeedInput);
  assert.equal(h.u32(), 77, 'no count is written for a read that needs input');

  // A read ends with its piece: an iovec after one the piece filled exactly
  // is not looked at, not even one the program could not have meant.
  const exact = setUp({ input: ['ab', 'cd'] });
  const [iovs2, count2, places] = exact.iovecs([2, 4]);
  exact.dv.setUint32(IOVS + 8, 1 << 20, true);
  assert.equal(exact.f.fd_read(0, iovs2, count2, RESULT), E.SUCCESS);
  assert.deepEqual([exact.u32(), exact.held(places.slice(0, 1))], [2, ['ab']]);
  assert.deepEqual(exact.read(0, [4]), [E.SUCCESS, 2, ['cd**']], 'the next piece comes whole with the next read');

  // A host that has no input at all needs it at the first read.
  assert.throws(() => setUp().read(0, [1]), NeedInput);
  // An end of input that is the only piece.
  assert.deepEqual(setUp({ input: [END_OF_INPUT] }).read(0, [1]), [E.SUCCESS, 0, ['*']]);
});

test('the status of each kind of descriptor: consoles cannot seek or tell, the directory, files with their rights', () => {
  const h = setUp({ files: { t: 'abcd' } });
  const fdstat = (fd) => {
    assert.equal(h.f.fd_fdstat_get(fd, RESULT), E.SUCCESS);
    return { type: h.mem[RESULT], flags: h.dv.getUint16(RESULT + 2, true), base: h.u64(RESULT + 8), inheriting: h.u64(RESULT + 16) };
  };
  const all = (1n << 30n) - 1n;
  const console = { type: 2, flags: 0, base: all & ~(RIGHTS.SEEK | RIGHTS.TELL), inheriting: 0n };
  assert.deepEqual([0, 1, 2].map(fdstat), [console, console, console]);
  assert.deepEqual(fdstat(DIR), { type: 3, flags: 0, base: all, inheriting: all });
  assert.deepEqual(fdstat(h.openFile('t', { rights: RIGHTS.READ })), { type: 4, flags: 0, base: RIGHTS.READ, inheriting: 0n });
  assert.deepEqual(fdstat(h.openFile('t', { rights: -1n, fdflags: APPEND })), { type: 4, flags: APPEND, base: all, inheriting: 0n },
    'rights beyond those known are dropped');
  assert.equal(h.f.fd_fdstat_set_flags(0, APPEND), E.SUCCESS);
  assert.equal(h.f.fd_sync(DIR), E.SUCCESS);

  const filestat = (fd) => {
    h.mem.fill(0xff, RESULT, RESULT + 64);
    assert.equal(h.f.fd_filestat_get(fd, RESULT), E.SUCCESS);
    return [h.u64(RESULT), h.u64(RESULT + 8), h.mem[RESULT + 16], h.u64(RESULT + 24), h.u64(RESULT + 32), h.u64(RESULT + 56)];
  };
  assert.deepEqual(filestat(1), [0n, 1n, 2, 1n, 0n, 0n]);
  assert.deepEqual(filestat(DIR), [0n, 1n, 3, 1n, 0n, 0n]);
  assert.deepEqual(filestat(h.openFile('t')), [0n, 1n, 4, 1n, 4n, 0n]);

  assert.equal(h.f.fd_prestat_get(DIR, RESULT), E.SUCCESS);
  assert.deepEqual([h.mem[RESULT], h.u32(RESULT + 4)], [0, 1], 'a directory whose name is one byte long');
  h.mem.fill(0x2a, RESULT, RESULT + 4);
  assert.equal(h.f.fd_prestat_dir_name(DIR, RESULT, 4), E.SUCCESS);
  assert.equal(decode(h.mem.subarray(RESULT, RESULT + 4)), '.***');
});

test('arguments, environment, clock, random bytes and exit', () => {
  const h = setUp({ args: ['fault_program', 'stack', 'é'] });
  assert.equal(h.f.args_sizes_get(RESULT, RESULT + 4), E.SUCCESS);
  assert.deepEqual([h.u32(RESULT), h.u32(RESULT + 4)], [3, 14 + 6 + 3]);
  assert.equal(h.f.args_get(RESULT, BUFFERS), E.SUCCESS);
  const at = [0, 1, 2].map((i) => h.u32(RESULT + 4 * i));
  assert.deepEqual(at, [BUFFERS, BUFFERS + 14, BUFFERS + 20]);
  assert.equal(decode(h.mem.subarray(BUFFERS, BUFFERS + 23)), 'fault_program\0stack\0é\0');

  h.dv.setUint32(RESULT, 9, true);
  h.dv.setUint32(RESULT + 4, 9, true);
  assert.equal(h.f.environ_sizes_get(RESULT, RESULT + 4), E.SUCCESS);
  assert.deepEqual([h.u32(RESULT), h.u32(RESULT + 4)], [0, 0]);
  assert.equal(h.f.environ_get(RESULT, BUFFERS), E.SUCCESS);

  h.dv.setBigUint64(RESULT, 123n, true);
  assert.equal(h.f.clock_time_get(0, 1000n, RESULT), E.SUCCESS);
  assert.equal(h.u64(), 0n, 'a fixed time');

  // Every host draws the same sequence; successive draws differ.
  const draw = (host) => {
    assert.equal(host.f.random_get(BUFFERS, 12), E.SUCCESS);
    return [...host.mem.subarray(BUFFERS, BUFFERS + 12)];
  };
  const other = setUp();
  const first = draw(h);
  const second = draw(h);
  assert.deepEqual(first, draw(other));
  assert.deepEqual(second, draw(other));
  assert.notDeepEqual(first, second);
  assert.ok(new Set(first).size > 6, 'the bytes vary');

  for (const status of [0, 12, 240]) {
    assert.throws(() => h.f.proc_exit(status), (e) => e instanceof ProcExit && e.status === status);
  }
});

// A module that imports the given preview1 functions and nothing more.
function importing(...names) {
  const bytes = (s) => [...encode(s)];
  const entries = names.flatMap((n) => [22, ...bytes('wasi_snapshot_preview1'), n.length, ...bytes(n), 0, 0]);
  const imports = [names.length, ...entries];
  return new WebAssembly.Module(new Uint8Array([
    0, 0x61, 0x73, 0x6d, 1, 0, 0, 0,
    1, 4, 1, 0x60, 0, 0,
    2, imports.length, ...imports,
  ]));
}

test('the import object holds exactly what a module imports, and refuses a call the host lacks', () => {
  for (const path of [WASM, FAULT_PROGRAM]) {
    const module = new WebAssembly.Module(readFileSync(path));
    const host = setUp().host;
    const wanted = WebAssembly.Module.imports(module).map((i) => i.name).sort();
    const given = wasiImports(module, host).wasi_snapshot_preview1;
    assert.deepEqual(Object.keys(given).sort(), wanted, path);
    for (const name of wanted) assert.equal(given[name], host.functions[name], `${path}: ${name} is the host's own`);
  }
  const host = setUp().host;
  assert.deepEqual(Object.keys(wasiImports(importing('fd_tell', 'clock_time_get'), host).wasi_snapshot_preview1), ['fd_tell', 'clock_time_get']);
  assert.throws(() => wasiImports(importing('fd_read', 'sock_accept'), host), /wasi_snapshot_preview1\.sock_accept/);
});
