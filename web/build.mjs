// Builds the page: one HTML file holding the program (bocal.wasm in base64),
// the bundled script and the styles, so that it opens from any static host
// and from a copy on disk with no request at all; then the package
// bocal-web-VERSION.zip of that folder.
//   node web/build.mjs --wasm build/wasi/app/bocal.wasm --out build/web
// Output: OUT/bocal-web-VERSION/index.html and OUT/bocal-web-VERSION.zip.
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { build } from 'esbuild';
import { zipFolder } from './zip.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const { values: opts } = parseArgs({
  options: {
    wasm: { type: 'string' },
    out: { type: 'string', default: join(here, '..', 'build', 'web') },
  },
});
if (!opts.wasm) {
  console.error('usage: node web/build.mjs --wasm PATH/bocal.wasm [--out DIR]');
  process.exit(2);
}

// The version is the project's, from the top CMakeLists.txt.
const cmake = readFileSync(join(here, '..', 'CMakeLists.txt'), 'utf8');
const version = /project\(\s*bocal\s+VERSION\s+([0-9.]+)/.exec(cmake)[1];

// Text placed inside <script> or <style> must not close the element early.
const inert = (text, tag) => text.replace(new RegExp(`</${tag}`, 'gi'), `<\\/${tag}`);

export async function bundleScript(entry) {
  const result = await build({
    entryPoints: [entry],
    bundle: true,
    minify: true,
    format: 'iife',
    target: ['chrome100', 'firefox100', 'safari15'],
    loader: { '.dat': 'text' },
    write: false,
    legalComments: 'none',
  });
  return result.outputFiles[0].text;
}

const script = await bundleScript(join(here, 'src', 'main.js'));
const style = readFileSync(join(here, 'node_modules', '@xterm', 'xterm', 'css', 'xterm.css'), 'utf8')
  + readFileSync(join(here, 'src', 'style.css'), 'utf8');
const wasm = readFileSync(opts.wasm).toString('base64');
const page = readFileSync(join(here, 'src', 'page.html'), 'utf8')
  .replace('/*STYLE*/', () => inert(style, 'style'))
  .replace('/*WASM*/', () => wasm)
  .replace('/*SCRIPT*/', () => inert(script, 'script'));

const out = resolve(opts.out);
const name = `bocal-web-${version}`;
const folder = join(out, name);
rmSync(folder, { recursive: true, force: true });
mkdirSync(folder, { recursive: true });
writeFileSync(join(folder, 'index.html'), page);
zipFolder(folder, name, join(out, `${name}.zip`));
console.log(`${join(folder, 'index.html')} (${page.length} bytes), ${join(out, `${name}.zip`)}`);
