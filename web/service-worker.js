// Offline play. The files of a build are named by its stamp and kept in a cache of that build:
// served from there first, and taken at install from what the page already downloaded (so a
// first visit transfers each once); anything missing is fetched past the browser's HTTP cache.
// The page, its manifest and icons keep their names: they come from the network first, so a
// new build reaches the player at the next visit, and from the cache when offline. A new build
// (a new worker, its new cache) replaces the old copy.
'use strict';
const BUILD = '@BUILD@';
const CACHE = `salvo-${BUILD}-@PAGE@`; // a new page, even with the same game, is a new worker
const GAME = ['js', 'wasm', 'data'].map((ext) => `salvo_web.${BUILD}.${ext}`);
const PAGE = ['./', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await Promise.all([
      ...GAME.map(async (f) => (await cache.match(f)) || cache.add(new Request(f, { cache: 'reload' }))),
      // revalidated with the server: unchanged since the page loaded, nothing is transferred
      ...PAGE.map((f) => cache.add(new Request(f, { cache: 'no-cache' }))),
    ]);
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('salvo-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin) return;
  if (url.pathname.includes('/salvo_web.')) {
    event.respondWith(caches.open(CACHE).then(async (c) => (await c.match(request, { ignoreSearch: true })) || fetch(request)));
    return;
  }
  event.respondWith(fetch(request).catch(async () => {
    const c = await caches.open(CACHE);
    const hit = await c.match(request, { ignoreSearch: true }) || (request.mode === 'navigate' && await c.match('./'));
    return hit || Response.error();
  }));
});
