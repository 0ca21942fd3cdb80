// Keeps the page, the core and, once fetched, the lexicon for use without a connection. The text
// never comes here: it is read from the user's file inside the page.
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
// The lexicon is fetched only when the user asks for lemmas, and kept from then on.
self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET') return;
  const lexique = new URL(e.request.url).pathname.includes('/lexique/');
  e.respondWith(caches.match(e.request, { ignoreSearch: true }).then((r) => r || fetch(e.request).then((reponse) => {
    if (!lexique || !reponse.ok) return reponse;
    const copie = reponse.clone();
    return caches.open(CACHE).then((c) => c.put(e.request, copie)).then(() => reponse, () => reponse);
  })));
});
