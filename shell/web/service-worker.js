// Keeps the page's own files for a start without the server: each is fetched from the network first (the
// browser revalidates it, so an unchanged file costs a 304), kept when it arrives whole, and served from the
// copy when the network fails. The game's requests to its services are not touched.
'use strict';

const cacheName = 'brick-rampart';
const pageFiles = ['', 'index.html', 'favicon.svg', 'brick-rampart.js', 'brick-rampart.worker.js',
                   'brick-rampart.wasm', 'brick-rampart.data'];
const scope = new URL(self.registration.scope);

self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

function pageFile(request) {
  if (request.method !== 'GET') return false;
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return false;
  return pageFiles.includes(url.pathname.slice(scope.pathname.length));
}

async function keep(request, response) {
  const cache = await caches.open(cacheName);
  const kept = await cache.match(request, { ignoreSearch: true });
  const tag = response.headers.get('ETag');
  if (kept && tag && kept.headers.get('ETag') === tag) return;
  await cache.put(request, response);
}

async function answer(event) {
  const request = event.request;
  try {
    const response = await fetch(request);
    if (response.status === 200) event.waitUntil(keep(request, response.clone()));
    return response;
  } catch (error) {
    const kept = await caches.match(request, { ignoreSearch: true });
    if (kept) return kept;
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  if (pageFile(event.request)) event.respondWith(answer(event));
});
