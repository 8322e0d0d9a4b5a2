// The page's service worker (sw.js in the built page): it keeps one build's files, all of them, so the
// game starts with no network after the first visit.
// - Installing fetches every file of its build and checks each one's length and SHA-256 against the list
//   the build wrote below; a file from another build (the server was rebuilt meanwhile) fails the install,
//   and the browser tries again with the newer worker. So a cache never holds two builds' files.
// - A newer build's worker installs in the background and waits; the page hands over to it at its next
//   start, before it loads any game file (see index.html), so a running game never mixes two builds.
// - Requests for the build's files are answered from the cache only; anything else goes to the network.

const BUILD = /*KORVESSA_BUILD*/null;
const CACHE = 'korvessa-' + BUILD.id;
const PREFIX = 'korvessa-';

const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, '0')).join('');
const urlOf = (name) => new URL(name, self.registration.scope).href;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    const matches = async (bytes, file) =>
      bytes.byteLength === file.size && hex(await crypto.subtle.digest('SHA-256', bytes)) === file.sha256;
    for (const file of BUILD.files) {
      // The page of this build may have put its checked files here already.
      const have = await cache.match(urlOf(file.name));
      if (have && await matches(await have.arrayBuffer(), file)) continue;
      // Around the browser's own cache, so a stale copy of an older build cannot slip in.
      const response = await fetch(urlOf(file.name), { cache: 'no-store' });
      if (!response.ok) throw new Error(`${file.name}: the server answered ${response.status}`);
      const bytes = await response.arrayBuffer();
      if (!await matches(bytes, file)) {
        await caches.delete(CACHE);
        throw new Error(`${file.name} is not the one of build ${BUILD.id}`);
      }
      await cache.put(urlOf(file.name), new Response(bytes, {
        headers: { 'Content-Type': response.headers.get('Content-Type') || 'application/octet-stream' },
      }));
    }
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The page asks a waiting worker to take over when it starts (nothing of the old build is loaded yet).
self.addEventListener('message', (event) => {
  if (event.data === 'korvessa-activate') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  // The page itself under any address options (?autoplay&levels=2) is index.html.
  const name = url.pathname.slice(scope.pathname.length) || 'index.html';
  if (!BUILD.files.some((f) => f.name === name)) return;
  event.respondWith((async () => {
    const cached = await caches.match(urlOf(name), { cacheName: CACHE });
    return cached || fetch(request);
  })());
});
