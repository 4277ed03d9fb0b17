// Plays a preview in an ordinary browser: the game's files go into a cache that the preview service
// worker answers from, and the game is shown in a pop-up window or in the editor's overlay frame.

import { t } from '@/kit/catalogue'
import { previewContentType } from './contentTypes'
import type { PreviewFiles } from './previewArchive'
import type { PlayerOptions } from './playerOptions'
import { PREVIEW_POPUP_NAME, popupFeatures, showInPopup, type ReservedPopup, type WindowOpener } from './previewPopup'
import { PREVIEW_CACHE, PREVIEW_FOLDER } from './previewWorker'

export const WORKER_WAIT_MS = 8000

export interface BrowserPlayerEnvironment {
  /** The page's service-worker container; absent when the browser has none. */
  serviceWorker?: ServiceWorkerContainer
  caches: CacheStorage
  /** The editor page's base address. */
  baseUrl: string
  /** Show the game in the editor's overlay frame instead of a pop-up. */
  embedded: boolean
  openWindow: WindowOpener
  showInline(url: string, options: PlayerOptions): void
  waitMs?: number
}

/** The address the worker serves the game's start page at. */
export function previewAddress(baseUrl: string): string {
  return new URL(`${PREVIEW_FOLDER}index.html`, baseUrl).href
}

async function activeWorker(container: ServiceWorkerContainer, waitMs: number): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(t('preview.error.workerTimeout'))), waitMs)
  })
  try {
    await Promise.race([container.ready, timeout])
  } finally {
    clearTimeout(timer)
  }
}

async function emptyCache(cache: Cache): Promise<void> {
  const old = await cache.keys()
  await Promise.all(old.map((request) => cache.delete(request)))
}

/**
 * Replaces the cached game with these files; every entry is keyed by its path against the page's
 * base. Files are put as they are unpacked; when the unpacking fails the cache is emptied, so no half
 * game is ever served.
 */
export async function fillPreviewCache(caches: CacheStorage, baseUrl: string, files: PreviewFiles): Promise<void> {
  const cache = await caches.open(PREVIEW_CACHE)
  await emptyCache(cache)
  try {
    for await (const file of files) {
      await cache.put(
        new URL(file.path, baseUrl).href,
        new Response(file.bytes as BodyInit, { headers: { 'Content-Type': previewContentType(file.path) } }),
      )
    }
  } catch (err) {
    await emptyCache(cache).catch(() => undefined)
    throw err
  }
}

/**
 * Caches the game and shows it. `reserved` is the pop-up opened at the author's click, when there
 * was one; without it the pop-up is opened here.
 */
export async function playInBrowser(
  files: PreviewFiles,
  options: PlayerOptions,
  env: BrowserPlayerEnvironment,
  reserved?: ReservedPopup,
): Promise<void> {
  if (!env.serviceWorker) throw new Error(t('preview.error.noServiceWorker'))
  await activeWorker(env.serviceWorker, env.waitMs ?? WORKER_WAIT_MS)
  await fillPreviewCache(env.caches, env.baseUrl, files)
  const url = previewAddress(env.baseUrl)

  if (env.embedded) {
    env.showInline(url, options)
    return
  }

  const held = reserved?.window
  if (held && !held.closed) {
    showInPopup(held, url, options)
    return
  }
  // Without a window taken at the click (or when the author closed it meanwhile) it is opened now,
  // which the browser may refuse.
  const popup = reserved && !held ? null : openPopupAt(env.openWindow, url, options)
  if (!popup) throw new Error(t('preview.error.popupBlocked'))
}

function openPopupAt(open: WindowOpener, url: string, options: PlayerOptions): Window | null {
  let popup: Window | null = null
  try {
    popup = open(url, PREVIEW_POPUP_NAME, popupFeatures(options.width, options.height))
  } catch {
    return null
  }
  if (popup) {
    try {
      popup.document.title = options.title
    } catch {
      // the game's page brings its own title
    }
  }
  return popup
}
