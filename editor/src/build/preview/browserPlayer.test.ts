import { describe, expect, test, vi } from 'vitest'
import { playInBrowser, type BrowserPlayerEnvironment } from './browserPlayer'
import type { PreviewFile } from './previewArchive'
import { FakeCacheStorage, FakePopup, fakeServiceWorker } from './testing/fakeCaches'

const file = (path: string, text: string): PreviewFile => ({ path, bytes: new TextEncoder().encode(text) })
const game = [file('index.html', '<p>game</p>'), file('assets/scenes/intro.js', 'scene()'), file('assets/a.ogg', 'ogg')]
const options = { title: 'My Game', width: 1280, height: 720 }
const BASE = 'http://127.0.0.1:5000/editor/'

function environment(overrides: Partial<BrowserPlayerEnvironment> = {}) {
  const storage = new FakeCacheStorage()
  const popup = new FakePopup()
  const opened: [string, string, string][] = []
  const inline: [string, typeof options][] = []
  const env: BrowserPlayerEnvironment = {
    serviceWorker: fakeServiceWorker(),
    caches: storage.asCacheStorage(),
    baseUrl: BASE,
    embedded: false,
    openWindow: (url, name, features) => {
      opened.push([url, name, features])
      return popup.asWindow()
    },
    showInline: (url, o) => inline.push([url, o]),
    ...overrides,
  }
  return { env, storage, popup, opened, inline }
}

describe('browser player', () => {
  test('replaces the cached game, each file typed by its extension, and opens the pop-up on the game', async () => {
    const { env, storage, popup, opened } = environment()
    const cache = await storage.open('game-preview-active')
    await cache.put(`${BASE}assets/old.js`, new Response('old'))

    await playInBrowser(game, options, env)

    const entries = [...cache.entries.entries()].map(([url, r]) => [url, r.headers.get('Content-Type')])
    expect(entries).toEqual([
      [`${BASE}index.html`, 'text/html; charset=utf-8'],
      [`${BASE}assets/scenes/intro.js`, 'application/javascript'],
      [`${BASE}assets/a.ogg`, 'audio/ogg'],
    ])
    expect(await cache.entries.get(`${BASE}assets/scenes/intro.js`)!.text()).toBe('scene()')
    expect(opened).toEqual([[`${BASE}game-preview/index.html`, 'zarvok-game-preview', 'width=1280,height=720,popup=1']])
    expect(popup.document.title).toBe('My Game')
  })

  test('a pop-up taken at the click is sized and sent to the game', async () => {
    const { env, popup, opened } = environment()
    await playInBrowser(game, options, env, { window: popup.asWindow() })
    expect(opened).toEqual([])
    expect(popup.location.href).toBe(`${BASE}game-preview/index.html`)
    expect(popup.resizedBy).toEqual([480, 220])
  })

  test('embedded previews open the overlay frame instead', async () => {
    const { env, inline, opened } = environment({ embedded: true })
    await playInBrowser(game, options, env)
    expect(inline).toEqual([[`${BASE}game-preview/index.html`, options]])
    expect(opened).toEqual([])
  })

  test.each([
    [
      'no service workers',
      { serviceWorker: undefined },
      undefined,
      'Your browser does not support Service Workers, which are required for in-editor preview.',
    ],
    [
      'a blocked pop-up at the click',
      {},
      { window: null },
      'Could not open the preview window - your browser may have blocked the popup. Allow popups for this page and try again.',
    ],
    [
      'a blocked pop-up afterwards',
      { openWindow: () => null },
      undefined,
      'Could not open the preview window - your browser may have blocked the popup. Allow popups for this page and try again.',
    ],
  ])('fails with %s', async (_name, overrides, reserved, message) => {
    const { env } = environment(overrides as Partial<BrowserPlayerEnvironment>)
    await expect(playInBrowser(game, options, env, reserved)).rejects.toThrow(message)
  })

  test('gives up waiting for the worker after 8 seconds', async () => {
    vi.useFakeTimers()
    try {
      const { env, storage } = environment({ serviceWorker: fakeServiceWorker(false) })
      const played = playInBrowser(game, options, env)
      const outcome = expect(played).rejects.toThrow(
        'Timed out waiting for the game-preview service worker to activate. It may have failed to register - check the console for a registration error.',
      )
      await vi.advanceTimersByTimeAsync(7999)
      expect(storage.caches.size).toBe(0)
      await vi.advanceTimersByTimeAsync(1)
      await outcome
    } finally {
      vi.useRealTimers()
    }
  })
})
