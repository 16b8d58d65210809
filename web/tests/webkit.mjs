// WebKit from the system (Debian's WebKitGTK, the engine of Safari):
// its MiniBrowser on a virtual display (Xvfb), driven through WebKitGTK's
// own W3C WebDriver server, WebKitWebDriver, over loopback HTTP.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { callScript, describeFocus, downloadInto, fitWindow, keyActions, removeProfile, sleep } from './remote-browser.mjs';

export const WEBKIT_DRIVER = process.env.BOCAL_WEBKIT_DRIVER ?? '/usr/bin/WebKitWebDriver';
const MULTIARCH = { x64: 'x86_64-linux-gnu', arm64: 'aarch64-linux-gnu' }[process.arch] ?? `${process.arch}-linux-gnu`;
export const WEBKIT_BROWSER = process.env.BOCAL_WEBKIT_BROWSER ?? `/usr/lib/${MULTIARCH}/webkit2gtk-4.1/MiniBrowser`;
export const XVFB = '/usr/bin/Xvfb';

// Why WebKit cannot run here, or false.
export function webkitMissing() {
  const missing = [WEBKIT_DRIVER, WEBKIT_BROWSER, XVFB].filter((p) => !existsSync(p));
  return missing.length === 0 ? false
    : `no ${missing.join(', ')}: scripts/test-web installs Debian's webkit2gtk-driver and xvfb where it may`;
}

const freePort = () => new Promise((resolve, reject) => {
  const server = createServer();
  server.once('error', reject);
  server.listen(0, '127.0.0.1', () => {
    const { port } = server.address();
    server.close(() => resolve(port));
  });
});

// A display of its own: Xvfb picks a free number and writes it on fd 3.
async function startDisplay() {
  const xvfb = spawn(XVFB, ['-displayfd', '3', '-screen', '0', '1600x1600x24', '-nolisten', 'tcp'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const number = await new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(text.trim());
    });
    xvfb.once('exit', () => reject(new Error('Xvfb ended before giving its display')));
  });
  return { display: `:${number}`, stop: () => xvfb.kill() };
}

export async function launchWebKit() {
  const screen = await startDisplay();
  const port = await freePort();
  // A home of its own for the browser, with its settings and its downloads.
  // The browser's toolbar keeps its window at least 447 pixels wide; a style
  // sheet of the window's own toolkit lets it shrink, so that the page can
  // be as narrow as a phone's (the page's rendering does not use it).
  const home = mkdtempSync(join(tmpdir(), 'bocal-webkit-'));
  const config = join(home, '.config');
  const downloads = join(home, 'downloads');
  mkdirSync(join(config, 'gtk-3.0'), { recursive: true });
  mkdirSync(downloads);
  writeFileSync(join(config, 'gtk-3.0', 'gtk.css'), '* { min-width: 0; min-height: 0; padding: 0; margin: 0; border-width: 0; }\n');
  writeFileSync(join(config, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
  const driver = spawn(WEBKIT_DRIVER, [`--port=${port}`], {
    stdio: 'ignore',
    env: { ...process.env, DISPLAY: screen.display, HOME: home, XDG_CONFIG_HOME: config, XDG_DATA_HOME: join(home, '.local', 'share'), XDG_CACHE_HOME: join(home, '.cache') },
  });
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, path, body) => {
    const response = await fetch(base + path, { method, headers: { 'content-type': 'application/json' }, body: body && JSON.stringify(body) });
    const { value } = await response.json();
    if (!response.ok) throw new Error(`${method} ${path}: ${value.error}: ${value.message}`);
    return value;
  };
  let created = null;
  for (let i = 0; created === null; i++) {
    try {
      created = await call('POST', '/session', {
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: WEBKIT_BROWSER, args: ['--automation'] } } },
      });
    } catch (error) {
      if (i === 100 || driver.exitCode !== null) throw error;
      await sleep(100);
    }
  }
  const session = `/session/${created.sessionId}`;
  // One command at a time over the session, and each in its own tab: a
  // tab's command must follow its own switch to that tab, with no other
  // tab's command between.
  let queue = Promise.resolve();
  const exclusive = (steps) => {
    const run = queue.then(steps);
    queue = run.catch(() => {});
    return run;
  };
  const first = await call('GET', `${session}/window`);
  let current = first;
  const switchTo = async (handle) => {
    if (current !== handle) {
      await call('POST', `${session}/window`, { handle });
      current = handle;
    }
  };
  const inTab = (handle, method, path, body) => exclusive(async () => {
    await switchTo(handle);
    return call(method, session + path, body);
  });
  // The same methods on each tab, each command sent to that tab. A script
  // that waits holds the session meanwhile: a tab waits for another by
  // asking it again, not by a script that waits for the other to act.
  const tabOf = (handle) => {
    const evaluate = (fn, ...args) => inTab(handle, 'POST', '/execute/async', { script: callScript(fn), args });
    const keys = (list) => inTab(handle, 'POST', '/actions', { actions: keyActions(list) });
    return {
      name: 'WebKit',
      version: created.capabilities.browserVersion,
      goto: (url) => inTab(handle, 'POST', '/url', { url }),
      evaluate,
      type: (text) => keys([...text]),
      press: (key) => keys([key]),
      keys,
      setViewport: (width, height) => fitWindow((w, h) => inTab(handle, 'POST', '/window/rect', { width: w, height: h }), evaluate, width, height),
      focused: () => evaluate(describeFocus),
      download: (action) => downloadInto(downloads, action),
    };
  };
  return {
    ...tabOf(first),
    // Another window of the same browser, with a page of its own (a window
    // rather than a tab, so that both are shown and neither is throttled as
    // a hidden tab is). Closing it leaves the browser to the others.
    async openTab() {
      // Opened from the first tab: the one that was current may be closed.
      const { handle } = await inTab(first, 'POST', '/window/new', { type: 'window' });
      return {
        ...tabOf(handle),
        close: () => exclusive(async () => {
          await switchTo(handle);
          // No tab is current once this one is gone: the next command picks its own.
          current = null;
          await call('DELETE', `${session}/window`);
        }),
      };
    },
    async close() {
      await call('DELETE', session).catch(() => {});
      const exited = new Promise((resolve) => driver.once('exit', resolve));
      driver.kill();
      await Promise.race([exited, sleep(5000)]);
      screen.stop();
      removeProfile(home);
    },
  };
}
