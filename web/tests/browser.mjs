// Headless Chromium from the system, driven by playwright-core, with a fresh
// profile and no network services of its own.
import { existsSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { removeProfile } from './remote-browser.mjs';

export const CHROMIUM = process.env.BOCAL_CHROMIUM ?? '/usr/bin/chromium';

// Why Chromium cannot run here, or false.
export const chromiumMissing = () => (existsSync(CHROMIUM) ? false
  : `no Chromium at ${CHROMIUM}: scripts/test-web installs Debian's chromium, BOCAL_CHROMIUM names another`);

// context: playwright's options of the browser context (viewport, touch,
// device scale) over the defaults below; args: more command-line switches.
export async function launchBrowser(context = {}, args = []) {
  const profile = mkdtempSync(join(tmpdir(), 'bocal-chromium-'));
  const persistent = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    acceptDownloads: true,
    viewport: { width: 1280, height: 900 },
    ...context,
    args: [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      ...args,
    ],
  });
  return {
    context: persistent,
    async close() {
      await persistent.close();
      removeProfile(profile);
    },
  };
}

// Has a playwright page find `table` as the table kept by an earlier visit
// when it first loads; a reload then finds what the page itself kept.
export function keepTableBeforeLoad(page, table) {
  return page.addInitScript((text) => {
    if (!sessionStorage.getItem('bocal-test-table-set')) {
      localStorage.setItem('bocal.quenvartis.dat', text);
      sessionStorage.setItem('bocal-test-table-set', '1');
    }
  }, table);
}

// The switches that make Chromium's microphone a WAV file (played in a loop)
// and grant the page its use without asking.
export function fakeMicrophone(wavPath) {
  return [
    '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream',
    `--use-file-for-fake-audio-capture=${wavPath}`,
  ];
}
