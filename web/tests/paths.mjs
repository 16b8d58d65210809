// Where the tests find the program, the built page and the repository's
// fixtures. BOCAL_WASM and BOCAL_WEB_DIR point elsewhere when set.
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const WASM = resolve(process.env.BOCAL_WASM ?? join(ROOT, 'build', 'wasi', 'app', 'bocal.wasm'));
export const FAULT_PROGRAM = resolve(process.env.BOCAL_FAULT_PROGRAM ?? join(ROOT, 'build', 'wasi', 'tests', 'fault_program.wasm'));
export const WEB_DIR = resolve(process.env.BOCAL_WEB_DIR ?? join(ROOT, 'build', 'web'));
export const VERSION = /project\(\s*bocal\s+VERSION\s+([0-9.]+)/.exec(readFileSync(join(ROOT, 'CMakeLists.txt'), 'utf8'))[1];
export const SITE = join(WEB_DIR, `bocal-web-${VERSION}`);

export const fixture = (name) => readFileSync(join(ROOT, 'tests', name), 'utf8');
export const WORKED_TABLE = fixture('fixtures/worked_example.dat');
export const WORKED_ANSWERS = fixture('fixtures/worked_example.in').split('\n').filter((l) => l !== '');
export const WORKED_GOLDEN = fixture('golden/worked_example.out');
