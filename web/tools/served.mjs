// The served form of the page, for a static host over HTTPS (or localhost):
// the same page with its manifest and its service worker, so that a browser
// can install it and keep it for use offline.
//   served/index.html            the page, naming its manifest
//   served/manifest.webmanifest  name, icons, start URL, standalone display
//   served/sw.js                 the worker (web/src/served/sw.js), with the
//                                list of files it keeps and this build's name
//   served/icon-192.png, served/icon-512.png
// The build's name is a digest of every file the worker keeps, so that any
// change to the page makes a new worker, which the browser then installs as
// the new version.
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

export const ICON_SIZES = [192, 512];
const THEME = '#1e1e1e';

export function manifest(version) {
  return {
    name: 'bocal: correction of a bocal from six notes',
    short_name: 'bocal',
    description: 'Six measured notes and the bocal\'s three dimensions in; the proposed bocal and the predicted notes out.',
    start_url: './',
    scope: './',
    display: 'standalone',
    background_color: THEME,
    theme_color: THEME,
    icons: ICON_SIZES.map((size) => ({ src: `icon-${size}.png`, sizes: `${size}x${size}`, type: 'image/png', purpose: 'any' })),
  };
}

// extra: [name, bytes] of more files the served form holds and keeps.
export function writeServedForm(folder, { page, version, web, extra = [] }) {
  mkdirSync(folder, { recursive: true });
  const files = new Map([
    ['index.html', Buffer.from(page)],
    ['manifest.webmanifest', Buffer.from(`${JSON.stringify(manifest(version), null, 2)}\n`)],
    ...ICON_SIZES.map((size) => [`icon-${size}.png`, readFileSync(join(web, 'src', 'served', `icon-${size}.png`))]),
    ...extra,
  ]);
  const digest = createHash('sha256');
  for (const [name, bytes] of files) digest.update(name).update('\0').update(bytes).update('\0');
  const build = `${version}-${digest.digest('hex').slice(0, 16)}`;
  // The worker keeps the start URL too: a navigation to the folder is
  // answered with the page.
  const kept = ['./', ...files.keys()];
  const worker = readFileSync(join(web, 'src', 'served', 'sw.js'), 'utf8')
    .replace("'/*BUILD*/'", JSON.stringify(build))
    .replace('/*FILES*/', JSON.stringify(kept));
  for (const [name, bytes] of files) writeFileSync(join(folder, name), bytes);
  writeFileSync(join(folder, 'sw.js'), worker);
  return { build, kept };
}
