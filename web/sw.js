// The page's service worker: after one visit the whole site is in the
// cache, so the page opens and plays with the network off. Requests go to
// the network first, so that a new build is seen at once when there is
// one, and to the cache when the network fails.
const CACHE = 'lanthor-web-1';
// Every file of the site; the folder's own address ('./') too where the
// server answers it, as most answer it with index.html.
const SITE = [
    'index.html',
    'app.js',
    'board-view.js',
    'score-chart.js',
    'sgf.js',
    'engine-client.js',
    'engine-worker.js',
    'foul-guard.js',
    'style.css',
    'manifest.webmanifest',
    'icon.svg',
    'lanthor/lanthor.mjs',
    'lanthor/constants.mjs',
    'lanthor/lanthor_f32.mjs',
    'lanthor/lanthor_f32.wasm',
];

self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(CACHE);
        await cache.addAll(SITE);
        await cache.add('./').catch(() => {});
        await self.skipWaiting();
    })());
});

self.addEventListener('activate', (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys()) {
            if (name !== CACHE) await caches.delete(name);
        }
        await self.clients.claim();
    })());
});

self.addEventListener('fetch', (event) => {
    const { request } = event;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) {
        return;
    }
    event.respondWith((async () => {
        try {
            const response = await fetch(request);
            if (response.ok) {
                const copy = response.clone();
                event.waitUntil(caches.open(CACHE).then((cache) => cache.put(request, copy)));
            }
            return response;
        } catch (error) {
            const cached = await caches.match(request, { ignoreSearch: true });
            if (cached) return cached;
            throw error;
        }
    })());
});
