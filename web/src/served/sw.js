// The served page's service worker: it keeps the page and everything the page
// needs, so that a page installed on a phone opens and runs the program with
// no network at all. The page is one file (the program inside it), so what is
// kept is that file, its manifest and its icons.
//
// A new version is taken up only when the maker says so: the build names
// this version in the cache below, so a new version served is a new worker;
// the browser installs it beside the one in use, where it waits, and the page
// says so and offers to reload (web/src/served/update.js). The maker's runs
// live in the page's own storage, which no version change touches.
const VERSION = '/*BUILD*/';
const CACHE = `bocal-${VERSION}`;
const FILES = /*FILES*/;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys()) {
      if (key.startsWith('bocal-') && key !== CACHE) await caches.delete(key);
    }
    // The first version installed takes the page that installed it at once,
    // so that it works offline from its first visit on.
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-update') self.skipWaiting();
});

// The page's own files from the cache; any other request of the page's
// origin goes to the network as it would without a worker. (The page's
// content policy refuses requests to any other origin before they get here.)
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(request, { ignoreSearch: true })
      ?? (request.mode === 'navigate' ? await cache.match('./') : undefined);
    return kept ?? fetch(request);
  })());
});
