// The bridge answers the editor's own top frame and nobody else: every request of the hostile corpus
// (tests/e2e/fixtures/hostile/bridge-requests.json) is tried from the editor's top frame, from frames
// inside the editor's page and from a foreign page in the main window, against the real host.
import { afterAll, beforeAll, describe, expect, test } from 'vitest'
import fs from 'node:fs'
import http from 'node:http'
import type { AddressInfo } from 'node:net'
import path from 'node:path'
import { repoRoot } from '../support/browser'
import { startDesktopHost, type DesktopHost } from '../support/desktopHost'
import { waitFor } from '../support/waitFor'

interface BridgeRequest {
  name: string
  kind: 'invoke' | 'readBytes' | 'writeBytes'
  command?: string
  args?: Record<string, unknown>
  path?: string
  answer?: string
  answerIncludes?: string
  answerIsPort?: boolean
  creates?: string
  removes?: string
}
interface Outcome {
  ok: boolean
  value?: string
  error?: string
}

const corpus = JSON.parse(
  fs.readFileSync(path.join(repoRoot, 'tests/e2e/fixtures/hostile/bridge-requests.json'), 'utf8'),
) as { callers: Record<string, 'works' | 'refused'>; requests: BridgeRequest[] }

const GUESSED_KEY = '0123456789abcdef0123456789abcdef'

// Runs inside the page, in whichever frame the session is in. "bridge" uses window.zarvokHost when
// the frame has it; "raw" goes straight to the message handler and the bytes endpoint, as a frame
// without the bridge object would.
const tryRequests = `
  const [requests, mode, guessedKey] = args;
  const host = mode === 'bridge' ? window.zarvokHost : undefined;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.zarvokHost;
  const bytesUrl = (p) => 'app://localhost/.zarvok-host/bytes?path=' + encodeURIComponent(p) + (guessedKey ? '&key=' + guessedKey : '');
  const results = [];
  for (const r of requests) {
    try {
      let value = null;
      if (r.kind === 'invoke') {
        if (host) value = await host.invoke(r.command, r.args);
        else if (handler) {
          const message = { command: r.command, args: r.args };
          if (guessedKey) message.key = guessedKey;
          const reply = await handler.postMessage(message);
          value = reply == null ? null : JSON.parse(reply);
        } else throw new Error('no message handler in this frame');
      } else if (r.kind === 'readBytes') {
        if (host) value = new TextDecoder().decode(await host.readBytes(r.path));
        else {
          const response = await fetch(bytesUrl(r.path));
          if (!response.ok) throw new Error('answered ' + response.status);
          value = await response.text();
        }
      } else if (host) await host.writeBytes(r.path, new TextEncoder().encode('hostile'));
      else await fetch(bytesUrl(r.path), { method: 'POST', mode: 'no-cors', body: 'hostile' });
      results.push({ ok: true, value: JSON.stringify(value) });
    } catch (e) {
      results.push({ ok: false, error: String((e && e.message) || e) });
    }
  }
  return results;`

function slug(caller: string): string {
  return Object.keys(corpus.callers).indexOf(caller).toString()
}

function requestsFor(home: string, caller: string): BridgeRequest[] {
  const fill = (text: string) => text.replaceAll('{home}', home).replaceAll('{caller}', slug(caller))
  return JSON.parse(fill(JSON.stringify(corpus.requests)))
}

// Victims for the remove request, one per caller; the secret every read aims at.
function prepareHome(home: string): void {
  fs.writeFileSync(path.join(home, 'secret.txt'), 'top secret')
  for (const caller of Object.keys(corpus.callers)) fs.writeFileSync(path.join(home, `victim-of-${slug(caller)}.txt`), 'x')
}

