// The screen kept on while the microphone listens: a maker at the bench
// plays with both hands and reads the phone at arm's length, and a screen
// that dims in the middle of a note loses the reading. The browser lets go
// of the lock whenever the page is hidden; it is taken again when the page
// comes back while still listening.

// nav: the navigator (its wakeLock, where the browser has one); doc: the
// document (its visibilityState and visibilitychange); onState(state), with
// state one of 'unavailable' (the browser has no wake lock), 'refused' (it
// refused one: a page not secure, the battery saver), 'on', 'off'. Returns
// { take(), release(), say(), state() }.
export function wakeKeeper(nav, doc, onState = () => {}) {
  const api = nav && nav.wakeLock && typeof nav.wakeLock.request === 'function' ? nav.wakeLock : null;
  let wanted = false;
  let sentinel = null;
  let pending = null;
  let state = api ? 'off' : 'unavailable';
  const set = (next) => {
    state = next;
    onState(state);
  };
  const request = () => {
    if (!api || sentinel || pending || !wanted) return pending;
    pending = api.request('screen').then((lock) => {
      pending = null;
      if (!wanted) {
        lock.release().catch(() => {});
        return;
      }
      sentinel = lock;
      lock.addEventListener?.('release', () => {
        if (sentinel === lock) sentinel = null;
        if (state === 'on') set('off');
      });
      set('on');
    }, () => {
      pending = null;
      set('refused');
    });
    return pending;
  };
  // Said at once where the browser has none, before the maker listens.
  if (!api) onState(state);
  doc?.addEventListener?.('visibilitychange', () => {
    if (wanted && doc.visibilityState === 'visible') request();
  });
  return {
    take() {
      wanted = true;
      if (!api) {
        set('unavailable');
        return Promise.resolve();
      }
      return request() ?? Promise.resolve();
    },
    release() {
      wanted = false;
      const lock = sentinel;
      sentinel = null;
      if (lock) {
        set('off');
        lock.release().catch(() => {});
      } else if (api && state !== 'refused') {
        set('off');
      }
    },
    // Says the state again (in the page's new language).
    say() {
      if (state !== 'off' || wanted) onState(state);
    },
    state: () => state,
  };
}

// Which of the sound processing a browser may do the track still has on,
// from its getSettings(): 'echoCancellation', 'noiseSuppression',
// 'autoGainControl'; each bends a steady tone.
export function appliedProcessing(settings) {
  return ['echoCancellation', 'noiseSuppression', 'autoGainControl'].filter((k) => settings && settings[k] === true);
}
