// Offline play: every file of the game is cached when the worker installs,
// and requests are answered from the cache first, from the network otherwise.
// The build writes the cache's version (a digest of every file, this worker
// included) and the list.
//
// A new version fills its own cache from the network, never from the
// browser's HTTP cache, which may still hold the old files. It waits until no
// page of the old version is open before it takes over: a running page keeps
// the files it started with, so the script and the wasm of two versions never
// mix. Only then are the old caches deleted.
'use strict';
const CACHE = 'rollbank-@VERSION@';
const FILES = @FILES@;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('rollbank-') &&
                                                                     k !== CACHE)
                                                      .map((k) => caches.delete(k))))
                      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) {
    return;
  }
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(request, { ignoreSearch: true }).then((hit) => hit || fetch(request).then((response) => {
      if (response.ok && response.type === 'basic') {
        cache.put(request, response.clone());
      }
      return response;
    }))));
});
