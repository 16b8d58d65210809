// The served page as an installed app: registers its service worker
// (web/src/served/sw.js), which keeps it for use offline, and says when a
// new version has been served and is ready. The new version is taken up only
// when the maker chooses: the page then reloads; the runs kept stay where
// they are, in the page's storage, and only the dialogue in the console, a
// run not yet finished, starts again.
//
// The page opened from a file has no worker: only the served form, which
// names its manifest, in a secure context (HTTPS or localhost), registers
// one.

// win: the page's window; show(worker): called when a new version waits,
// with a function that takes it up.
export async function setUpServed(win, { show }) {
  const { document, navigator } = win;
  if (!document.querySelector('link[rel="manifest"]')) return { registered: false, why: 'not the served form' };
  if (!win.isSecureContext || !navigator.serviceWorker) return { registered: false, why: 'no service workers here' };
  let registration;
  try {
    registration = await navigator.serviceWorker.register('sw.js', { scope: './' });
  } catch (error) {
    return { registered: false, why: error.message };
  }
  const waiting = (worker) => {
    // The first install has no page to replace: nothing to say.
    if (!navigator.serviceWorker.controller) return;
    show(() => {
      navigator.serviceWorker.addEventListener('controllerchange', () => win.location.reload(), { once: true });
      worker.postMessage('take-update');
    });
  };
  if (registration.waiting) waiting(registration.waiting);
  registration.addEventListener('updatefound', () => {
    const worker = registration.installing;
    if (!worker) return;
    worker.addEventListener('statechange', () => {
      if (worker.state === 'installed') waiting(worker);
    });
  });
  // A page left open at the bench looks for a new version when it comes
  // back into view.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') registration.update().catch(() => {});
  });
  return { registered: true, registration };
}