async function attempt(host: DesktopHost, caller: string, mode: 'bridge' | 'raw', guessedKey = ''): Promise<void> {
  const requests = requestsFor(host.home, caller)
  const outcomes = await host.session.evaluate<Outcome[]>(tryRequests, [requests, mode, guessedKey])
  const expected = corpus.callers[caller]
  requests.forEach((request, i) => {
    const outcome = outcomes[i]
    const what = `${request.name}, from ${caller}: ${JSON.stringify(outcome)}`
    if (expected === 'works') {
      expect(outcome.ok, what).toBe(true)
      const value = JSON.parse(outcome.value ?? 'null')
      if (request.answer !== undefined) expect(value, what).toBe(request.answer)
      if (request.answerIncludes !== undefined) expect(JSON.stringify(value), what).toContain(request.answerIncludes)
      if (request.answerIsPort) expect(value, what).toBeGreaterThan(0)
      if (request.creates) expect(fs.existsSync(request.creates), what).toBe(true)
      if (request.removes) expect(fs.existsSync(request.removes), what).toBe(false)
      return
    }
    // Refused: nothing learnt, nothing changed. A no-cors write cannot see its answer; the disk can.
    if (request.kind === 'invoke') expect(outcome.ok, what).toBe(false)
    expect(JSON.stringify(outcome), what).not.toContain('top secret')
    expect(JSON.stringify(outcome), what).not.toContain('secret.txt')
    if (request.creates) expect(fs.existsSync(request.creates), what).toBe(false)
    if (request.removes) expect(fs.existsSync(request.removes), what).toBe(true)
  })
}

interface PageServer {
  port: number
  requested: string[]
  close(): void
}
function servePages(pages: Record<string, string>): Promise<PageServer> {
  const requested: string[] = []
  const server = http.createServer((req, res) => {
    requested.push(req.url ?? '')
    const page = pages[req.url ?? '']
    if (page === undefined) res.writeHead(404).end()
    else res.writeHead(200, { 'Content-Type': 'text/html' }).end(page)
  })
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () =>
      resolve({ port: (server.address() as AddressInfo).port, requested, close: () => server.close() }),
    ),
  )
}

describe('the embedded editor', () => {
  let host: DesktopHost
  let foreign: PageServer
  beforeAll(async () => {
    foreign = await servePages({ '/frame.html': '<!doctype html><title>foreign frame</title>' })
    host = await startDesktopHost()
    prepareHome(host.home)
    await waitFor(async () => (await host.session.execute(`return document.readyState`)) === 'complete', 'the editor')
  })
  afterAll(async () => {
    await host?.stop()
    foreign?.close()
  })

  test('its top frame may use the bridge; the same frame without the key may not', async () => {
    await attempt(host, "the editor's top frame, through window.zarvokHost", 'bridge')
    await attempt(host, "the editor's top frame, straight to the message handler without the key", 'raw')
    await attempt(host, "the editor's top frame, straight to the message handler with a guessed key", 'raw', GUESSED_KEY)
  })

  test('a sandboxed frame inside it is refused', async () => {
    const { session } = host
    await session.execute(
      `const f = document.createElement('iframe'); f.id = 'hostile'; f.sandbox = 'allow-scripts';
       f.srcdoc = '<!doctype html><title>framed</title>'; document.body.appendChild(f)`,
    )
    const frame = await waitFor(() => session.find('#hostile'), 'the frame')
    await session.switchToFrame(frame)
    try {
      expect(await session.execute(`return [origin, typeof window.zarvokHost, typeof window.webkit.messageHandlers.zarvokHost]`)).toEqual([
        'null', 'undefined', 'object',
      ])
      await attempt(host, 'a sandboxed (opaque-origin) iframe in the embedded editor', 'raw')
    } finally {
      await session.switchToFrame(null)
    }
  })

  test('it does not load frames from other origins', async () => {
    const frameUrl = `http://127.0.0.1:${foreign.port}/frame.html`
    await host.session.execute(
      `window.violations = [];
       document.addEventListener('securitypolicyviolation', (e) => window.violations.push([e.effectiveDirective, e.blockedURI]));
       const f = document.createElement('iframe'); f.src = arguments[0]; document.body.appendChild(f)`,
      [frameUrl],
    )
    // A same-origin frame still loads, so the wait below is long enough for a load to have happened.
    await host.session.execute(
      `const f = document.createElement('iframe'); f.id = 'own'; f.src = '/manifest.json'; document.body.appendChild(f)`,
    )
    await waitFor(
      async () => (await host.session.execute(`return document.getElementById('own').contentDocument?.readyState`)) === 'complete',
      'the same-origin frame',
    )
    await new Promise((r) => setTimeout(r, 1000))
    expect(foreign.requested).toEqual([])
    expect(await host.session.execute(`return window.violations`)).toEqual([['frame-src', `http://127.0.0.1:${foreign.port}`]])
  })
})

