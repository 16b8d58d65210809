// Chromium (Debian's, through playwright-core, launched as browser.mjs
// launches it) behind the same driver as Firefox and WebKit: keys by their
// WebDriver values, functions run in the page by their source. Beyond what
// the others do, it emulates a touch phone (tap) and a zoomed window, and
// gives playwright's page for what only playwright does.
import { readFileSync } from 'node:fs';
import { chromiumMissing, launchBrowser } from './browser.mjs';
import { KEY, describeFocus } from './remote-browser.mjs';

export { chromiumMissing };

// playwright's names of the keys, by WebDriver key value.
const KEY_NAMES = new Map(Object.entries(KEY).map(([name, value]) => [value, name]));
const keyName = (value) => KEY_NAMES.get(value) ?? value;

// The devices emulated, by name: a phone held upright, with touch and the
// page's own viewport meta; a 1280x800 window zoomed to 200%, whose layout
// viewport is 640 CSS pixels wide.
const DEVICES = {
  desktop: {},
  phone: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  zoomed: { viewport: { width: 640, height: 400 }, deviceScaleFactor: 2 },
};

export async function launchChromium({ device = 'desktop' } = {}) {
  const browser = await launchBrowser(DEVICES[device]);
  const first = browser.context.pages()[0] ?? await browser.context.newPage();
  // The same methods on each page of the context, each acting on its page
  // only (each has its own keyboard).
  const tabOf = (page) => {
    // The page's uncaught errors, load included.
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    // The same call as the WebDriver drivers make: the function's source
    // applied to the arguments, the result awaited.
    const evaluate = (fn, ...args) => page.evaluate(`(${fn}).apply(null, ${JSON.stringify(args)})`);
    const keys = async (list) => {
      for (const key of list) await page.keyboard.press(Array.isArray(key) ? key.map(keyName).join('+') : keyName(key));
    };
    return {
      name: 'Chromium',
      version: browser.context.browser()?.version() ?? '',
      device,
      page,
      errors,
      goto: (url) => page.goto(url),
      evaluate,
      type: (text) => keys([...text]),
      press: (key) => keys([key]),
      keys,
      async setViewport(width, height) {
        await page.setViewportSize({ width, height });
        return evaluate(() => ({ width: window.innerWidth, height: window.innerHeight }));
      },
      focused: () => evaluate(describeFocus),
      tap: (selector) => page.tap(selector),
      // What the action downloads: its suggested name and its text.
      async download(action) {
        const [file] = await Promise.all([page.waitForEvent('download'), action()]);
        return { name: file.suggestedFilename(), text: readFileSync(await file.path(), 'latin1') };
      },
    };
  };
  return {
    ...tabOf(first),
    // Another page of the same context: the same profile, shown as the
    // first is.
    async openTab() {
      const page = await browser.context.newPage();
      return { ...tabOf(page), close: () => page.close() };
    },
    close: () => browser.close(),
  };
}
