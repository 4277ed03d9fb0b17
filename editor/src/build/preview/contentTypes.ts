// The Content-Type each cached preview file is answered with, by its extension. The service worker
// hands the cached response back as it is, so this is what the game's page sees.

const CONTENT_TYPES: Readonly<Record<string, string>> = {
  html: 'text/html; charset=utf-8',
  css: 'text/css',
  js: 'application/javascript',
  json: 'application/json',
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  webp: 'image/webp',
  gif: 'image/gif',
  svg: 'image/svg+xml',
  mp3: 'audio/mpeg',
  ogg: 'audio/ogg',
  wav: 'audio/wav',
  mp4: 'video/mp4',
  webm: 'video/webm',
  woff: 'font/woff',
  woff2: 'font/woff2',
  ttf: 'font/ttf',
  otf: 'font/otf',
}

export const FALLBACK_CONTENT_TYPE = 'application/octet-stream'

/** The Content-Type of a file inside the game, from the extension of its last path segment. */
export function previewContentType(path: string): string {
  const name = path.slice(path.lastIndexOf('/') + 1)
  const dot = name.lastIndexOf('.')
  if (dot < 0) return FALLBACK_CONTENT_TYPE
  const extension = name.slice(dot + 1).toLowerCase()
  return Object.prototype.hasOwnProperty.call(CONTENT_TYPES, extension) ? CONTENT_TYPES[extension] : FALLBACK_CONTENT_TYPE
}
