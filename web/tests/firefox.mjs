// Firefox from the system (Debian's firefox-esr), headless, with a fresh
// profile, driven through its own remote protocol (Marionette: JSON
// messages, each preceded by its length and a colon, over a loopback TCP
// connection), so that no browser build or package of its own is needed.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { callScript, describeFocus, downloadInto, fitWindow, keyActions, removeProfile, sleep } from './remote-browser.mjs';

export const FIREFOX = process.env.BOCAL_FIREFOX ?? '/usr/bin/firefox-esr';

// Why Firefox cannot run here, or false.
export const firefoxMissing = () => (existsSync(FIREFOX) ? false
  : `no Firefox at ${FIREFOX}: scripts/test-web installs Debian's firefox-esr where it may, BOCAL_FIREFOX names another`);

export async function launchFirefox() {
  const profile = mkdtempSync(join(tmpdir(), 'bocal-firefox-'));
  const downloads = join(profile, 'downloads');
  mkdirSync(downloads);
  // Port 0: Firefox picks a free port and writes it into the profile.
  // Downloads go into the profile, without the panel that would take the
  // keyboard from the page.
  writeFileSync(join(profile, 'user.js'), [
    'user_pref("marionette.port", 0);',
    'user_pref("browser.download.folderList", 2);',
    `user_pref("browser.download.dir", ${JSON.stringify(downloads)});`,
    'user_pref("browser.download.useDownloadDir", true);',
    'user_pref("browser.download.alwaysOpenPanel", false);',
    'user_pref("browser.download.panel.shown", true);',
    'user_pref("browser.shell.checkDefaultBrowser", false);',
    'user_pref("datareporting.policy.dataSubmissionEnabled", false);',
    'user_pref("app.update.disabledForTesting", true);',
    '',
  ].join('\n'));
  // System access: the driver reaches the browser's own window (below).
  // Its home is the profile too, so that nothing it keeps lands elsewhere.
  const child = spawn(FIREFOX, ['--headless', '--marionette', '-remote-allow-system-access', '--no-remote', '--profile', profile],
    { stdio: 'ignore', env: { ...process.env, HOME: profile } });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const portFile = join(profile, 'MarionetteActivePort');
  for (let i = 0; !existsSync(portFile); i++) {
    if (i === 300 || child.exitCode !== null) throw new Error('Firefox did not open its remote port');
    await sleep(100);
  }
  const socket = await new Promise((resolve, reject) => {
    const s = connect(Number(readFileSync(portFile, 'utf8')), '127.0.0.1', () => resolve(s));
    s.once('error', reject);
  });

  let pending = Buffer.alloc(0);
  const replies = [];
  socket.on('data', (data) => {
    pending = Buffer.concat([pending, data]);
    for (;;) {
      const colon = pending.indexOf(':');
      if (colon < 0) return;
      const length = Number(pending.subarray(0, colon).toString());
      if (pending.length < colon + 1 + length) return;
      const message = JSON.parse(pending.subarray(colon + 1, colon + 1 + length).toString());
      pending = pending.subarray(colon + 1 + length);
      replies.shift()(message);
    }
  });
  const nextReply = () => new Promise((resolve) => replies.push(resolve));
  await nextReply(); // the greeting
  let id = 0;
  const command = async (name, parameters = {}) => {
    const reply = nextReply();
    const body = JSON.stringify([0, ++id, name, parameters]);
    socket.write(`${Buffer.byteLength(body)}:${body}`);
    const [, , error, result] = await reply;
    if (error) throw new Error(`${name}: ${error.error}: ${error.message}`);
    return result;
  };
  const session = await command('WebDriver:NewSession', { capabilities: {} });
  // The browser's own bar keeps its window at least 500 pixels wide; without
  // that floor the page can be as narrow as a phone's.
  await command('Marionette:SetContext', { value: 'chrome' });
  await command('WebDriver:ExecuteScript', { script: 'document.documentElement.style.minWidth = "0px";', args: [] });
  await command('Marionette:SetContext', { value: 'content' });

  // One command at a time over the session, and each in its own tab: the
  // browser answers commands in the order sent, but a tab's command must
  // follow its own switch to that tab, with no other tab's command between.
  let queue = Promise.resolve();
  const exclusive = (steps) => {
    const run = queue.then(steps);
    queue = run.catch(() => {});
    return run;
  };
  const first = (await command('WebDriver:GetWindowHandle')).value;
  let current = first;
  const switchTo = async (handle) => {
    if (current !== handle) {
      await command('WebDriver:SwitchToWindow', { handle, focus: true });
      current = handle;
    }
  };
  const inTab = (handle, name, parameters) => exclusive(async () => {
    await switchTo(handle);
    return command(name, parameters);
  });
  // The same methods on each tab, each command sent to that tab. A script
  // that waits holds the session meanwhile: a tab waits for another by
  // asking it again, not by a script that waits for the other to act.
  const tabOf = (handle) => {
    // Runs a function's source in the page: await it, with the arguments
    // given, and return its result.
    const evaluate = async (fn, ...args) => (await inTab(handle, 'WebDriver:ExecuteAsyncScript', { script: callScript(fn), args })).value;
    // Key by key, through the browser's own keyboard events.
    const keys = (list) => inTab(handle, 'WebDriver:PerformActions', { actions: keyActions(list) });
    return {
      name: 'Firefox',
      version: session.capabilities.browserVersion,
      goto: (url) => inTab(handle, 'WebDriver:Navigate', { url }),
      evaluate,
      type: (text) => keys([...text]),
      press: (key) => keys([key]),
      keys,
      setViewport: (width, height) => fitWindow((w, h) => inTab(handle, 'WebDriver:SetWindowRect', { width: w, height: h }), evaluate, width, height),
      focused: () => evaluate(describeFocus),
      download: (action) => downloadInto(downloads, action),
    };
  };
  return {
    ...tabOf(first),
    // Another window of the same profile, with a page of its own (a window
    // rather than a tab, so that both are shown and neither is throttled as
    // a hidden tab is). Closing it leaves the browser to the others.
    async openTab() {
      const { handle } = await exclusive(async () => {
        // Opened from the first tab: the one that was current may be closed.
        await switchTo(first);
        const opened = await command('WebDriver:NewWindow', { type: 'window', focus: false });
        // The new window's bar keeps it 500 pixels wide, as the first's did.
        await command('Marionette:SetContext', { value: 'chrome' });
        await command('WebDriver:ExecuteScript', {
          script: 'for (const w of Services.wm.getEnumerator("navigator:browser")) w.document.documentElement.style.minWidth = "0px";',
          args: [],
        });
        await command('Marionette:SetContext', { value: 'content' });
        return opened;
      });
      return {
        ...tabOf(handle),
        close: () => exclusive(async () => {
          await switchTo(handle);
          // No tab is current once this one is gone: the next command picks its own.
          current = null;
          await command('WebDriver:CloseWindow');
        }),
      };
    },
    async close() {
      await command('Marionette:Quit', { flags: ['eForceQuit'] }).catch(() => {});
      socket.destroy();
      await Promise.race([exited, sleep(5000)]);
      child.kill('SIGKILL');
      removeProfile(profile);
    },
  };
}
