import JSZip from 'jszip'
import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import type { HostBridge } from '@/platform/hostBridge'
import type { ProjectBackend } from '@/project/backends/projectBackend'
import { createGamePreview, type GamePreviewDeps, type PreviewBuildOptions, type PreviewBuildResult } from './gamePreview'
import { useGamePreviewStore } from './gamePreviewStore'
import type { SceneValidationFailure } from './sceneValidation'
import { FakeCacheStorage, FakePopup, fakeServiceWorker } from './testing/fakeCaches'

async function gameZip(): Promise<Blob> {
  const zip = new JSZip()
  zip.file('index.html', '<p>game</p>')
  return zip.generateAsync({ type: 'blob' })
}

function setup(overrides: Partial<GamePreviewDeps> & { settings?: Record<string, unknown>; failures?: SceneValidationFailure[] } = {}) {
  const events: string[] = []
  const dialogs: [string, string, string][] = []
  const builds: PreviewBuildOptions[] = []
  const popup = new FakePopup()
  const storage = new FakeCacheStorage()
  const settings: Record<string, unknown> = { 'build.startScene': 'assets/scenes/Title.zvsc', 'display.width': 800, 'display.height': 450, ...overrides.settings }
  let buildResult: PreviewBuildResult | null = null
  const deps: GamePreviewDeps = {
    backend: () => ({ kind: 'memory' }) as ProjectBackend,
    projectName: () => 'Moon Tale',
    readSetting: async <T,>(key: string, fallback: T) => {
      events.push(`read ${key}`)
      return (key in settings ? settings[key] : fallback) as T
    },
    saveAllEditors: async () => void events.push('save'),
    validateScenes: async () => {
      events.push('validate')
      return overrides.failures ?? []
    },
    build: async (options) => {
      events.push('build')
      builds.push(options)
      return buildResult ?? { ok: true, zipBlob: await gameZip() }
    },
    warningDialog: (title, message) => void dialogs.push(['warning', title, message]),
    errorDialog: (title, message) => void dialogs.push(['error', title, message]),
    openBuildSettings: () => void events.push('open build settings'),
    currentScenePath: () => null,
    host: () => null,
    browser: () => ({
      serviceWorker: fakeServiceWorker(),
      caches: storage.asCacheStorage(),
      baseUrl: 'http://127.0.0.1:4173/',
      embedded: false,
      openWindow: () => {
        events.push('open pop-up')
        return popup.asWindow()
      },
    }),
    ...overrides,
  }
  const store = useGamePreviewStore()
  const preview = createGamePreview(deps, store)
  return { deps, preview, store, events, dialogs, builds, popup, storage, failBuild: (r: PreviewBuildResult) => (buildResult = r) }
}

