// The real desktop host under Xvfb, driven through WebKitWebDriver, with HOME in a temporary folder.
import { afterAll, beforeAll, describe, expect, test } from 'vitest'
import crypto from 'node:crypto'
import fs from 'node:fs'
import net from 'node:net'
import path from 'node:path'
import { screenshotWindow, startDesktopHost, windowsTitled, type DesktopHost } from '../support/desktopHost'
import { waitFor } from '../support/waitFor'
import { elementReference } from '../support/webdriver'
import { productVersion } from '../support/productVersion'

let host: DesktopHost

beforeAll(async () => {
  host = await startDesktopHost()
})
afterAll(async () => {
  await host?.stop()
})

const invoke = (command: string, args: Record<string, unknown> = {}) =>
  host.session.evaluate(`return await window.zarvokHost.invoke(arguments[0], arguments[1])`, [command, args])

const accepts = (port: number) =>
  new Promise<boolean>((resolve) => {
    const socket = net.connect(port, '127.0.0.1')
    socket.once('connect', () => (socket.destroy(), resolve(true)))
    socket.once('error', () => resolve(false))
  })

async function addLink(id: string, href: string, target = '_blank') {
  await host.session.execute(
    `const a = document.createElement('a'); a.id = arguments[0]; a.href = arguments[1];
     if (arguments[2]) a.target = arguments[2]; a.textContent = arguments[0];
     // Above the editor's own full-window layout, where a pointer can reach it.
     a.style.cssText = 'position:fixed;left:8px;z-index:2147483647;display:block;background:#fff;top:' + (8 + 24 * document.querySelectorAll('a[data-test-link]').length) + 'px';
     a.dataset.testLink = '';
     document.body.appendChild(a)`,
    [id, href, target],
  )
  return host.session.find(`#${id}`)
}

test('the main window shows the embedded editor', async () => {
  const { session } = host
  expect(await session.title()).toBe('Project Zarvok')
  expect(await session.url()).toBe('app://localhost/index.html')
  await waitFor(async () => (await session.text(await session.find('[role=tab][aria-selected=true]'))).includes('Templates'), 'the hub')
  expect(await session.execute(`return [window.zarvokHost.platform, window.zarvokHost.version]`)).toEqual(['linux', productVersion])
  // Served with explicit types, including the icons the page links to.
  expect(
    await session.evaluate(`const r = await fetch('/icons/32x32.png'); return [r.status, r.headers.get('content-type')]`),
  ).toEqual([200, 'image/png'])

  // The template pictures come from the embedded files too; the window is only shown once they drew.
  await waitFor(
    async () => (await session.execute(`const imgs = [...document.images]; return imgs.length > 0 && imgs.every((i) => i.complete && i.naturalWidth > 0)`)) === true,
    'the template pictures',
  )
  const [window] = windowsTitled('Project Zarvok')
  expect(window).toMatchObject({ width: 800, height: 600 })
  await screenshotWindow(window.id, 'desktop-main-window')
})

