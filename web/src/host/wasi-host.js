// A WASI preview1 host held in memory, for the page: one preopened
// directory "." whose files are byte arrays, and the three standard streams
// as console devices (character devices, not seekable), so that the program
// treats its keyboard and its message channel as a console.
//
// Standard input is a queue of typed pieces. A read takes at most one piece,
// as a console in line mode hands over one line per read; an end-of-input
// piece makes one read return nothing. When the queue is used up the read
// throws NeedInput: the run stops there, and the page runs the program again
// from the start once another line has been typed.
//
// The calls, and what in the program needs each (bocal.wasm imports all but
// the arguments; the fault program imports the arguments and all but
// fd_pread, path_unlink_file and random_get):
//   fd_prestat_get,      the C library's start: it finds the directory the
//   fd_prestat_dir_name  host opened, through which every relative name is
//                        opened (the table file, the kept line's file)
//   path_filestat_get    the table file's status query: missing (then made
//                        empty) or a directory (refused)
//   path_open            the table file made empty when it is missing, and
//                        opened for reading; the kept line's file made
//   fd_filestat_get      the opened table file told from a directory
//   fd_fdstat_get        which standard streams the host gave; whether a
//                        stream is a console (a character device that can
//                        neither seek nor tell), for the prompts, the closing
//                        prompt and the screen's pending line; whether the
//                        table file is a file whose lines can be read again
//   fd_seek              the table file's position when it is opened, where
//                        its lines are counted from
//   fd_read              the typed lines; the table file read line by line
//   fd_pread             a long line read again for its report: from the
//                        table file, or from the kept line's file
//   fd_write             the screen and the message channel; the rest of a
//                        typed line too long to keep in memory, into its file
//   path_unlink_file     the kept line's file removed as soon as it is open
//   random_get           the kept line's file's name
//   fd_close             the table file and the kept line's file closed
//   poll_oneoff          a wait after a transfer refused with EAGAIN
//   proc_exit            the end of the run, with its status
//   args_sizes_get,      the fault program's argument: which fault to raise
//   args_get
// No build imports the others now (the environment, the clock, fd_tell,
// fd_sync, fd_fdstat_set_flags); they are here so that a C library that
// reaches for one still runs the same way every time.

export class ProcExit {
  constructor(status) {
    this.status = status;
  }
}

export class NeedInput {}

// The end of input typed at the console (Ctrl-D, or Ctrl-Z then Enter).
export const END_OF_INPUT = Symbol('end of input');

const ERRNO = {
  SUCCESS: 0, ACCES: 2, BADF: 8, EXIST: 20, INVAL: 28, ISDIR: 31,
  NOENT: 44, NOSYS: 52, NOTDIR: 54, SPIPE: 70,
};
const FILETYPE = { CHARACTER_DEVICE: 2, DIRECTORY: 3, REGULAR_FILE: 4 };
const OFLAGS = { CREAT: 1, DIRECTORY: 2, EXCL: 4, TRUNC: 8 };
const FDFLAGS = { APPEND: 1 };
const RIGHTS_FD_READ = 1n << 1n;
const RIGHTS_FD_SEEK = 1n << 2n;
const RIGHTS_FD_TELL = 1n << 5n;
const RIGHTS_FD_WRITE = 1n << 6n;
const ALL_RIGHTS = (1n << 30n) - 1n;
// A console can be neither sought nor told, which is how the C library's
// terminal test tells it from a file.
const CONSOLE_RIGHTS = ALL_RIGHTS & ~(RIGHTS_FD_SEEK | RIGHTS_FD_TELL);
const PREOPEN_FD = 3;

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// ---- The program's memory ------------------------------------------------

// Read afresh at each access: the program's memory may have grown, and its
// old buffer gone, since the last call.
class Memory {
  constructor() {
    this.memory = null;
  }

  get view() {
    return new DataView(this.memory.buffer);
  }

  bytes(ptr, len) {
    return new Uint8Array(this.memory.buffer, ptr, len);
  }

  text(ptr, len) {
    return decoder.decode(this.bytes(ptr, len).slice());
  }

