// The service worker that serves browser previews, registered once when the editor starts.

export const PREVIEW_WORKER_FILE = 'game-preview-sw.js'
export const PREVIEW_CACHE = 'game-preview-active'
export const PREVIEW_FOLDER = 'game-preview/'

/**
 * Registers the preview worker from the file next to the editor page. Without service-worker support
 * nothing happens; a failed registration is logged and the editor goes on (only browser previews
 * need the worker, and they say so when they run).
 */
export async function registerGamePreviewWorker(
  nav: Navigator = navigator,
  baseUrl: string = document.baseURI,
): Promise<ServiceWorkerRegistration | null> {
  if (!('serviceWorker' in nav) || !nav.serviceWorker) return null
  try {
    return await nav.serviceWorker.register(new URL(PREVIEW_WORKER_FILE, baseUrl).href)
  } catch (err) {
    console.warn('game-preview service worker registration failed:', err)
    return null
  }
}