describe('the bridge', () => {
  test('refuses files outside the allowed folders and the page keeps working', async () => {
    fs.symlinkSync('/etc', path.join(host.home, 'etc-link'))
    for (const outside of ['/etc/hostname', path.join(host.home, 'etc-link/hostname'), `${host.home}/x/../../../etc/hostname`]) {
      await expect(invoke('fs.readTextFile', { path: outside })).rejects.toThrow(`path not allowed: ${outside}`)
      await expect(
        host.session.evaluate(`return await window.zarvokHost.readBytes(arguments[0])`, [outside]),
      ).rejects.toThrow(`path not allowed: ${outside}`)
    }
    await expect(
      host.session.evaluate(`await window.zarvokHost.writeBytes('/etc/zarvok-test', new Uint8Array([1])); return 1`),
    ).rejects.toThrow('path not allowed: /etc/zarvok-test')
    await expect(invoke('fs.copyFile', { from: '/etc/hostname' })).rejects.toThrow('command not allowed: fs.copyFile')
    await expect(invoke('opener.openUrl', { url: 'file:///etc/hostname' })).rejects.toThrow('URL not allowed')

    expect(await host.session.text(await host.session.find('[role=tab][aria-selected=true]'))).toContain('Templates')
    expect(await invoke('fs.exists', { path: host.home })).toBe(true)
  })

  test('text and bytes reach the disk and come back unchanged', async () => {
    const project = path.join(host.home, 'Documents/My Game')
    await invoke('fs.mkdir', { path: path.join(project, 'assets/scenes'), recursive: true })
    const json = JSON.stringify({ name: 'My Game', title: 'Zoë’s "tale" 🌙' }, null, 2)
    await invoke('fs.writeTextFile', { path: path.join(project, 'project.json'), text: json })
    expect(fs.readFileSync(path.join(project, 'project.json'), 'utf8')).toBe(json)
    expect(await invoke('fs.readTextFile', { path: path.join(project, 'project.json') })).toBe(json)

    const bytes = crypto.randomBytes(3 * 1024 * 1024 + 7)
    await host.session.evaluate(
      `const bytes = Uint8Array.from(atob(arguments[1]), (c) => c.charCodeAt(0));
       await window.zarvokHost.writeBytes(arguments[0], bytes)`,
      [path.join(project, 'assets/bg.webp'), bytes.toString('base64')],
    )
    expect(fs.readFileSync(path.join(project, 'assets/bg.webp')).equals(bytes)).toBe(true)

    const fromNode = crypto.randomBytes(100_000)
    fs.writeFileSync(path.join(project, 'assets/theme.ogg'), fromNode)
    const digest = await host.session.evaluate<string>(
      `const buffer = await window.zarvokHost.readBytes(arguments[0]);
       const hash = await crypto.subtle.digest('SHA-256', buffer);
       return Array.from(new Uint8Array(hash), (b) => b.toString(16).padStart(2, '0')).join('')`,
      [path.join(project, 'assets/theme.ogg')],
    )
    expect(digest).toBe(crypto.createHash('sha256').update(fromNode).digest('hex'))

    const listing = await invoke('fs.readDir', { path: path.join(project, 'assets') })
    expect(listing).toEqual([
      { name: 'bg.webp', isDirectory: false, size: bytes.length, mtime: expect.any(Number) },
      { name: 'scenes', isDirectory: true, size: 0, mtime: expect.any(Number) },
      { name: 'theme.ogg', isDirectory: false, size: fromNode.length, mtime: expect.any(Number) },
    ])
    const stat = (await invoke('fs.stat', { path: path.join(project, 'project.json') })) as { mtime: number }
    expect(Math.abs(stat.mtime - fs.statSync(path.join(project, 'project.json')).mtimeMs)).toBeLessThan(1)

    // Atomic replacement leaves nothing behind beside the file.
    expect(fs.readdirSync(project).sort()).toEqual(['assets', 'project.json'])

    await invoke('fs.rename', { oldPath: project, newPath: path.join(host.home, 'Documents/Renamed') })
    expect(fs.existsSync(path.join(host.home, 'Documents/Renamed/project.json'))).toBe(true)
    await invoke('fs.remove', { path: path.join(host.home, 'Documents/Renamed') })
    expect(fs.existsSync(path.join(host.home, 'Documents/Renamed'))).toBe(false)
  })
})

describe('large writes', () => {
  test('go in pieces and land whole, from a view into a larger buffer and from a Blob', async () => {
    const folder = path.join(host.home, 'Documents/Large')
    await invoke('fs.mkdir', { path: folder, recursive: true })
    // Made in the page (16 MiB + 5 bytes inside a larger buffer, 9 MiB as a Blob), hashed there and here.
    const digests = await host.session.evaluate<string[]>(
      `const hex = async (buffer) => Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', buffer)), (b) => b.toString(16).padStart(2, '0')).join('');
       const whole = new Uint8Array(16 * 1024 * 1024 + 5 + 100);
       for (let i = 0; i < whole.length; i++) whole[i] = (i * 31 + (i >> 13)) & 255;
       const view = whole.subarray(60, 60 + 16 * 1024 * 1024 + 5);
       await window.zarvokHost.writeBytes(arguments[0], view);
       const blob = new Blob([whole.subarray(0, 9 * 1024 * 1024)]);
       await window.zarvokHost.writeBytes(arguments[1], blob);
       return [await hex(view.slice()), await hex(await blob.arrayBuffer())]`,
      [path.join(folder, 'movie.webm'), path.join(folder, 'music.ogg')],
    )
    const digest = (file: string) => crypto.createHash('sha256').update(fs.readFileSync(path.join(folder, file))).digest('hex')
    expect([digest('movie.webm'), digest('music.ogg')]).toEqual(digests)
    expect(fs.statSync(path.join(folder, 'movie.webm')).size).toBe(16 * 1024 * 1024 + 5)
    expect(fs.readdirSync(folder).sort()).toEqual(['movie.webm', 'music.ogg'])
  })
})