  setU32(ptr, value) {
    this.view.setUint32(ptr, value, true);
  }

  setU64(ptr, value) {
    this.view.setBigUint64(ptr, value, true);
  }

  // An iovec array as [pointer, length] pairs, all read before any is used.
  iovecs(iovs, count) {
    const dv = this.view;
    const list = [];
    for (let i = 0; i < count; i++) {
      list.push([dv.getUint32(iovs + 8 * i, true), dv.getUint32(iovs + 8 * i + 4, true)]);
    }
    return list;
  }

  // Copies of what the iovecs hold, for a write.
  gather(iovs, count) {
    return this.iovecs(iovs, count).map(([ptr, len]) => this.bytes(ptr, len).slice());
  }

  // Fills the iovecs in turn from data at `at`, stopping at the first one
  // left short (the end of the data), or, for a piece typed at the
  // keyboard, as soon as the piece is used up; returns the count of bytes
  // copied. Every read goes through here: a file's, at its position or at an
  // offset, and the keyboard's, from its current piece.
  scatter(iovs, count, data, at, { endsWithData = false } = {}) {
    let total = 0;
    for (const [ptr, len] of this.iovecs(iovs, count)) {
      const n = Math.max(0, Math.min(len, data.length - at));
      this.bytes(ptr, n).set(data.subarray(at, at + n));
      at += n;
      total += n;
      if (n < len || (endsWithData && at === data.length)) break;
    }
    return total;
  }

  filestat(ptr, filetype, size) {
    this.bytes(ptr, 64).fill(0);
    const dv = this.view;
    dv.setBigUint64(ptr + 8, 1n, true);
    dv.setUint8(ptr + 16, filetype);
    dv.setBigUint64(ptr + 24, 1n, true);
    dv.setBigUint64(ptr + 32, BigInt(size), true);
  }

  fdstat(ptr, filetype, flags, base, inheriting) {
    this.bytes(ptr, 24).fill(0);
    const dv = this.view;
    dv.setUint8(ptr, filetype);
    dv.setUint16(ptr + 2, flags, true);
    dv.setBigUint64(ptr + 8, base, true);
    dv.setBigUint64(ptr + 16, inheriting, true);
  }
}

// ---- The keyboard's typed pieces -----------------------------------------

class Keyboard {
  constructor(pieces) {
    this.pieces = pieces;
    this.index = 0;
    this.offset = 0;
  }

  // One read: the rest of the current piece, as much as the iovecs take;
  // nothing, once, for an end of input.
  read(mem, iovs, count) {
    if (this.index >= this.pieces.length) throw new NeedInput();
    const piece = this.pieces[this.index];
    if (piece === END_OF_INPUT) {
      this.index += 1;
      return 0;
    }
    const n = mem.scatter(iovs, count, piece, this.offset, { endsWithData: true });
    this.offset += n;
    if (this.offset === piece.length) {
      this.index += 1;
      this.offset = 0;
    }
    return n;
  }
}

// ---- The descriptors -----------------------------------------------------

// What the two kinds of console share: a character device that has no
// size and can be neither read at an offset, sought nor told.
const CONSOLE = {
  filetype: FILETYPE.CHARACTER_DEVICE,
  fdstat: () => [0, CONSOLE_RIGHTS, 0n],
  size: () => 0,
  pread: () => -ERRNO.SPIPE,
  seek: () => -ERRNO.SPIPE,
  tell: () => -ERRNO.SPIPE,
};

