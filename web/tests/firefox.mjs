// Firefox from the system (Debian's firefox-esr), headless, with a fresh
// profile, driven through its own remote protocol (Marionette: JSON
// messages, each preceded by its length and a colon, over a loopback TCP
// connection), so that no browser build or package of its own is needed.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { callScript, describeFocus, downloadInto, fitWindow, keyActions, sleep } from './remote-browser.mjs';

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

  // Runs a function's source in the page: await it, with the arguments
  // given, and return its result.
  const evaluate = async (fn, ...args) => (await command('WebDriver:ExecuteAsyncScript', { script: callScript(fn), args })).value;
  // Key by key, through the browser's own keyboard events.
  const keys = (list) => command('WebDriver:PerformActions', { actions: keyActions(list) });
  return {
    name: 'Firefox',
    version: session.capabilities.browserVersion,
    goto: (url) => command('WebDriver:Navigate', { url }),
    evaluate,
    type: (text) => keys([...text]),
    press: (key) => keys([key]),
    keys,
    setViewport: (width, height) => fitWindow((w, h) => command('WebDriver:SetWindowRect', { width: w, height: h }), evaluate, width, height),
    focused: () => evaluate(describeFocus),
    download: (action) => downloadInto(downloads, action),
    async close() {
      await command('Marionette:Quit', { flags: ['eForceQuit'] }).catch(() => {});
      socket.destroy();
      await Promise.race([exited, sleep(5000)]);
      child.kill('SIGKILL');
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
