// The page offline: the service worker keeps every file of the page in a cache named by the
// build, filled when it installs (build.sh writes the list and the version). Requests go to
// the network first, so that a page served is always the newest, and to the cache when the
// network does not answer.
const VERSION = '@VERSION@';
const FILES = '@FILES@';
const CACHE = `mavo-${VERSION}`;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

// The caches of earlier builds go.
self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((keys) => Promise.all(keys.filter((key) => key.startsWith('mavo-') && key !== CACHE).map((key) => caches.delete(key))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(fetch(request).catch(() => caches.match(request, { ignoreSearch: true }).then((cached) => cached || Response.error())));
});