// What each kind of descriptor is and what it does with a transfer: a count
// of bytes, or a position, or an error number negated for a refusal.
// h is the host's state, d the open descriptor.
const KINDS = {
  // Descriptor 0: the typed pieces.
  keyboard: {
    ...CONSOLE,
    read: (h, d, iovs, count) => h.keyboard.read(h.mem, iovs, count),
    write: () => -ERRNO.BADF,
  },
  // Descriptors 1 and 2: every non-empty piece of a write handed over as it is.
  screen: {
    ...CONSOLE,
    read: () => -ERRNO.BADF,
    write: (h, d, pieces) => {
      for (const b of pieces) if (b.length) h.write(d.fd, b);
      return lengthOf(pieces);
    },
  },
  // The preopened directory, or "." opened again: names are reached
  // through it, never its bytes.
  directory: {
    filetype: FILETYPE.DIRECTORY,
    fdstat: () => [0, ALL_RIGHTS, ALL_RIGHTS],
    size: () => 0,
    read: () => -ERRNO.ISDIR,
    write: () => -ERRNO.ISDIR,
    pread: () => -ERRNO.ISDIR,
    seek: () => -ERRNO.SPIPE,
    tell: () => -ERRNO.SPIPE,
  },
  // A file of the directory. The descriptor holds the file itself, so a file
  // removed while open stays readable and writable through it.
  file: {
    filetype: FILETYPE.REGULAR_FILE,
    fdstat: (d) => [d.append ? FDFLAGS.APPEND : 0, d.rights, 0n],
    size: (d) => d.node.data.length,
    read: (h, d, iovs, count) => {
      if (!(d.rights & RIGHTS_FD_READ)) return -ERRNO.BADF;
      const n = h.mem.scatter(iovs, count, d.node.data, d.position);
      d.position += n;
      return n;
    },
    write: (h, d, pieces) => {
      if (!(d.rights & RIGHTS_FD_WRITE)) return -ERRNO.BADF;
      d.position = writeInto(d.node, d.append ? d.node.data.length : d.position, pieces);
      return lengthOf(pieces);
    },
    pread: (h, d, iovs, count, offset) => {
      if (!(d.rights & RIGHTS_FD_READ)) return -ERRNO.BADF;
      return h.mem.scatter(iovs, count, d.node.data, Number(offset));
    },
    seek: (d, offset, whence) => {
      // whence 0, 1, 2: from the start, the position, the end.
      const base = [0, d.position, d.node.data.length][whence];
      if (base === undefined) return -ERRNO.INVAL;
      const target = base + Number(offset);
      if (target < 0) return -ERRNO.INVAL;
      d.position = target;
      return target;
    },
    tell: (d) => d.position,
  },
};

const lengthOf = (pieces) => pieces.reduce((n, b) => n + b.length, 0);

// Writes the pieces into the file at `at`, growing it (with zeros across
// any gap) as needed; returns the position after them.
function writeInto(node, at, pieces) {
  const old = node.data;
  const grown = new Uint8Array(Math.max(old.length, at + lengthOf(pieces)));
  grown.set(old);
  for (const b of pieces) {
    grown.set(b, at);
    at += b.length;
  }
  node.data = grown;
  return at;
}

// ---- Names in the directory ----------------------------------------------

// Only names directly in the preopened directory exist; "." is the
// directory itself.
function resolve(h, dirFd, ptr, len) {
  if (!h.open.has(dirFd)) return { errno: ERRNO.BADF };
  if (h.open.get(dirFd).kind !== KINDS.directory) return { errno: ERRNO.NOTDIR };
  let name = h.mem.text(ptr, len);
  while (name.startsWith('./')) name = name.slice(2);
  if (name === '' || name === '.') return { directory: true };
  if (name.includes('/')) return { errno: ERRNO.NOENT };
  return { name };
}

// The descriptor path_open gives for a name, or an error number negated.
function openName(h, name, oflags, rightsBase, fdflags) {
  const exists = h.directory.has(name);
  if (oflags & OFLAGS.DIRECTORY) return exists ? -ERRNO.NOTDIR : -ERRNO.NOENT;
  if (exists && (oflags & OFLAGS.CREAT) && (oflags & OFLAGS.EXCL)) return -ERRNO.EXIST;
  if (!exists && !(oflags & OFLAGS.CREAT)) return -ERRNO.NOENT;
  if (!exists) h.directory.set(name, { data: new Uint8Array(0) });
  const node = h.directory.get(name);
  if (oflags & OFLAGS.TRUNC) node.data = new Uint8Array(0);
  return {
    kind: KINDS.file, node, position: 0,
    rights: BigInt.asUintN(64, rightsBase) & ALL_RIGHTS,
    append: (fdflags & FDFLAGS.APPEND) !== 0,
  };
}

