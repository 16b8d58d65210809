// How one tab of the page tells the others that it changed the record: a
// BroadcastChannel, and beside it a key of local storage whose every
// change fires the `storage` event in the other tabs of the same origin.
// The two together because neither reaches every tab alone: WebKit
// delivers no BroadcastChannel message between two pages opened from the
// same file, and a write to local storage fails when that storage is full,
// which is when the news matters most. A change heard twice only makes a
// tab read the record twice.
export const SIGNAL_KEY = 'bocal.record.changed';

// win: the page's window. Returns an object with postMessage(change),
// onmessage (set to a function of { data }) and close(), as a
// BroadcastChannel has.
export function pageChannel(win, name) {
  let broadcast = null;
  try {
    broadcast = typeof win.BroadcastChannel === 'function' ? new win.BroadcastChannel(name) : null;
  } catch {
    broadcast = null;
  }
  const channel = {
    onmessage: null,
    postMessage(change) {
      try {
        broadcast?.postMessage(change);
      } catch {
        // Closed: the storage key still carries it.
      }
      try {
        // A fresh text each time, since only a change fires the event.
        win.localStorage.setItem(SIGNAL_KEY, JSON.stringify({ ...change, nonce: Math.random() }));
      } catch {
        // Full or refused: the BroadcastChannel carries it.
      }
    },
    close() {
      broadcast?.close();
      win.removeEventListener('storage', onStorage);
    },
  };
  const deliver = (data) => channel.onmessage?.({ data });
  if (broadcast) broadcast.onmessage = (event) => deliver(event.data);
  const onStorage = (event) => {
    if (event.key !== SIGNAL_KEY || event.newValue === null) return;
    try {
      deliver(JSON.parse(event.newValue));
    } catch {
      deliver({ kind: 'unknown' });
    }
  };
  win.addEventListener('storage', onStorage);
  return channel;
}