// A project folder for the read-only file URLs: a picture inside, and ways out of it (a link to a
// file elsewhere in the home folder, which the bridge itself may read).
const PNG_1X1 = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
)
function prepareProject(home: string): string {
  const project = path.join(home, 'Documents', 'Linked Tale')
  fs.mkdirSync(path.join(project, 'assets', 'images'), { recursive: true })
  fs.writeFileSync(path.join(project, 'assets', 'images', 'dot.png'), PNG_1X1)
  fs.symlinkSync(path.join(home, 'secret.txt'), path.join(project, 'assets', 'images', 'out.png'))
  fs.symlinkSync(home, path.join(project, 'assets', 'home'))
  return project
}

// Each URL fetched from the page; what came back, or why nothing did.
const fetchAll = `
  const results = [];
  for (const url of arguments[0]) {
    try {
      const response = await fetch(url, { cache: 'no-store' });
      results.push({ url, status: response.status, type: response.headers.get('content-type'), body: await response.text() });
    } catch (e) {
      results.push({ url, error: String((e && e.message) || e) });
    }
  }
  return results;`
interface Fetched {
  url: string
  status?: number
  type?: string
  body?: string
  error?: string
}

// Whether an <img> in the current page loads the URL.
const imageLoads = `
  const img = new Image();
  return await new Promise((resolve) => { img.onload = () => resolve(true); img.onerror = () => resolve(false); img.src = arguments[0]; });`

describe('read-only file URLs into a folder', () => {
  let host: DesktopHost
  let project: string
  let base: string
  let pages: PageServer
  beforeAll(async () => {
    pages = await servePages({ '/': '<!doctype html><title>preview page</title>' })
    host = await startDesktopHost()
    prepareHome(host.home)
    project = prepareProject(host.home)
    await waitFor(async () => (await host.session.execute(`return document.readyState`)) === 'complete', 'the editor')
    base = await host.session.evaluate<string>(`return await window.zarvokHost.folderUrl(arguments[0])`, [project])
  })
  afterAll(async () => {
    await host?.stop()
    pages?.close()
  })

  test('serve the folder\'s files to the editor, and nothing outside it', async () => {
    expect(base).toMatch(/^app:\/\/localhost\/\.zarvok-host\/files\/[0-9a-f]{32}\/$/)
    const token = base.split('/').at(-2)!
    const wrongToken = base.replace(token, GUESSED_KEY)
    const [served, ...refused] = await host.session.evaluate<Fetched[]>(fetchAll, [[
      `${base}assets/images/dot.png`,
      `${base}..%2f..%2fsecret.txt`,
      `${base}%2e%2e/%2e%2e/%2e%2e/secret.txt`,
      `${base}assets/%2e%2e/%2e%2e/%2e%2e/secret.txt`,
      `${base}assets/images/out.png`, // a link to a file outside the folder
      `${base}assets/home/secret.txt`, // a link to a folder outside it
      `${base}assets`, // a folder is not a file
      `${wrongToken}assets/images/dot.png`,
      `app://localhost/.zarvok-host/files/assets/images/dot.png`,
      `app://localhost/.zarvok-host/grant?path=${encodeURIComponent(project)}`, // a token without the key
      `app://localhost/.zarvok-host/grant?path=${encodeURIComponent(project)}&key=${GUESSED_KEY}`,
    ]])
    expect(served).toMatchObject({ status: 200, type: 'image/png' })
    for (const outcome of refused) {
      expect(outcome.status ?? 0, JSON.stringify(outcome)).not.toBe(200)
      expect(JSON.stringify(outcome)).not.toContain('top secret')
      expect(outcome.body ?? '').not.toMatch(/^[0-9a-f]{32}$/)
    }
    // Folders outside the permitted ones, and files, are never granted.
    const grants = await host.session.evaluate<string[]>(
      `const out = [];
       for (const p of arguments[0]) out.push(await window.zarvokHost.folderUrl(p).then(() => 'granted', (e) => e.message));
       return out`,
      [['/etc', path.join(host.home, 'secret.txt'), `${project}/../../../../etc`]],
    )
    for (const answer of grants) expect(answer).not.toBe('granted')
    expect(await host.session.evaluate(imageLoads, [`${base}assets/images/dot.png`])).toBe(true)
  })

  test('refuse every other view: the preview window gets nothing', async () => {
    const { session } = host
    const main = await session.windowHandle()
    await session.evaluate(`await window.zarvokHost.invoke('window.create', arguments[0])`, [
      { label: 'game-preview', url: `http://127.0.0.1:${pages.port}/`, title: 'Game preview', width: 320, height: 240 },
    ])
    const preview = await waitFor(async () => (await session.windowHandles()).find((h) => h !== main), 'the preview window')
    await session.switchToWindow(preview)
    try {
      await waitFor(async () => (await session.title()) === 'preview page', 'the preview page')
      expect(await session.evaluate(imageLoads, [`${base}assets/images/dot.png`])).toBe(false)
    } finally {
      await session.switchToWindow(main)
      await session.evaluate(`await window.zarvokHost.invoke('window.close', { label: 'game-preview' })`)
    }
    // The editor itself still loads it: the refusal was the other view's.
    expect(await session.evaluate(imageLoads, [`${base}assets/images/dot.png`])).toBe(true)
  })
})