function openDirectory(oflags) {
  return oflags & (OFLAGS.CREAT | OFLAGS.TRUNC) ? -ERRNO.ISDIR : { kind: KINDS.directory };
}

// ---- The calls -----------------------------------------------------------

// A call on an open descriptor: BADF for a number not open; else what act
// gives for the descriptor, a refusal (an error number negated) or a result
// that put stores.
function onDescriptor(h, fd, act, put = () => {}) {
  const d = h.open.get(fd);
  if (!d) return ERRNO.BADF;
  const result = act(d);
  if (result < 0) return -result;
  put(result);
  return ERRNO.SUCCESS;
}

const succeed = (effect) => {
  effect();
  return ERRNO.SUCCESS;
};

// Random bytes from a fixed seed, for the same reason the clock stands
// still: every run draws the same sequence, and successive draws still differ.
function nextRandomByte(h) {
  h.random ^= h.random << 13;
  h.random ^= h.random >>> 17;
  h.random ^= h.random << 5;
  return h.random & 0xff;
}

// Each takes the host's state, then the call's own arguments.
const CALLS = {
  args_sizes_get: (h, countPtr, sizePtr) => succeed(() => {
    h.mem.setU32(countPtr, h.args.length);
    h.mem.setU32(sizePtr, h.args.reduce((n, a) => n + encoder.encode(a).length + 1, 0));
  }),
  args_get: (h, argvPtr, bufPtr) => succeed(() => {
    let at = bufPtr;
    h.args.forEach((arg, i) => {
      const b = encoder.encode(arg);
      h.mem.setU32(argvPtr + 4 * i, at);
      h.mem.bytes(at, b.length + 1).set([...b, 0]);
      at += b.length + 1;
    });
  }),
  environ_sizes_get: (h, countPtr, sizePtr) => succeed(() => {
    h.mem.setU32(countPtr, 0);
    h.mem.setU32(sizePtr, 0);
  }),
  environ_get: () => ERRNO.SUCCESS,
  // A fixed time: the page runs the program again from the start for each
  // typed line, and every run must take the same path.
  clock_time_get: (h, _id, _precision, timePtr) => succeed(() => h.mem.setU64(timePtr, 0n)),
  random_get: (h, ptr, len) => succeed(() => {
    const out = h.mem.bytes(ptr, len);
    for (let i = 0; i < len; i++) out[i] = nextRandomByte(h);
  }),
  fd_prestat_get: (h, fd, ptr) => (fd !== PREOPEN_FD ? ERRNO.BADF : succeed(() => {
    h.mem.view.setUint8(ptr, 0);
    h.mem.setU32(ptr + 4, 1);
  })),
  fd_prestat_dir_name: (h, fd, ptr, len) => {
    if (fd !== PREOPEN_FD) return ERRNO.BADF;
    if (len < 1) return ERRNO.INVAL;
    return succeed(() => h.mem.bytes(ptr, 1).set([0x2e]));
  },
  fd_fdstat_get: (h, fd, ptr) => onDescriptor(h, fd, (d) => {
    h.mem.fdstat(ptr, d.kind.filetype, ...d.kind.fdstat(d));
    return 0;
  }),
  fd_fdstat_set_flags: (h, fd) => onDescriptor(h, fd, () => 0),
  fd_filestat_get: (h, fd, ptr) => onDescriptor(h, fd, (d) => {
    h.mem.filestat(ptr, d.kind.filetype, d.kind.size(d));
    return 0;
  }),
  path_filestat_get: (h, dirFd, _flags, ptr, len, statPtr) => {
    const where = resolve(h, dirFd, ptr, len);
    if (where.errno) return where.errno;
    if (where.directory) return succeed(() => h.mem.filestat(statPtr, FILETYPE.DIRECTORY, 0));
    const node = h.directory.get(where.name);
    if (!node) return ERRNO.NOENT;
    return succeed(() => h.mem.filestat(statPtr, FILETYPE.REGULAR_FILE, node.data.length));
  },
  path_open: (h, dirFd, _dirflags, ptr, len, oflags, rightsBase, _rightsInheriting, fdflags, fdPtr) => {
    const where = resolve(h, dirFd, ptr, len);
    if (where.errno) return where.errno;
    const d = where.directory ? openDirectory(oflags) : openName(h, where.name, oflags, rightsBase, fdflags);
    if (typeof d === 'number') return -d;
    h.open.set(h.nextFd, d);
    h.mem.setU32(fdPtr, h.nextFd);
    h.nextFd += 1;
    return ERRNO.SUCCESS;
  },
  fd_close: (h, fd) => onDescriptor(h, fd, () => 0, () => h.open.delete(fd)),
  fd_read: (h, fd, iovs, count, nreadPtr) => onDescriptor(h, fd,
    (d) => d.kind.read(h, d, iovs, count), (n) => h.mem.setU32(nreadPtr, n)),
  fd_write: (h, fd, iovs, count, nwrittenPtr) => onDescriptor(h, fd,
    (d) => d.kind.write(h, d, h.mem.gather(iovs, count)), (n) => h.mem.setU32(nwrittenPtr, n)),
  fd_pread: (h, fd, iovs, count, offset, nreadPtr) => onDescriptor(h, fd,
    (d) => d.kind.pread(h, d, iovs, count, offset), (n) => h.mem.setU32(nreadPtr, n)),
  fd_seek: (h, fd, offset, whence, newOffsetPtr) => onDescriptor(h, fd,
    (d) => d.kind.seek(d, offset, whence), (at) => h.mem.setU64(newOffsetPtr, BigInt(at))),
  fd_tell: (h, fd, ptr) => onDescriptor(h, fd, (d) => d.kind.tell(d), (at) => h.mem.setU64(ptr, BigInt(at))),
  fd_sync: (h, fd) => onDescriptor(h, fd, () => 0),
  path_unlink_file: (h, dirFd, ptr, len) => {
    const where = resolve(h, dirFd, ptr, len);
    if (where.errno) return where.errno;
    if (where.directory) return ERRNO.ISDIR;
    return h.directory.delete(where.name) ? ERRNO.SUCCESS : ERRNO.NOENT;
  },
  // The program imports it to wait on a stream a host made non-blocking,
  // once a transfer comes back with EAGAIN; this host's streams never do,
  // so a page's run never calls it. Refused all the same: nothing in a run
  // may wait, on a stream or a clock, or the page's runs would depend on time.
  poll_oneoff: () => ERRNO.NOSYS,
  proc_exit: (_h, status) => {
    throw new ProcExit(status);
  },
};

