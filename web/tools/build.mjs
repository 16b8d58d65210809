// Builds the page: one HTML file holding the program (bocal.wasm, packed),
// the bundled script and the styles, so that it opens from any static host
// and from a copy on disk with no request at all, under a content policy that
// has the browser refuse any request it might still make; then the package
// bocal-web-VERSION.zip of that folder.
//   node web/tools/build.mjs --wasm build/wasi/app/bocal.wasm --out build/web
// Output: OUT/bocal-web-VERSION/index.html and OUT/bocal-web-VERSION.zip.
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { gzipSync } from 'node:zlib';
import { build } from 'esbuild';
import { zipFolder } from './zip.mjs';
import { writeServedForm } from './served.mjs';
import { runProgram } from '../src/host/run-program.js';
import { packOutput } from '../src/console/first-screen.js';

const here = dirname(fileURLToPath(import.meta.url));
// The page's folder: its sources and its locked packages.
const web = join(here, '..');
const { values: opts } = parseArgs({
  options: {
    wasm: { type: 'string' },
    out: { type: 'string', default: join(web, '..', 'build', 'web') },
  },
});
if (!opts.wasm) {
  console.error('usage: node web/tools/build.mjs --wasm PATH/bocal.wasm [--out DIR]');
  process.exit(2);
}

