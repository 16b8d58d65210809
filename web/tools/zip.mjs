// The page's package: a zip archive of a folder's files, written by fflate.
// Entries are sorted, dated 1980-01-01 00:00 and marked as plain files
// (mode 644, made on Unix), so that the same folder always gives the same
// bytes whatever the machine, its clock or its time zone.
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join, relative, sep } from 'node:path';
import { zipSync } from 'fflate';

function filesUnder(dir) {
  return readdirSync(dir).sort().flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? filesUnder(path) : [path];
  });
}

// The archive keeps a date as the local calendar's fields, and fflate reads
// them from a Date in the local zone: a Date made from those fields in the
// local zone gives the same fields in every zone.
const FIXED_DATE = () => new Date(1980, 0, 1, 0, 0, 0);
const PLAIN_FILE = (0o100644 << 16) >>> 0;
const UNIX = 3;

// Writes zipPath holding every file under folder, named prefix/relative.
export function zipFolder(folder, prefix, zipPath) {
  const entries = {};
  for (const path of filesUnder(folder)) {
    const name = `${prefix}/${relative(folder, path).split(sep).join('/')}`;
    entries[name] = [readFileSync(path), { level: 9, mtime: FIXED_DATE(), os: UNIX, attrs: PLAIN_FILE }];
  }
  writeFileSync(zipPath, zipSync(entries));
}