// files: Map from a name in the directory to its contents, a Uint8Array
// (the run works on its own copy of the directory).
// input: array of Uint8Array pieces and END_OF_INPUT markers.
// write(fd, bytes): receives every write on descriptors 1 and 2.
export function createWasiHost({ args, files, input, write }) {
  const h = {
    args,
    write,
    mem: new Memory(),
    // A name leads to a file; an open descriptor holds the file itself.
    directory: new Map([...files].map(([name, data]) => [name, { data }])),
    keyboard: new Keyboard(input),
    open: new Map([
      [0, { kind: KINDS.keyboard }],
      [1, { kind: KINDS.screen, fd: 1 }],
      [2, { kind: KINDS.screen, fd: 2 }],
      [PREOPEN_FD, { kind: KINDS.directory }],
    ]),
    nextFd: PREOPEN_FD + 1,
    random: 0x2545f491,
  };
  const functions = {};
  for (const [name, call] of Object.entries(CALLS)) functions[name] = (...a) => call(h, ...a);
  return {
    functions,
    setMemory(m) {
      h.mem.memory = m;
    },
  };
}

// The import object for a module: exactly the preview1 functions it asks
// for. An import this host does not provide is an error at once, rather than
// a failure somewhere in the middle of a run.
export function wasiImports(module, host) {
  const provided = {};
  for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
    if (from !== 'wasi_snapshot_preview1' || kind !== 'function' || !(name in host.functions)) {
      throw new Error(`the page provides no import ${from}.${name}`);
    }
    provided[name] = host.functions[name];
  }
  return { wasi_snapshot_preview1: provided };
}
