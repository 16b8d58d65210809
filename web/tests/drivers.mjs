// The three browsers behind one driver, and the runner of a table of cases
// in each browser present: each case is an async function of a driver and
// of the page's addresses, run in a browser launched once for the table.
import { describe, test, before, after } from 'node:test';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromiumMissing, launchChromium } from './chromium.mjs';
import { firefoxMissing, launchFirefox } from './firefox.mjs';
import { webkitMissing, launchWebKit } from './webkit.mjs';
import { noPageErrors } from './in-page.mjs';
import { serveFolder } from './static-server.mjs';
import { SITE } from './paths.mjs';

// The longest a case may take, in ms.
export const CASE_TIMEOUT = 180000;

export const DRIVERS = [
  { name: 'Chromium', missing: chromiumMissing(), launch: launchChromium },
  { name: 'Firefox', missing: firefoxMissing(), launch: launchFirefox },
  { name: 'WebKit', missing: webkitMissing(), launch: launchWebKit },
];

// cases: [{ name, run(driver, site), skip: { Browser: 'why' } }]; site: the
// page's addresses, served (a plain static server) and file (the file on
// disk). browsers: the names of the drivers to run them with; launch: what
// to launch them with; a window of width x height unless the case sets its
// own (width null: the size of the device launched); language: the page's,
// kept as the maker's choice by openPage (in-page.mjs). A case passes only
// if the page threw no error meanwhile.
export function runCases(cases, { browsers = DRIVERS.map((d) => d.name), launch = {}, width = 1280, height = 800, title = (name) => name, language = 'en' } = {}) {
  for (const d of DRIVERS.filter((x) => browsers.includes(x.name))) {
    describe(title(d.name), { skip: d.missing }, () => {
      let driver;
      let server;
      const site = {};
      before(async () => {
        driver = await d.launch(launch);
        driver.language = language;
        server = await serveFolder(SITE);
        site.served = server.url;
        site.file = pathToFileURL(join(SITE, 'index.html')).href;
        console.log(`${driver.name} ${driver.version}`);
      });
      after(async () => {
        await driver?.close();
        await server?.close();
      });
      for (const c of cases) {
        // A case that hangs (a browser that stops answering) fails after
        // CASE_TIMEOUT instead of holding the whole stage.
        test(c.name, { skip: c.skip?.[d.name] ?? false, timeout: c.timeout ?? CASE_TIMEOUT }, async () => {
          if (width !== null) {
            const size = await driver.setViewport(width, height);
            if (size.width !== width) throw new Error(`${driver.name}'s page is ${size.width} pixels wide, not ${width}`);
          }
          await c.run(driver, site);
          await noPageErrors(driver);
        });
      }
    });
  }
}
