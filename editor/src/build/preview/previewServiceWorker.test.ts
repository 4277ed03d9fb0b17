// The worker file is served as it is, so the test runs that very file in a sandbox with a fake
// worker scope and cache.
import fs from 'node:fs'
import path from 'node:path'
import vm from 'node:vm'
import { describe, expect, test } from 'vitest'

const source = fs.readFileSync(path.resolve(__dirname, '../../../../static/game-preview-sw.js'), 'utf8')

type Listener = (event: Record<string, unknown>) => void

function loadWorker(workerUrl: string, cached: Record<string, string> = {}) {
  const listeners: Record<string, Listener> = {}
  const calls: string[] = []
  const opened: string[] = []
  const scope = {
    location: { href: workerUrl },
    addEventListener: (type: string, fn: Listener) => (listeners[type] = fn),
    skipWaiting: () => calls.push('skipWaiting'),
    clients: { claim: () => (calls.push('claim'), Promise.resolve()) },
  }
  const caches = {
    open: async (name: string) => {
      opened.push(name)
      return { match: async (url: string) => (url in cached ? new Response(cached[url], { headers: { 'Content-Type': 'x/cached' } }) : undefined) }
    },
  }
  const context = vm.createContext({ self: scope, caches, URL, Response, console })
  vm.runInContext(source, context)
  const previewKey = context.previewKey as (request: string, worker: string) => string | null

  async function fetchFrom(url: string): Promise<Response | null> {
    let answer: Promise<Response> | null = null
    listeners.fetch({ request: { url }, respondWith: (r: Promise<Response>) => (answer = r) })
    return answer ? await answer : null
  }
  return { listeners, calls, opened, previewKey, fetchFrom }
}

describe('preview worker', () => {
  test.each([
    // request, worker, key
    ['http://h/game-preview/', 'http://h/game-preview-sw.js', 'index.html'],
    ['http://h/game-preview/index.html', 'http://h/game-preview-sw.js', 'index.html'],
    ['http://h/game-preview/assets/scenes/intro.js?v=2#x', 'http://h/game-preview-sw.js', 'assets/scenes/intro.js'],
    ['http://h/editor/game-preview/main.js', 'http://h/editor/game-preview-sw.js', 'main.js'],
    ['http://h/game-preview/main.js', 'http://h/editor/game-preview-sw.js', null],
    ['http://h/editor/index.html', 'http://h/editor/game-preview-sw.js', null],
    ['http://h/game-previewer/x.js', 'http://h/game-preview-sw.js', null],
    ['http://other/game-preview/x.js', 'http://h/game-preview-sw.js', null],
  ])('%s under %s is key %j', (request, worker, key) => {
    expect(loadWorker(worker).previewKey(request, worker)).toBe(key)
  })

  test('answers cached game files, 404 for missing ones, and leaves other requests alone', async () => {
    const worker = loadWorker('http://h/sub/game-preview-sw.js', {
      'http://h/sub/index.html': '<h1>game</h1>',
      'http://h/sub/assets/scenes/intro.js': 'scene()',
    })

    const start = await worker.fetchFrom('http://h/sub/game-preview/')
    expect(start?.status).toBe(200)
    expect(await start?.text()).toBe('<h1>game</h1>')

    const scene = await worker.fetchFrom('http://h/sub/game-preview/assets/scenes/intro.js')
    expect(await scene?.text()).toBe('scene()')
    expect(scene?.headers.get('Content-Type')).toBe('x/cached')

    const missing = await worker.fetchFrom('http://h/sub/game-preview/assets/nope.png')
    expect(missing?.status).toBe(404)
    expect(missing?.headers.get('Content-Type')).toBe('text/plain')
    expect(await missing?.text()).toBe('Game preview file not found: assets/nope.png')
    expect(new Set(worker.opened)).toEqual(new Set(['game-preview-active']))

    expect(await worker.fetchFrom('http://h/sub/index.html')).toBeNull()
  })

  test('takes over at once: skips waiting on install and claims the pages on activation', async () => {
    const worker = loadWorker('http://h/game-preview-sw.js')
    worker.listeners.install({})
    let waited: Promise<unknown> | null = null
    worker.listeners.activate({ waitUntil: (p: Promise<unknown>) => (waited = p) })
    await waited
    expect(worker.calls).toEqual(['skipWaiting', 'claim'])
  })
})
