// Keeps the page and the core for use without a connection. The text never comes here: it is
// read from the user's file inside the page.
'use strict';
const CACHE = 'pelvaro-@PELVARO_VERSION@-@EMPREINTE@';
const FICHIERS = ['./', 'index.html', 'style.css', 'app.js', 'worker.js', 'pelvaro.js', 'pelvaro.wasm'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FICHIERS)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((cles) => Promise.all(cles.filter((k) => k.startsWith('pelvaro-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});
// The cache first: the files of one build never change; a new build comes with a new cache.
self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET') return;
  e.respondWith(caches.match(e.request, { ignoreSearch: true }).then((r) => r || fetch(e.request)));
});
