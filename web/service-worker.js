// Keeps this build of the game for playing offline. When the worker
// installs, the build's files are fetched into a cache named by the build
// and each is checked against its hash (a server that changed meanwhile
// fails the install, to be tried again), so the cache holds one build whole.
// A new build brings a new worker, which waits while a page runs the old
// build; a page hands over to it at its start, before the game runs
// (web/offline.js), so no page ever mixes two builds' files.
var BUILD = '@BUILD@';
var FILES = @FILES@;  // name -> sha-256
var CACHE = 'underdig-' + BUILD;

function hex(buffer) {
  return Array.prototype.map.call(new Uint8Array(buffer), function (b) {
    return ('0' + b.toString(16)).slice(-2);
  }).join('');
}

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return Promise.all(Object.keys(FILES).map(function (name) {
      // Revalidated through the HTTP cache: a first load fetches nothing twice.
      return fetch(name, { cache: 'no-cache' }).then(function (response) {
        if (!response.ok) throw new Error(name + ': ' + response.status);
        return response.clone().arrayBuffer().then(function (body) {
          return crypto.subtle.digest('SHA-256', body);
        }).then(function (digest) {
          if (hex(digest) !== FILES[name]) throw new Error(name + ' is not of this build');
          return cache.put(name, response);
        });
      });
    }));
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf('underdig-') === 0 && n !== CACHE; })
      .map(function (n) { return caches.delete(n); }));
  }));
});

self.addEventListener('message', function (event) {
  if (event.data === 'underdig-update') self.skipWaiting();
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  var url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  var name = url.pathname.replace(/^.*\//, '') || 'underdig.html';
  if (!FILES.hasOwnProperty(name)) return;  // not part of the game: the network's
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(name).then(function (hit) { return hit || fetch(request); });
  }));
});