beforeEach(() => {
  setActivePinia(createPinia())
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => vi.restoreAllMocks())

describe('preview', () => {
  test('Play opens the pop-up inside the click, then saves, validates, builds in preview mode and shows the game', async () => {
    const s = setup()
    const done = s.preview.playFromStart()
    // still inside the click: the window is open before the first await
    expect([...s.events]).toEqual(['open pop-up', 'read build.startScene'])
    expect(s.store.isPlaying).toBe(true)
    await done

    expect(s.events).toEqual(['open pop-up', 'read build.startScene', 'save', 'validate', 'build', 'read display.width', 'read display.height'])
    expect(s.builds).toEqual([
      expect.objectContaining({ targetId: 'html-basic', previewMode: true, includeSplashScreens: false, projectName: 'Moon Tale', startSceneOverride: undefined }),
    ])
    expect(s.builds[0].backend).toBeDefined()
    expect(s.popup.location.href).toBe('http://127.0.0.1:4173/game-preview/index.html')
    expect(s.popup.closed).toBe(false)
    expect(s.dialogs).toEqual([])
    expect(s.store.isPlaying).toBe(false)
  })

  test('Preview from Start asks for splash screens; Preview Current starts from the open scene', async () => {
    const s = setup({ currentScenePath: () => 'assets/scenes/Forest Path.zvsc' })
    await s.preview.previewFromStart()
    await s.preview.previewCurrent()
    expect(s.builds.map((b) => [b.startSceneOverride, b.includeSplashScreens])).toEqual([
      [undefined, true],
      ['Forest Path', false],
    ])
  })

  test('a failing scene script stops before the build with the validation dialog', async () => {
    const s = setup({ failures: [{ path: 'assets/scenes/A.zvsc', name: 'A', message: "Unexpected token '}'" }, { path: 'p', name: 'B', message: 'm' }] })
    await s.preview.playFromStart()
    expect(s.events).not.toContain('build')
    expect(s.dialogs).toEqual([['error', 'Scene Validation Failed', "A: Unexpected token '}'\nB: m"]])
    expect(s.popup.closed).toBe(true)
    expect(s.store.isPlaying).toBe(false)
  })

  test('a failed build shows "Preview Failed" with its error, closes the pop-up and clears the busy flag', async () => {
    const s = setup()
    s.failBuild({ ok: false, error: 'Start scene "title" not found among compiled scenes.' })
    await s.preview.playFromStart()
    expect(s.dialogs).toEqual([['error', 'Preview Failed', 'Start scene "title" not found among compiled scenes.']])
    expect(console.error).toHaveBeenCalledWith('Preview failed:', expect.any(Error))
    expect(s.popup.closed).toBe(true)
    expect(s.store.isPlaying).toBe(false)

    s.failBuild({ ok: false, error: '' })
    await s.preview.preview({})
    expect(s.dialogs[1]).toEqual(['error', 'Preview Failed', 'Build failed'])
  })

  test('a pop-up the browser refused fails with the pop-up message after the build', async () => {
    const s = setup()
    const base = s.deps.browser()
    s.deps.browser = () => ({ ...base, openWindow: () => null })
    await s.preview.playFromStart()
    expect(s.dialogs).toEqual([
      ['error', 'Preview Failed', 'Could not open the preview window - your browser may have blocked the popup. Allow popups for this page and try again.'],
    ])
    expect(s.store.playError).toBe(s.dialogs[0][2])
  })

  test('without a start scene Play warns and opens the Build settings; Preview Current needs an open scene', async () => {
    const s = setup({ settings: { 'build.startScene': '' } })
    await s.preview.playFromStart()
    await s.preview.previewCurrent()
    expect(s.events.filter((e) => e !== 'read build.startScene')).toEqual(['open pop-up', 'open build settings'])
    expect(s.popup.closed).toBe(true)
    expect(s.dialogs).toEqual([
      ['warning', 'No Start Scene Set', 'Set a start scene in Project Settings → Build before you can play your project.'],
      ['warning', 'No Start Scene Set', 'Open a scene to preview it.'],
    ])
  })

  test('nothing happens without an open project, or while a preview is being prepared', async () => {
    const s = setup({ backend: () => null })
    await s.preview.playFromStart()
    await s.preview.preview({})
    expect(s.events).toEqual([])

    const t = setup()
    const first = t.preview.playFromStart()
    await t.preview.playFromStart()
    await t.preview.previewCurrent()
    await first
    expect(t.builds).toHaveLength(1)
  })

  test('embedded previews open the overlay with the display size and no pop-up', async () => {
    const s = setup()
    const base = s.deps.browser()
    s.deps.browser = () => ({ ...base, embedded: true })
    await s.preview.playFromStart()
    expect(s.events).not.toContain('open pop-up')
    expect(s.store.inlinePreview).toEqual({ open: true, url: 'http://127.0.0.1:4173/game-preview/index.html', title: 'Moon Tale', width: 800, height: 450 })
    s.store.closeInlinePreview()
    expect(s.store.inlinePreview).toMatchObject({ open: false, url: '' })
  })

  test('on the desktop the game goes to the host, and host errors end in "Preview Failed"', async () => {
    const calls: string[] = []
    const host = {
      invoke: async (command: string) => {
        calls.push(command)
        if (command === 'path.tempDir') return '/tmp'
        if (command === 'fs.exists') return false
        if (command === 'start_game_preview') throw new Error('bind failed: permission denied')
        return null
      },
      writeBytes: async () => void calls.push('write'),
    } as unknown as HostBridge
    const s = setup({ host: () => host })
    await s.preview.playFromStart()
    expect(s.events).not.toContain('open pop-up')
    expect(calls).toEqual(['path.tempDir', 'fs.exists', 'fs.mkdir', 'write', 'start_game_preview'])
    expect(s.dialogs).toEqual([['error', 'Preview Failed', 'bind failed: permission denied']])
    expect(s.store.playError).toBe('bind failed: permission denied')
  })

  test('on the desktop with a project folder, the host writes the preview folder and no archive is built or unpacked', async () => {
    const calls: [string, unknown][] = []
    const host = {
      invoke: async (command: string, args: unknown) => {
        calls.push([command, args])
        if (command === 'start_game_preview') return 41001
        return null
      },
      writeBytes: async () => void calls.push(['write', null]),
    } as unknown as HostBridge
    const folders: PreviewBuildOptions[] = []
    const s = setup({
      host: () => host,
      buildPreviewFolder: (options) => {
        folders.push(options)
        return Promise.resolve({ ok: true as const, folder: '/tmp/zarvok-preview' })
      },
    })
    await s.preview.playFromStart()
    expect(s.builds).toEqual([])
    expect(folders).toMatchObject([{ targetId: 'html-basic', previewMode: true, includeSplashScreens: false }])
    expect(calls.map(([c]) => c)).toEqual(['start_game_preview', 'window.getByLabel', 'window.create'])
    expect(calls[0][1]).toEqual({ gameDir: '/tmp/zarvok-preview' })
    expect(s.dialogs).toEqual([])
    expect(s.store.isPlaying).toBe(false)

    // a host failure is the preview's failure, shown as any other
    s.deps.buildPreviewFolder = () => Promise.resolve({ ok: false as const, error: 'Could not read /p/a.png while writing the game' })
    await s.preview.playFromStart()
    expect(s.dialogs).toEqual([['error', 'Preview Failed', 'Could not read /p/a.png while writing the game']])
  })
})