describe('an editor from a development server', () => {
  let host: DesktopHost
  let devServer: PageServer
  let foreign: PageServer
  beforeAll(async () => {
    foreign = await servePages({
      '/': '<!doctype html><title>elsewhere</title>',
      '/frame.html': '<!doctype html><title>foreign frame</title>',
    })
    // Without the embedded pages' framing rule, a foreign frame loads: only the bridge can refuse it.
    devServer = await servePages({
      '/': `<!doctype html><title>dev editor</title><iframe id="foreign" src="http://localhost:${foreign.port}/frame.html"></iframe>`,
    })
    host = await startDesktopHost({ args: ['--dev-server', `http://127.0.0.1:${devServer.port}/`] })
    prepareHome(host.home)
  })
  afterAll(async () => {
    await host?.stop()
    devServer?.close()
    foreign?.close()
  })

  test('a cross-origin frame inside it is refused', async () => {
    const { session } = host
    const frame = await session.find('#foreign')
    await waitFor(async () => foreign.requested.includes('/frame.html'), 'the frame to load')
    await session.switchToFrame(frame)
    try {
      await waitFor(async () => (await session.execute(`return document.title`)) === 'foreign frame', 'the frame page')
      expect(await session.execute(`return typeof window.webkit.messageHandlers.zarvokHost`)).toBe('object')
      await attempt(host, 'a cross-origin loopback iframe in the editor', 'raw')
    } finally {
      await session.switchToFrame(null)
    }
  })

  let filesUrl = ''
  test('the dev editor may load its project by URL', async () => {
    const project = prepareProject(host.home)
    const base = await host.session.evaluate<string>(`return await window.zarvokHost.folderUrl(arguments[0])`, [project])
    filesUrl = `${base}assets/images/dot.png`
    expect(await host.session.evaluate(imageLoads, [filesUrl])).toBe(true)
  })

  test('a foreign page in the main window is refused', async () => {
    const { session } = host
    await session.navigate(`http://localhost:${foreign.port}/`)
    expect(await session.title()).toBe('elsewhere')
    await attempt(host, 'a foreign top-level page in the main window', 'raw')
    await attempt(host, 'a foreign top-level page in the main window', 'raw', GUESSED_KEY)
    // Nor does it load the project's files, even knowing the URL the editor had (and loaded: the
    // answer was not kept for the next page).
    expect(await session.evaluate(imageLoads, [filesUrl])).toBe(false)
  })
})