describe('the game preview', () => {
  test('serves the built game on a loopback port, shown in its own window without the bridge', async () => {
    const game = path.join(host.home, 'preview-game')
    fs.mkdirSync(path.join(game, 'assets/scenes'), { recursive: true })
    // Games start their music on load, with nobody clicking first.
    fs.writeFileSync(
      path.join(game, 'index.html'),
      `<!doctype html><title>Preview game</title><h1>Playing</h1>
       <script>const audio = new AudioContext(); audio.resume(); window.audioState = () => audio.state</script>`,
    )
    fs.writeFileSync(path.join(game, 'assets/scenes/intro.js'), 'window.scene = 1')

    const port = (await invoke('start_game_preview', { gameDir: game })) as number
    expect(port).toBeGreaterThan(0)
    const index = await fetch(`http://127.0.0.1:${port}/`)
    expect(await index.text()).toContain('Playing')
    const scene = await fetch(`http://127.0.0.1:${port}/assets/scenes/intro.js`)
    expect(scene.headers.get('content-type')).toBe('text/javascript; charset=utf-8')

    const main = await host.session.windowHandle()
    await invoke('window.create', {
      label: 'game-preview', url: `http://127.0.0.1:${port}/`, title: 'Game preview', width: 640, height: 480,
    })
    expect(await invoke('window.getByLabel', { label: 'game-preview' })).toEqual({ label: 'game-preview', title: 'Game preview' })
    const previewHandle = await waitFor(async () => (await host.session.windowHandles()).find((h) => h !== main), 'the preview window')
    await host.session.switchToWindow(previewHandle)
    try {
      expect(await host.session.title()).toBe('Preview game')
      await waitFor(async () => (await host.session.execute(`return window.audioState()`)) === 'running', 'sound to play')
      expect(await host.session.execute(`return typeof window.zarvokHost`)).toBe('undefined')
      // Even a request the page cannot read the answer of must not write files for it.
      const target = path.join(host.home, 'written-by-preview.txt')
      await host.session.evaluate(
        `await fetch('app://localhost/.zarvok-host/bytes?path=' + encodeURIComponent(arguments[0]),
           { method: 'POST', mode: 'no-cors', body: 'x' }).catch(() => {})`,
        [target],
      )
      expect(fs.existsSync(target)).toBe(false)
    } finally {
      await host.session.switchToWindow(main)
    }
    expect(windowsTitled('Game preview')).toMatchObject([{ width: 640, height: 480 }])

    await expect(invoke('window.close', { label: 'main' })).rejects.toThrow('window not allowed: main')
    await invoke('window.close', { label: 'game-preview' })
    expect(await invoke('window.getByLabel', { label: 'game-preview' })).toBeNull()
    await waitFor(async () => (await host.session.windowHandles()).length === 1, 'the preview window to close')

    const second = (await invoke('start_game_preview', { gameDir: game })) as number
    expect(second).not.toBe(port)
    expect(await accepts(port)).toBe(false)
    expect(await invoke('stop_game_preview')).toBeNull()
    expect(await accepts(second)).toBe(false)
  })
})

describe('links', () => {
  test('new-window and Ctrl-clicked web links go to the system; file links and Alt-clicks do not', async () => {
    const { session } = host
    const before = host.openedUrls().length
    await session.click(await addLink('docs', 'https://example.org/docs'))
    await waitFor(() => host.openedUrls().includes('https://example.org/docs'), 'the system to receive the link')

    const ctrlLink = await addLink('mail', 'mailto:team@example.org', '')
    const modifiedClick = (key: string, element: string) =>
      session.performActions([
        { type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: key }, { type: 'pause', duration: 0 }, { type: 'pause', duration: 0 }, { type: 'keyUp', value: key }] },
        {
          type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
          actions: [
            { type: 'pointerMove', origin: elementReference(element), x: 0, y: 0 },
            { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }, { type: 'pause', duration: 0 },
          ],
        },
      ])
    await modifiedClick('\uE009', ctrlLink) // Control
    await session.releaseActions()
    await waitFor(() => host.openedUrls().includes('mailto:team@example.org'), 'the mail link')

    // Revealing a file opens its folder in the file browser (here: the recorder).
    fs.writeFileSync(path.join(host.home, 'reveal-me.txt'), 'x')
    await invoke('opener.revealItemInDir', { path: path.join(host.home, 'reveal-me.txt') })
    await waitFor(() => host.openedUrls().length === before + 3, 'the folder to be shown')
    const shownFolder = host.openedUrls()[before + 2].replace(/^file:\/\//, '')
    expect(shownFolder).toBe(host.home)
    await expect(invoke('opener.revealItemInDir', { path: '/etc/hostname' })).rejects.toThrow('path not allowed')

    await session.click(await addLink('local', 'file:///etc/hostname'))
    await modifiedClick('\uE00A', await addLink('alt', 'https://example.org/alt')) // Alt
    await session.releaseActions()
    await new Promise((r) => setTimeout(r, 1000))
    expect(host.openedUrls().slice(before)).toEqual(['https://example.org/docs', 'mailto:team@example.org', expect.stringContaining(host.home)])
    expect(await session.url()).toBe('app://localhost/index.html')
    expect(await session.windowHandles()).toHaveLength(1)
  })
})

test('the page’s alert and dialog.message show a native message box', async () => {
  const { session } = host
  const boxes = () => windowsTitled('Project Zarvok').filter((w) => w.width < 800)
  await session.execute(`setTimeout(() => { alert('Saved to disk'); document.title = 'after alert' }, 0)`)
  const [box] = await waitFor(() => boxes().length === 1 && boxes(), 'the message box')
  await screenshotWindow(box.id, 'desktop-alert')
  expect(await session.command('GET', '/alert/text')).toBe('Saved to disk')
  // Under automation the box closes itself, and the page carries on.
  await waitFor(async () => (await session.title()) === 'after alert', 'the page to continue', 15_000)
  expect(boxes()).toEqual([])
  await session.execute(`document.title = 'Project Zarvok'`)

  const shown = invoke('dialog.message', { message: 'Build finished' })
  await waitFor(() => boxes().length === 1, 'the bridge message box')
  await expect(shown).resolves.toBeNull()
})
