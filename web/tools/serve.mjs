// A plain static file server on localhost: GET of the files under one
// folder, nothing else. It serves the built page for a try on this machine
// (browsers treat localhost as a secure origin, so the served form installs
// and works offline there as it would from an HTTPS host), and the tests'
// and benchmarks' pages.
//   node web/tools/serve.mjs [--port N] [FOLDER]
// FOLDER defaults to the served form of the page last built into build/web.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { readFileSync } from 'node:fs';
import { dirname, extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.css': 'text/css',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

// Resolves to { url, close(), serve(folder) }: serve() turns the server to
// another folder, as a host does when a new version is put up.
export function serveFolder(folder, { port = 0 } = {}) {
  let root = folder;
  const server = createServer(async (req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405).end();
      return;
    }
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    const file = join(root, path.endsWith('/') ? join(path, 'index.html') : path);
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream', 'cache-control': 'no-cache' });
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((done) => server.listen(port, '127.0.0.1', () => {
    done({
      url: `http://127.0.0.1:${server.address().port}/`,
      close: () => new Promise((r) => server.close(r)),
      serve: (next) => { root = next; },
    });
  }));
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const { values, positionals } = parseArgs({ options: { port: { type: 'string', default: '8080' } }, allowPositionals: true });
  const here = dirname(fileURLToPath(import.meta.url));
  const version = /project\(\s*bocal\s+VERSION\s+([0-9.]+)/.exec(readFileSync(join(here, '..', '..', 'CMakeLists.txt'), 'utf8'))[1];
  const folder = resolve(positionals[0] ?? join(here, '..', '..', 'build', 'web', `bocal-web-${version}`, 'served'));
  const { url } = await serveFolder(folder, { port: Number(values.port) });
  // localhost rather than 127.0.0.1: the name browsers know as secure.
  console.log(`Serving ${folder} at ${url.replace('127.0.0.1', 'localhost')} (Ctrl-C stops)`);
}
