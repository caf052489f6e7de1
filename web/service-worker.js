// Offline play: the page and the game are cached at install, served from the cache first,
// and a new build (a new cache name) replaces the old copy.
'use strict';
const CACHE = 'salvo-@BUILD@';
const FILES = ['./', 'index.html', 'salvo_web.js', 'salvo_web.wasm', 'salvo_web.data',
               'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('salvo-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(CACHE).then(async (cache) => {
    const hit = await cache.match(event.request, { ignoreSearch: true });
    if (hit) return hit;
    const response = await fetch(event.request);
    if (response.ok && new URL(event.request.url).origin === location.origin) cache.put(event.request, response.clone());
    return response;
  }));
});
