// SPDX-License-Identifier: MIT
// The site's service worker: keeps the page, its manifest and its icons in
// a cache of this version's own, so that the page opens without a network
// after the first visit. web/assemble.mjs fills in the version and the
// files.
const kCache = 'length-converter-@VERSION@';
const kFiles = @FILES@;

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(kCache)
      .then((cache) => cache.addAll(kFiles))
      .then(() => self.skipWaiting()),
  );
});

// Older versions' caches go; the page that registered the worker is taken
// over at once, not only from its next load.
self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(
          names
            .filter((name) => name.startsWith('length-converter-') && name !== kCache)
            .map((name) => caches.delete(name)),
        ),
      )
      .then(() => self.clients.claim()),
  );
});

// From the cache first; the folder itself is its index.html.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const url = new URL(event.request.url);
  const key = url.pathname.endsWith('/') ? new URL('index.html', url).href : event.request;
  event.respondWith(
    caches
      .open(kCache)
      .then((cache) => cache.match(key, { ignoreSearch: true }))
      .then((cached) => cached ?? fetch(event.request)),
  );
});
