// Serves the game being previewed in the browser. The editor writes every file of a preview build
// into the cache below; pages and frames that load "game-preview/..." next to this worker get those
// files, so the game runs from a real origin with its relative URLs intact.
'use strict'

var PREVIEW_CACHE = 'game-preview-active'
var PREVIEW_FOLDER = 'game-preview/'

// The folder this worker is served from, so an editor hosted below a sub-path still works.
function previewBase(workerUrl) {
  return new URL('./', workerUrl)
}

function previewPrefix(workerUrl) {
  return previewBase(workerUrl).pathname + PREVIEW_FOLDER
}

// The cache key a request asks for: its path after the prefix ("index.html" for the folder itself),
// or null when the request is not for the previewed game.
function previewKey(requestUrl, workerUrl) {
  var url = new URL(requestUrl)
  if (url.origin !== previewBase(workerUrl).origin) return null
  var prefix = previewPrefix(workerUrl)
  if (url.pathname.indexOf(prefix) !== 0) return null
  return url.pathname.slice(prefix.length) || 'index.html'
}

async function previewResponse(key, workerUrl, cacheStorage) {
  var cache = await cacheStorage.open(PREVIEW_CACHE)
  var hit = await cache.match(new URL(key, previewBase(workerUrl)).href)
  if (hit) return hit
  return new Response('Game preview file not found: ' + key, {
    status: 404,
    headers: { 'Content-Type': 'text/plain' },
  })
}

if (typeof self !== 'undefined' && typeof self.addEventListener === 'function' && typeof caches !== 'undefined') {
  self.addEventListener('install', function () {
    self.skipWaiting()
  })

  self.addEventListener('activate', function (event) {
    event.waitUntil(self.clients.claim())
  })

  self.addEventListener('fetch', function (event) {
    var key = previewKey(event.request.url, self.location.href)
    if (key === null) return
    event.respondWith(previewResponse(key, self.location.href, caches))
  })
}
