// The web package as built, read back by another implementation of the
// format (Python's zipfile) than the one that wrote it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { zipFolder } from '../../tools/zip.mjs';
import { ROOT, SITE, VERSION, WEB_DIR } from '../paths.mjs';
import { panelsMarkup } from '../packed-page.mjs';

// Each entry's name, date, Unix mode and bytes (base64), as Python reads them.
function readZip(path) {
  const script = `
import base64, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    print(json.dumps([[i.filename, list(i.date_time), i.external_attr >> 16, base64.b64encode(z.read(i)).decode()] for i in z.infolist()]))
`;
  return JSON.parse(execFileSync('python3', ['-c', script, path], { encoding: 'utf8', maxBuffer: 1 << 26 }))
    .map(([name, date, mode, data]) => ({ name, date, mode, data: Buffer.from(data, 'base64') }));
}

test('the package holds the built page and its guide under bocal-web-VERSION/, and its served form under served/', () => {
  const entries = readZip(join(WEB_DIR, `bocal-web-${VERSION}.zip`));
  const files = ['README.txt', 'index.html', ...['README.txt', 'icon-192.png', 'icon-512.png', 'index.html', 'manifest.webmanifest', 'sw.js'].map((f) => `served/${f}`)];
  assert.deepEqual(entries.map((e) => e.name), files.map((f) => `bocal-web-${VERSION}/${f}`));
  files.forEach((f, i) => assert.ok(entries[i].data.equals(readFileSync(join(SITE, f))), f));
  // The guide is the README's section on the page, whole, and no more.
  const readme = readFileSync(join(ROOT, 'README.md'), 'utf8');
  const guide = entries[0].data.toString('utf8');
  assert.ok(guide.startsWith('## In a web browser\n'), guide.slice(0, 40));
  assert.ok(readme.includes(guide.trimEnd()), 'a section of the README as it is');
  assert.ok(guide.includes('### The workbook file'), 'with its subsections');
  assert.doesNotMatch(guide, /^## (?!In a web browser)/m, 'and no other section');
  assert.equal(panelsMarkup(entries[1].data.toString('utf8')).includes('href="README.txt"'), true, 'the page links to it');
});

test('an archive: sorted entries, a fixed date and mode, the same bytes in any time zone', () => {
  const dir = mkdtempSync(join(tmpdir(), 'bocal-zip-'));
  try {
    const folder = join(dir, 'site');
    execFileSync('mkdir', ['-p', join(folder, 'b')]);
    writeFileSync(join(folder, 'z.txt'), 'last\n');
    writeFileSync(join(folder, 'a.txt'), 'first\n'.repeat(100));
    writeFileSync(join(folder, 'b', 'inner.bin'), Buffer.from([0, 255, 10, 13]));
    zipFolder(folder, 'p', join(dir, 'here.zip'));
    const entries = readZip(join(dir, 'here.zip'));
    assert.deepEqual(entries.map((e) => e.name), ['p/a.txt', 'p/b/inner.bin', 'p/z.txt']);
    for (const e of entries) {
      assert.deepEqual(e.date, [1980, 1, 1, 0, 0, 0], e.name);
      assert.equal(e.mode, 0o100644, e.name);
    }
    assert.ok(entries[1].data.equals(Buffer.from([0, 255, 10, 13])));
    assert.equal(entries[0].data.toString(), 'first\n'.repeat(100));
    // Another process in zones on either side of UTC writes the same bytes.
    const script = `import { zipFolder } from ${JSON.stringify(new URL('../../tools/zip.mjs', import.meta.url).href)}; zipFolder(process.argv[1], 'p', process.argv[2]);`;
    for (const zone of ['Pacific/Kiritimati', 'America/Adak']) {
      const out = join(dir, `${zone.replace('/', '-')}.zip`);
      execFileSync(process.execPath, ['--input-type=module', '-e', script, folder, out], { env: { ...process.env, TZ: zone } });
      assert.ok(readFileSync(out).equals(readFileSync(join(dir, 'here.zip'))), zone);
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
