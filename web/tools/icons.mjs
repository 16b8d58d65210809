// Renders the served page's icons from web/src/served/icon.svg into the PNG
// files beside it, at the sizes the web app manifest names, with the system's
// Chromium. Run by hand when the drawing changes; the PNG files are kept in
// the repository, so that a build needs no browser and stays reproducible.
//   node web/tools/icons.mjs
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { ICON_SIZES } from './served.mjs';

const served = join(dirname(fileURLToPath(import.meta.url)), '..', 'src', 'served');
const svg = readFileSync(join(served, 'icon.svg'), 'utf8');
const browser = await chromium.launch({ executablePath: process.env.BOCAL_CHROMIUM ?? '/usr/bin/chromium' });
try {
  for (const size of ICON_SIZES) {
    const page = await browser.newPage({ viewport: { width: size, height: size } });
    await page.setContent(`<style>html,body{margin:0;background:transparent}svg{display:block;width:${size}px;height:${size}px}</style>${svg}`);
    await page.screenshot({ path: join(served, `icon-${size}.png`), omitBackground: true });
    await page.close();
  }
} finally {
  await browser.close();
}
