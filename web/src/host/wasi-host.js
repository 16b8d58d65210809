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

// files: Map from a name in the directory to its contents, a Uint8Array
// (the run works on its own copy of the directory).
// input: array of Uint8Array pieces and END_OF_INPUT markers.
// write(fd, bytes): receives every write on descriptors 1 and 2.
export function createWasiHost({ args, files, input, write }) {
  let memory = null;
  // A name leads to a file; an open descriptor holds the file itself, so a
  // file removed while open stays readable and writable through it.
  const directory = new Map([...files].map(([name, data]) => [name, { data }]));
  let inputIndex = 0;
  let inputOffset = 0;
  const open = new Map([
    [0, { kind: 'console' }],
    [1, { kind: 'console' }],
    [2, { kind: 'console' }],
    [PREOPEN_FD, { kind: 'directory' }],
  ]);
  let nextFd = PREOPEN_FD + 1;
  let randomState = 0x2545f491;

  const view = () => new DataView(memory.buffer);
  const bytes = (ptr, len) => new Uint8Array(memory.buffer, ptr, len);
  const text = (ptr, len) => decoder.decode(bytes(ptr, len).slice());

  function iovecs(iovs, count) {
    const dv = view();
    const list = [];
    for (let i = 0; i < count; i++) {
      list.push([dv.getUint32(iovs + 8 * i, true), dv.getUint32(iovs + 8 * i + 4, true)]);
    }
    return list;
  }

  // Only names directly in the preopened directory exist; "." is the
  // directory itself.
  function resolve(dirFd, ptr, len) {
    if (!open.has(dirFd)) return { errno: ERRNO.BADF };
    if (open.get(dirFd).kind !== 'directory') return { errno: ERRNO.NOTDIR };
    let name = text(ptr, len);
    while (name.startsWith('./')) name = name.slice(2);
    if (name === '' || name === '.') return { directory: true };
    if (name.includes('/')) return { errno: ERRNO.NOENT };
    return { name };
  }

  function writeFilestat(ptr, filetype, size) {
    const dv = view();
    bytes(ptr, 64).fill(0);
    dv.setBigUint64(ptr + 8, 1n, true);
    dv.setUint8(ptr + 16, filetype);
    dv.setBigUint64(ptr + 24, 1n, true);
    dv.setBigUint64(ptr + 32, BigInt(size), true);
  }

  function readConsole(iovs, count) {
    if (inputIndex >= input.length) throw new NeedInput();
    const piece = input[inputIndex];
    if (piece === END_OF_INPUT) {
      inputIndex += 1;
      return 0;
    }
    let total = 0;
    for (const [ptr, len] of iovecs(iovs, count)) {
      const n = Math.min(len, piece.length - inputOffset);
      bytes(ptr, n).set(piece.subarray(inputOffset, inputOffset + n));
      inputOffset += n;
      total += n;
      if (inputOffset === piece.length) break;
    }
    if (inputOffset === piece.length) {
      inputIndex += 1;
      inputOffset = 0;
    }
    return total;
  }

  const wasi = {
    args_sizes_get(countPtr, sizePtr) {
      const dv = view();
      dv.setUint32(countPtr, args.length, true);
      dv.setUint32(sizePtr, args.reduce((n, a) => n + encoder.encode(a).length + 1, 0), true);
      return ERRNO.SUCCESS;
    },
    args_get(argvPtr, bufPtr) {
      const dv = view();
      let at = bufPtr;
      args.forEach((arg, i) => {
        const b = encoder.encode(arg);
        dv.setUint32(argvPtr + 4 * i, at, true);
        bytes(at, b.length).set(b);
        dv.setUint8(at + b.length, 0);
        at += b.length + 1;
      });
      return ERRNO.SUCCESS;
    },
    environ_sizes_get(countPtr, sizePtr) {
      view().setUint32(countPtr, 0, true);
      view().setUint32(sizePtr, 0, true);
      return ERRNO.SUCCESS;
    },
    environ_get() {
      return ERRNO.SUCCESS;
    },
    // A fixed time: the page runs the program again from the start for each
    // typed line, and every run must take the same path.
    clock_time_get(_id, _precision, timePtr) {
      view().setBigUint64(timePtr, 0n, true);
      return ERRNO.SUCCESS;
    },
    // Random bytes from a fixed seed, for the same reason: every run draws
    // the same sequence, and successive draws still differ.
    random_get(ptr, len) {
      const out = bytes(ptr, len);
      for (let i = 0; i < len; i++) {
        randomState ^= randomState << 13;
        randomState ^= randomState >>> 17;
        randomState ^= randomState << 5;
        out[i] = randomState & 0xff;
      }
      return ERRNO.SUCCESS;
    },
    fd_prestat_get(fd, ptr) {
      if (fd !== PREOPEN_FD) return ERRNO.BADF;
      view().setUint8(ptr, 0);
      view().setUint32(ptr + 4, 1, true);
      return ERRNO.SUCCESS;
    },
    fd_prestat_dir_name(fd, ptr, len) {
      if (fd !== PREOPEN_FD) return ERRNO.BADF;
      if (len < 1) return ERRNO.INVAL;
      bytes(ptr, 1)[0] = 0x2e;
      return ERRNO.SUCCESS;
    },
    fd_fdstat_get(fd, ptr) {
      const entry = open.get(fd);
      if (!entry) return ERRNO.BADF;
      const dv = view();
      bytes(ptr, 24).fill(0);
      if (entry.kind === 'console') {
        dv.setUint8(ptr, FILETYPE.CHARACTER_DEVICE);
        dv.setBigUint64(ptr + 8, CONSOLE_RIGHTS, true);
      } else if (entry.kind === 'directory') {
        dv.setUint8(ptr, FILETYPE.DIRECTORY);
        dv.setBigUint64(ptr + 8, ALL_RIGHTS, true);
        dv.setBigUint64(ptr + 16, ALL_RIGHTS, true);
      } else {
        dv.setUint8(ptr, FILETYPE.REGULAR_FILE);
        dv.setUint16(ptr + 2, entry.append ? FDFLAGS.APPEND : 0, true);
        dv.setBigUint64(ptr + 8, entry.rights, true);
      }
      return ERRNO.SUCCESS;
    },
    fd_fdstat_set_flags(fd) {
      return open.has(fd) ? ERRNO.SUCCESS : ERRNO.BADF;
    },
    fd_filestat_get(fd, ptr) {
      const entry = open.get(fd);
      if (!entry) return ERRNO.BADF;
      if (entry.kind === 'console') writeFilestat(ptr, FILETYPE.CHARACTER_DEVICE, 0);
      else if (entry.kind === 'directory') writeFilestat(ptr, FILETYPE.DIRECTORY, 0);
      else writeFilestat(ptr, FILETYPE.REGULAR_FILE, entry.node.data.length);
      return ERRNO.SUCCESS;
    },
    path_filestat_get(dirFd, _flags, ptr, len, statPtr) {
      const where = resolve(dirFd, ptr, len);
      if (where.errno) return where.errno;
      if (where.directory) writeFilestat(statPtr, FILETYPE.DIRECTORY, 0);
      else if (directory.has(where.name)) writeFilestat(statPtr, FILETYPE.REGULAR_FILE, directory.get(where.name).data.length);
      else return ERRNO.NOENT;
      return ERRNO.SUCCESS;
    },
    path_open(dirFd, _dirflags, ptr, len, oflags, rightsBase, _rightsInheriting, fdflags, fdPtr) {
      const where = resolve(dirFd, ptr, len);
      if (where.errno) return where.errno;
      if (where.directory) {
        if (oflags & (OFLAGS.CREAT | OFLAGS.TRUNC)) return ERRNO.ISDIR;
        open.set(nextFd, { kind: 'directory' });
      } else {
        if (oflags & OFLAGS.DIRECTORY) return directory.has(where.name) ? ERRNO.NOTDIR : ERRNO.NOENT;
        const exists = directory.has(where.name);
        if (exists && (oflags & OFLAGS.CREAT) && (oflags & OFLAGS.EXCL)) return ERRNO.EXIST;
        if (!exists && !(oflags & OFLAGS.CREAT)) return ERRNO.NOENT;
        if (!exists) directory.set(where.name, { data: new Uint8Array(0) });
        const node = directory.get(where.name);
        if (oflags & OFLAGS.TRUNC) node.data = new Uint8Array(0);
        open.set(nextFd, {
          kind: 'file', node, position: 0,
          rights: BigInt.asUintN(64, rightsBase) & ALL_RIGHTS,
          append: (fdflags & FDFLAGS.APPEND) !== 0,
        });
      }
      view().setUint32(fdPtr, nextFd, true);
      nextFd += 1;
      return ERRNO.SUCCESS;
    },
    fd_close(fd) {
      if (!open.has(fd)) return ERRNO.BADF;
      open.delete(fd);
      return ERRNO.SUCCESS;
    },
    fd_read(fd, iovs, count, nreadPtr) {
      const entry = open.get(fd);
      if (!entry) return ERRNO.BADF;
      let total = 0;
      if (entry.kind === 'console') {
        if (fd !== 0) return ERRNO.BADF;
        total = readConsole(iovs, count);
      } else if (entry.kind === 'directory') {
        return ERRNO.ISDIR;
      } else {
        if (!(entry.rights & RIGHTS_FD_READ)) return ERRNO.BADF;
        const { data } = entry.node;
        for (const [p, len] of iovecs(iovs, count)) {
          const n = Math.max(0, Math.min(len, data.length - entry.position));
          bytes(p, n).set(data.subarray(entry.position, entry.position + n));
          entry.position += n;
          total += n;
          if (n < len) break;
        }
      }
      view().setUint32(nreadPtr, total, true);
      return ERRNO.SUCCESS;
    },
    fd_write(fd, iovs, count, nwrittenPtr) {
      const entry = open.get(fd);
      if (!entry) return ERRNO.BADF;
      const pieces = iovecs(iovs, count).map(([p, len]) => bytes(p, len).slice());
      const total = pieces.reduce((n, b) => n + b.length, 0);
      if (entry.kind === 'console') {
        if (fd === 0) return ERRNO.BADF;
        for (const b of pieces) if (b.length) write(fd, b);
      } else if (entry.kind === 'directory') {
        return ERRNO.ISDIR;
      } else {
        if (!(entry.rights & RIGHTS_FD_WRITE)) return ERRNO.BADF;
        const old = entry.node.data;
        const at = entry.append ? old.length : entry.position;
        const grown = new Uint8Array(Math.max(old.length, at + total));
        grown.set(old);
        let p = at;
        for (const b of pieces) {
          grown.set(b, p);
          p += b.length;
        }
        entry.node.data = grown;
        entry.position = p;
      }
      view().setUint32(nwrittenPtr, total, true);
      return ERRNO.SUCCESS;
    },
    fd_pread(fd, iovs, count, offset, nreadPtr) {
      const entry = open.get(fd);
      if (!entry) return ERRNO.BADF;
      if (entry.kind !== 'file') return entry.kind === 'directory' ? ERRNO.ISDIR : ERRNO.SPIPE;
      if (!(entry.rights & RIGHTS_FD_READ)) return ERRNO.BADF;
      const { data } = entry.node;
      let at = Number(offset);
      let total = 0;
      for (const [p, len] of iovecs(iovs, count)) {
        const n = Math.max(0, Math.min(len, data.length - at));
        bytes(p, n).set(data.subarray(at, at + n));
        at += n;
        total += n;
        if (n < len) break;
      }
      view().setUint32(nreadPtr, total, true);
      return ERRNO.SUCCESS;
    },
    fd_seek(fd, offset, whence, newOffsetPtr) {
      const entry = open.get(fd);
      if (!entry) return ERRNO.BADF;
      if (entry.kind !== 'file') return ERRNO.SPIPE;
      const size = entry.node.data.length;
      const base = whence === 0 ? 0 : whence === 1 ? entry.position : whence === 2 ? size : null;
      if (base === null) return ERRNO.INVAL;
      const target = base + Number(offset);
      if (target < 0) return ERRNO.INVAL;
      entry.position = target;
      view().setBigUint64(newOffsetPtr, BigInt(target), true);
      return ERRNO.SUCCESS;
    },
    fd_tell(fd, ptr) {
      const entry = open.get(fd);
      if (!entry) return ERRNO.BADF;
      if (entry.kind !== 'file') return ERRNO.SPIPE;
      view().setBigUint64(ptr, BigInt(entry.position), true);
      return ERRNO.SUCCESS;
    },
    fd_sync(fd) {
      return open.has(fd) ? ERRNO.SUCCESS : ERRNO.BADF;
    },
    path_unlink_file(dirFd, ptr, len) {
      const where = resolve(dirFd, ptr, len);
      if (where.errno) return where.errno;
      if (where.directory) return ERRNO.ISDIR;
      if (!directory.delete(where.name)) return ERRNO.NOENT;
      return ERRNO.SUCCESS;
    },
    // The program imports it to wait on a stream a host made non-blocking,
    // once a transfer comes back with EAGAIN; this host's streams never do,
    // so a page's run never calls it. Refused all the same: nothing in a run
    // may wait, on a stream or a clock, or the page's runs would depend on time.
    poll_oneoff() {
      return ERRNO.NOSYS;
    },
    proc_exit(status) {
      throw new ProcExit(status);
    },
  };

  return {
    functions: wasi,
    setMemory(m) {
      memory = m;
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