// The version is the project's, from the top CMakeLists.txt.
const cmake = readFileSync(join(web, '..', 'CMakeLists.txt'), 'utf8');
const version = /project\(\s*bocal\s+VERSION\s+([0-9.]+)/.exec(cmake)[1];

// Text placed inside <script> or <style> must not close the element early.
const inert = (text, tag) => text.replace(new RegExp(`</${tag}`, 'gi'), `<\\/${tag}`);

export async function bundleScript(entry, globalName = undefined) {
  const result = await build({
    entryPoints: [entry],
    bundle: true,
    minify: true,
    format: 'iife',
    globalName,
    target: ['chrome100', 'firefox100', 'safari15'],
    loader: { '.dat': 'text' },
    write: false,
    legalComments: 'none',
  });
  return result.outputFiles[0].text;
}

// The HTML parser turns every CR LF and lone CR into LF before the text
// reaches the element, and the browser hashes the text it got: the text is
// inlined with LF alone so that its hash is the one the policy names.
const lf = (text) => text.replace(/\r\n?/g, '\n');
const script = inert(lf(await bundleScript(join(web, 'src', 'main.js'))), 'script');
// The panels' script, kept as text and run by the first once its prompt is
// on screen (src/panels.js); it is allowed by its hash as the first is.
const panels = inert(lf(await bundleScript(join(web, 'src', 'panels.js'), 'bocalPanels')), 'script');
// The module and the panels' script travel packed: gzip (no name, no date,
// so the same input gives the same bytes), then base64 (src/host/packed.js).
const pack = (bytes) => gzipSync(bytes, { level: 9 }).toString('base64');
const read = (...path) => lf(readFileSync(join(web, ...path), 'utf8'));
const style = inert(read('node_modules', '@xterm', 'xterm', 'css', 'xterm.css')
  + read('src', 'style.css')
  + `@media print {\n${read('src', 'print.css')}}\n`, 'style');
const wasmBytes = readFileSync(opts.wasm);
const wasm = pack(wasmBytes);
// The program's first screen on the example table, for the page to show
// before it has compiled the module (web/src/console/first-screen.js).
const first = await firstScreen(wasmBytes, readFileSync(join(web, '..', 'examples', 'quenvartis.dat'), 'utf8'));

// The module's digest names it; the output is what it wrote run on `table`
// with nothing typed, up to its first question.
async function firstScreen(bytes, table) {
  const module = await WebAssembly.compile(bytes);
  const result = await runProgram(module, { table: new TextEncoder().encode(table), input: [] });
  if (!result.waiting) throw new Error('the program does not wait at its first question on the example table');
  const program = createHash('sha256').update(bytes).digest('hex').slice(0, 16);
  return { program, table, output: packOutput(result.output) };
}

const sha256 = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

// The page's content policy, in a <meta> element ahead of anything that could
// load. The page needs nothing beyond its own document, and says so: every
// kind of request is refused. What runs and styles it is allowed by hash,
// over the exact text inlined: the two scripts (the first, and the panels'
// that the first runs once its prompt is shown, kept as text meanwhile) and
// the one style sheet; the program's module and its first screen, in
// non-script data blocks, are neither run nor checked as scripts. 'wasm-unsafe-eval' lets the script compile the module,
// and nothing else: eval and the like stay refused. (A browser older than
// that keyword, before Firefox 102 or Safari 16, refuses the compilation, and
// the page says it could not run the program.)
// The terminal's run-time styles go into constructed sheets, which the policy
// does not govern (src/terminal-styles.js), so inline <style> elements stay
// refused. The style attributes it sets on its cells need style-src-attr
// 'unsafe-inline': with every fetch refused, no style attribute can load
// anything. style-src alone is for browsers that know neither -elem nor -attr.
// Refused fetches name their directive, not only default-src, so that each
// holds even where a browser's fallback differs; form-action and base-uri
// have no fallback at all. Images are allowed from data: URLs alone, which
// make no request: the page's icon is an empty one (data:,), named so that
// no browser asks the server for /favicon.ico, and browsers load icons under
// img-src. The <meta> comes first in the head: the policy applies to what
// follows it.
// frame-ancestors (and sandbox, report-uri) cannot be given in a <meta>
// policy, which browsers ignore there: keeping the page out of other sites'
// frames takes an HTTP header from whatever serves it.
// The served form (web/tools/served.mjs) allows its manifest, the icons the
// manifest names (browsers fetch them under img-src) and its service worker,
// from its own origin, and nothing more.
function contentPolicy(scripts, styleText, { served = false } = {}) {
  const allowed = served ? ['manifest-src', 'worker-src'] : [];
  const refused = ['connect-src', 'font-src', 'media-src', 'frame-src', 'child-src', 'worker-src',
    'object-src', 'manifest-src', 'form-action', 'base-uri'].filter((d) => !allowed.includes(d));
  return [
    "default-src 'none'",
    `script-src ${scripts.map(sha256).join(' ')} 'wasm-unsafe-eval'`,
    `style-src ${sha256(styleText)}`,
    `style-src-elem ${sha256(styleText)}`,
    "style-src-attr 'unsafe-inline'",
    served ? "img-src data: 'self'" : 'img-src data:',
    ...refused.map((d) => `${d} 'none'`),
    ...allowed.map((d) => `${d} 'self'`),
  ].join('; ');
}

const attribute = (text) => text.replace(/&/g, '&amp;').replace(/"/g, '&quot;');
// Each placeholder is found in the template, once, before anything is
// inserted, so that no inserted text can be taken for one.
function fill(template, parts) {
  const found = Object.keys(parts).map((key) => {
    const at = template.indexOf(key);
    if (at < 0 || template.indexOf(key, at + 1) >= 0) throw new Error(`page.html: ${key} must appear once`);
    return { key, at };
  }).sort((x, y) => x.at - y.at);
  let out = '';
  let from = 0;
  for (const { key, at } of found) {
    out += template.slice(from, at) + parts[key];
    from = at + key.length;
  }
  return out + template.slice(from);
}
// The panels' markup, written in page.html inside its template, travels
// packed as well (a data block after the script): the parser reads none of
// it before the first prompt, and main.js puts it in the template's place.
const PANELS_MARKUP = /(<template id="panels-markup">)([\s\S]*?)(<\/template>)/;
const authored = readFileSync(join(web, 'src', 'page.html'), 'utf8');
const panelsMarkup = PANELS_MARKUP.exec(authored)[2];
const template = authored.replace(PANELS_MARKUP, (_, open, markup, close) => `${open}${close}`);
const pageOf = ({ served }) => fill(template, {
  '<!--CSP-->': `<meta http-equiv="Content-Security-Policy" content="${attribute(contentPolicy([script, panels], style, { served }))}">`,
  '<!--SERVED-->': served ? SERVED_HEAD : '',
  '/*STYLE*/': style,
  '/*WASM*/': wasm,
  '/*FIRST*/': inert(JSON.stringify(first), 'script'),
  '/*SCRIPT*/': script,
  '/*PANELS*/': pack(Buffer.from(panels, 'utf8')),
  '/*PANELS-MARKUP*/': pack(Buffer.from(fill(panelsMarkup, { '<!--VERSION-->': version }), 'utf8')),
});
// The served form names its manifest: that link is how the page knows it is
// the served form (web/src/served/update.js).
const SERVED_HEAD = '<link rel="manifest" href="manifest.webmanifest">\n<meta name="theme-color" content="#1e1e1e">';
const page = pageOf({ served: false });

// The README's section of that title, with its subsections, up to the next
// section of the same level; its heading leads it.
export function readmeSection(text, title) {
  const lines = text.split('\n');
  const start = lines.findIndex((l) => l === `## ${title}`);
  if (start < 0) throw new Error(`README.md has no section "${title}"`);
  const end = lines.findIndex((l, i) => i > start && /^## /.test(l));
  return `${lines.slice(start, end < 0 ? undefined : end).join('\n').replace(/\s+$/, '')}\n`;
}
const GUIDE = 'README.txt';

const out = resolve(opts.out);
const name = `bocal-web-${version}`;
const folder = join(out, name);
rmSync(folder, { recursive: true, force: true });
mkdirSync(folder, { recursive: true });
writeFileSync(join(folder, 'index.html'), page);
// The page's guide, its section of the project's README, beside it in the
// package (and in the served form, which keeps it for use offline): the
// introduction links to it.
const guide = readmeSection(readFileSync(join(web, '..', 'README.md'), 'utf8'), 'In a web browser');
writeFileSync(join(folder, GUIDE), guide);
writeServedForm(join(folder, 'served'), { page: pageOf({ served: true }), version, web, extra: [[GUIDE, Buffer.from(guide)]] });
zipFolder(folder, name, join(out, `${name}.zip`));
console.log(`${join(folder, 'index.html')} (${page.length} bytes), ${join(out, `${name}.zip`)}`);
