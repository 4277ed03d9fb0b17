import { describe, expect, test } from 'vitest'
import type { HostCommand } from '@/platform/hostBridge'
import { FakeHostBridge } from '@/project/backends/testing/fakeHostBridge'
import { desktopPreviewFolder, playOnDesktop } from './desktopPlayer'
import type { PreviewFile } from './previewArchive'

/** The file bridge plus the preview server and the window commands, as the host answers them. */
class PreviewHost extends FakeHostBridge {
  nextPort = 41000
  windows = new Map<string, Record<string, unknown>>()

  async invoke<T = unknown>(command: HostCommand, args: Record<string, unknown> = {}): Promise<T> {
    switch (command) {
      case 'path.tempDir':
        this.calls.push({ command, args })
        return '/tmp/' as T
      case 'start_game_preview':
        this.calls.push({ command, args })
        return this.nextPort++ as T
      case 'window.getByLabel':
        this.calls.push({ command, args })
        return (this.windows.has(String(args.label)) ? { label: args.label, title: '' } : null) as T
      case 'window.close':
        this.calls.push({ command, args })
        this.windows.delete(String(args.label))
        return null as T
      case 'window.create':
        this.calls.push({ command, args })
        this.windows.set(String(args.label), args)
        return null as T
      default:
        return super.invoke<T>(command, args)
    }
  }
}

const file = (path: string, text: string): PreviewFile => ({ path, bytes: new TextEncoder().encode(text) })
const options = { title: 'My Game', width: 1280, height: 720 }

describe('desktop player', () => {
  test('writes the game into a fresh preview folder, serves it and shows it in the preview window', async () => {
    const host = new PreviewHost()
    host.putFile('/tmp/zarvok-preview/assets/old.png', 'stale')
    const port = await playOnDesktop(host, [file('index.html', '<p>game</p>'), file('assets/scenes/intro.js', 'scene()')], options)

    expect(port).toBe(41000)
    expect(host.pathsBelow('/tmp/zarvok-preview')).toEqual([
      '/tmp/zarvok-preview',
      '/tmp/zarvok-preview/assets',
      '/tmp/zarvok-preview/assets/scenes',
      '/tmp/zarvok-preview/assets/scenes/intro.js',
      '/tmp/zarvok-preview/index.html',
    ])
    expect(host.text('/tmp/zarvok-preview/assets/scenes/intro.js')).toBe('scene()')
    const served = host.calls.findIndex((c) => c.command === 'start_game_preview')
    expect(host.calls[served].args).toEqual({ gameDir: '/tmp/zarvok-preview' })
    // every file is on disk before the server starts
    expect(host.calls.slice(served).map((c) => c.command)).toEqual(['start_game_preview', 'window.getByLabel', 'window.create'])
    expect(host.windows.get('game-preview')).toEqual({
      label: 'game-preview',
      url: 'http://127.0.0.1:41000',
      title: 'My Game',
      width: 1280,
      height: 720,
    })
  })

  test('a second preview closes the first window and opens a new one on the new port', async () => {
    const host = new PreviewHost()
    await playOnDesktop(host, [file('index.html', 'one')], options)
    host.calls.length = 0
    await playOnDesktop(host, [file('index.html', 'two')], { ...options, title: 'Again' })
    expect(host.calls.map((c) => c.command).slice(-4)).toEqual(['start_game_preview', 'window.getByLabel', 'window.close', 'window.create'])
    expect(host.windows.get('game-preview')).toMatchObject({ url: 'http://127.0.0.1:41001', title: 'Again' })
    expect(host.text('/tmp/zarvok-preview/index.html')).toBe('two')
  })

  test('host errors reach the caller as they are', async () => {
    const host = new PreviewHost()
    host.invoke = async <T,>(command: HostCommand, args: Record<string, unknown> = {}): Promise<T> => {
      if (command === 'start_game_preview') throw new Error('bind failed: Address already in use')
      return PreviewHost.prototype.invoke.call(host, command, args) as Promise<T>
    }
    await expect(playOnDesktop(host, [file('index.html', 'x')], options)).rejects.toThrow('bind failed: Address already in use')
    expect(host.windows.size).toBe(0)
  })

  test('an unpack that fails part way leaves no half game in the preview folder and serves nothing', async () => {
    const host = new PreviewHost()
    async function* failing() {
      yield file('index.html', '<p>game</p>')
      yield file('assets/scenes/intro.js', 'scene()')
      throw new Error('The built game unpacks to more than 1 MiB, the most a preview may hold.')
    }
    await expect(playOnDesktop(host, failing(), options)).rejects.toThrow('more than 1 MiB')
    expect(host.pathsBelow('/tmp/zarvok-preview')).toEqual([])
    expect(host.calls.some((c) => c.command === 'start_game_preview')).toBe(false)
  })

  test.each([
    ['/tmp', '/tmp/zarvok-preview'],
    ['/tmp/', '/tmp/zarvok-preview'],
    ['C:\\Users\\a\\Temp\\', 'C:\\Users\\a\\Temp/zarvok-preview'],
  ])('temporary folder %j gives %j', (temp, folder) => {
    expect(desktopPreviewFolder(temp)).toBe(folder)
  })
})
