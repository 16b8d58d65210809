import { readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';

// What the three browser drivers share: Firefox and WebKit speak
// WebDriver's commands (Firefox through Marionette, WebKit over HTTP), so a
// key press and a script run in the page are written alike; the Chromium
// driver takes the same key values and runs the same page functions.

// The WebDriver key values of the keys the tests press. A character stands
// for its own key.
export const KEY = {
  Backspace: '\uE003',
  Tab: '\uE004',
  Enter: '\uE007',
  Shift: '\uE008',
  Control: '\uE009',
  Alt: '\uE00A',
  Escape: '\uE00C',
  Space: '\uE00D',
  End: '\uE010',
  Home: '\uE011',
  ArrowLeft: '\uE012',
  ArrowUp: '\uE013',
  ArrowRight: '\uE014',
  ArrowDown: '\uE015',
  Delete: '\uE017',
};

// A key of keys(): one key value, or a chord as the list of its keys, held
// down in order and released in reverse (Shift+Tab: [KEY.Shift, KEY.Tab]).
export const chord = (...keys) => keys;

// One input source pressing and releasing each key or chord in turn.
export const keyActions = (keys) => [{
  type: 'key',
  id: 'keyboard',
  actions: keys.flatMap((key) => {
    const held = Array.isArray(key) ? key : [key];
    return [
      ...held.map((value) => ({ type: 'keyDown', value })),
      ...[...held].reverse().map((value) => ({ type: 'keyUp', value })),
    ];
  }),
}];

// An asynchronous script that calls a function's source with the arguments
// given and answers with what it returns (awaited).
export const callScript = (fn) => `const done = arguments[arguments.length - 1];
  Promise.resolve((${fn}).apply(null, Array.from(arguments).slice(0, -1))).then(done, (e) => done({ thrown: String(e) }));`;

// Run in the page: what holds the keyboard (within: the ids of the elements
// around it, nearest first), and whether it shows it (ring: an outline or a
// shadow as computed, where the browser's focus ring or the page's own is
// drawn; ringOn: on what). An element that is not drawn itself (the
// terminal's input, a file input hidden in its label) shows its focus on
// an element around it.
export const describeFocus = () => {
  const el = document.activeElement;
  if (!el || el === document.body || el === document.documentElement) {
    return { id: '', tag: el ? el.tagName.toLowerCase() : '', role: '', label: '', within: [], ring: false, ringOn: '' };
  }
  const hasRing = (e) => {
    const style = getComputedStyle(e);
    return (style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0)
      || (style.boxShadow !== 'none' && style.boxShadow !== '');
  };
  const box = el.getBoundingClientRect();
  const drawn = getComputedStyle(el).opacity !== '0' && box.width >= 2 && box.height >= 2;
  let ringOn = drawn && hasRing(el) ? el : null;
  for (let up = el.parentElement; !drawn && up && !ringOn; up = up.parentElement) if (hasRing(up)) ringOn = up;
  const within = [];
  for (let up = el.parentElement; up; up = up.parentElement) if (up.id) within.push(up.id);
  return {
    id: el.id,
    tag: el.tagName.toLowerCase(),
    role: el.getAttribute('role') ?? '',
    label: el.getAttribute('aria-label') ?? '',
    within,
    ring: ringOn !== null,
    ringOn: ringOn ? (ringOn.id || ringOn.getAttribute('class') || ringOn.tagName.toLowerCase()) : '',
  };
};

const innerSize = () => ({ width: window.innerWidth, height: window.innerHeight });

// A window sized so that the page inside it has the width and height asked:
// the window's rectangle includes whatever the browser draws around the
// page, so it is set, measured, and set again with the difference, until
// the page has the size asked. The window takes a new size in its own time:
// each measure is taken once two in a row agree. Answers the page's size as
// reached (a window may have a smallest size).
export async function fitWindow(setRect, evaluate, width, height) {
  let rect = { width, height };
  let inner = null;
  for (let attempt = 0; attempt < 4; attempt++) {
    await setRect(rect.width, rect.height);
    inner = await settledInnerSize(evaluate);
    if (inner.width === width && inner.height === height) return inner;
    rect = { width: rect.width + width - inner.width, height: rect.height + height - inner.height };
    if (!(rect.width > 0 && rect.height > 0)) break;
  }
  return inner;
}

async function settledInnerSize(evaluate) {
  let last = await evaluate(innerSize);
  for (let i = 0; i < 20; i++) {
    await sleep(50);
    const now = await evaluate(innerSize);
    if (now.width === last.width && now.height === last.height) return now;
    last = now;
  }
  return last;
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A browser's profile removed once it has quit. A helper process it left
// may still be writing into it for a moment (WebKit's shader cache was seen
// to), so the removal is tried again a few times, and one that still fails
// leaves the folder behind with a word rather than failing the tests.
export function removeProfile(folder) {
  try {
    rmSync(folder, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  } catch (error) {
    console.log(`# left ${folder}: ${error.message}`);
  }
}

// What an action downloads into a browser's download folder: the file's
// name and its text, once it is complete (a browser writes it under another
// name first). The file is then removed, so that the next download of the
// same name keeps it.
export async function downloadInto(folder, action) {
  const before = new Set(readdirSync(folder));
  await action();
  for (let i = 0; i < 100; i++) {
    const fresh = readdirSync(folder).filter((f) => !before.has(f) && !/\.(part|download)$/.test(f) && !f.startsWith('.'));
    if (fresh.length === 1 && statSync(join(folder, fresh[0])).size > 0) {
      await sleep(50);
      const path = join(folder, fresh[0]);
      const text = readFileSync(path, 'latin1');
      rmSync(path);
      return { name: fresh[0], text };
    }
    await sleep(50);
  }
  throw new Error(`nothing was downloaded into ${folder}`);
}
