// The in-editor game preview: save, check the scene scripts, build the game in preview mode, and
// hand the archive to the desktop or browser player. Everything it needs from the rest of the
// editor comes in through `GamePreviewDeps`, so the flow is the same in the app and in tests.

import type { HostBridge } from '@/platform/hostBridge'
import type { ProjectBackend } from '@/project/backends/projectBackend'
import type { BuildOptions, BuildResult } from '../buildTypes'
import { t } from '@/kit/catalogue'
import { playInBrowser } from './browserPlayer'
import { playOnDesktop, showOnDesktop } from './desktopPlayer'
import { useGamePreviewStore, type GamePreviewStore } from './gamePreviewStore'
import {
  DEFAULT_DISPLAY_HEIGHT,
  DEFAULT_DISPLAY_WIDTH,
  type PlayerOptions,
  type PreviewRequest,
} from './playerOptions'
import { previewFiles } from './previewArchive'
import { releasePreviewPopup, reservePreviewPopup, type ReservedPopup, type WindowOpener } from './previewPopup'
import { validationReport, type SceneValidationFailure } from './sceneValidation'

/** The build options a preview passes: always the web target in preview mode. */
export type PreviewBuildOptions = BuildOptions & { targetId: 'html-basic'; previewMode: true }
export type PreviewBuildResult = BuildResult
export type PreviewFolderResult = { ok: true; folder: string } | { ok: false; error: string }

/** The browser's side of a preview, read when a preview starts. */
export interface BrowserSetup {
  serviceWorker?: ServiceWorkerContainer
  caches: CacheStorage
  baseUrl: string
  /** The game shows in the editor's overlay frame rather than in a pop-up. */
  embedded: boolean
  openWindow: WindowOpener
  waitMs?: number
}

export interface GamePreviewDeps {
  backend(): ProjectBackend | null
  projectName(): string
  readSetting<T>(key: string, fallback: T): Promise<T>
  /** Saves every open editor window that holds unsaved work. */
  saveAllEditors(): Promise<unknown>
  /** Checks the scripts of all scenes that are not sub-scenes. */
  validateScenes(): Promise<SceneValidationFailure[]>
  build(options: PreviewBuildOptions): Promise<PreviewBuildResult>
  /**
   * On the desktop: the same build, written by the host straight into its preview folder (only what
   * changed since the last Play); absent where the host cannot do it for this project.
   */
  buildPreviewFolder?(options: PreviewBuildOptions): Promise<PreviewFolderResult> | null
  warningDialog(title: string, message: string): unknown
  errorDialog(title: string, message: string): unknown
  /** Opens project settings on its Build tab. */
  openBuildSettings(): unknown
  /** The file path of the first open scene editor window, or null when none is open. */
  currentScenePath(): string | null
  host(): HostBridge | null
  browser(): BrowserSetup
}

export interface GamePreview {
  /** Save, validate, build and play. */
  preview(request: PreviewRequest, reserved?: ReservedPopup): Promise<void>
  /** Hand a built game archive to the player of this platform. */
  play(archive: Blob | ArrayBuffer | Uint8Array, options: PlayerOptions, reserved?: ReservedPopup): Promise<void>
  /** The title bar's play button: from the start scene, without splash screens. */
  playFromStart(): Promise<void>
  /** The scene of the first open scene editor, without splash screens. */
  previewCurrent(): Promise<void>
  /** From the start scene, with splash screens. */
  previewFromStart(): Promise<void>
}

function messageOf(err: unknown): string {
  if (err instanceof Error) return err.message
  return typeof err === 'string' ? err : String(err)
}

function positiveNumber(value: unknown, fallback: number): number {
  const n = typeof value === 'string' && value.trim() !== '' ? Number(value) : value
  return typeof n === 'number' && Number.isFinite(n) && n > 0 ? n : fallback
}

/** The file name of a path without its extension. */
export function sceneBaseName(path: string): string {
  const name = path.slice(path.lastIndexOf('/') + 1)
  const dot = name.lastIndexOf('.')
  return dot > 0 ? name.slice(0, dot) : name
}

export function createGamePreview(deps: GamePreviewDeps, store: GamePreviewStore = useGamePreviewStore()): GamePreview {
  // The pop-up is opened at the click, before the size is known; the last game's size is the best guess.
  let lastSize = { width: DEFAULT_DISPLAY_WIDTH, height: DEFAULT_DISPLAY_HEIGHT }

  function playerTitle(): string {
    return deps.projectName() || t('preview.defaultTitle')
  }

  /** Takes the pop-up while the author's click is still being handled, when this preview will need one. */
  function reservePopup(): ReservedPopup | undefined {
    if (deps.host()) return undefined
    const setup = deps.browser()
    if (!setup.serviceWorker || setup.embedded) return undefined
    return reservePreviewPopup(setup.openWindow, { title: playerTitle(), ...lastSize }, t('preview.popupWaiting'))
  }

  async function play(archive: Blob | ArrayBuffer | Uint8Array, options: PlayerOptions, reserved?: ReservedPopup): Promise<void> {
    store.isPlaying = true
    store.playError = null
    try {
      const files = previewFiles(archive)
      const host = deps.host()
      if (host) {
        await playOnDesktop(host, files, options)
      } else {
        const setup = deps.browser()
        await playInBrowser(
          files,
          options,
          { ...setup, showInline: (url, o) => store.openInlinePreview(url, o.title, o.width, o.height) },
          reserved,
        )
      }
    } catch (err) {
      store.playError = messageOf(err)
      throw err
    } finally {
      store.isPlaying = false
    }
  }

  async function showFolder(host: HostBridge, folder: string, options: PlayerOptions): Promise<void> {
    store.isPlaying = true
    store.playError = null
    try {
      await showOnDesktop(host, folder, options)
    } catch (err) {
      store.playError = messageOf(err)
      throw err
    }
  }

  async function runPreview(request: PreviewRequest, reserved: ReservedPopup | undefined): Promise<void> {
    const backend = deps.backend()
    if (!backend) {
      releasePreviewPopup(reserved)
      return
    }
    store.isPlaying = true
    try {
      await deps.saveAllEditors()

      const failures = await deps.validateScenes()
      if (failures.length > 0) {
        releasePreviewPopup(reserved)
        void deps.errorDialog(t('preview.validationFailed'), validationReport(failures))
        return
      }

      const options: PreviewBuildOptions = {
        targetId: 'html-basic',
        backend,
        projectName: playerTitle(),
        onLog: () => {},
        onProgress: () => {},
        previewMode: true,
        startSceneOverride: request.startSceneOverride,
        includeSplashScreens: request.includeSplashScreens,
      }
      const host = deps.host()
      const inFolder = host ? deps.buildPreviewFolder?.(options) : null
      const result = inFolder ? await inFolder : await deps.build(options)
      if (!result.ok) throw new Error(result.error || t('preview.error.buildFailed'))

      const width = positiveNumber(await deps.readSetting<unknown>('display.width', DEFAULT_DISPLAY_WIDTH), DEFAULT_DISPLAY_WIDTH)
      const height = positiveNumber(await deps.readSetting<unknown>('display.height', DEFAULT_DISPLAY_HEIGHT), DEFAULT_DISPLAY_HEIGHT)
      lastSize = { width, height }
      const player = { title: playerTitle(), width, height }
      if ('folder' in result) await showFolder(host!, result.folder, player)
      else await play(result.zipBlob, player, reserved)
    } catch (err) {
      releasePreviewPopup(reserved)
      console.error('Preview failed:', err)
      void deps.errorDialog(t('preview.failed'), messageOf(err))
    } finally {
      store.isPlaying = false
    }
  }

  function preview(request: PreviewRequest, reserved?: ReservedPopup): Promise<void> {
    if (store.isPlaying || !deps.backend()) return Promise.resolve()
    // Synchronous up to here: the pop-up must be opened inside the click that asked for it.
    return runPreview(request, reserved ?? reservePopup())
  }

  async function startSceneIsSet(): Promise<boolean> {
    try {
      const start = await deps.readSetting<unknown>('build.startScene', '')
      return typeof start === 'string' && start.trim() !== ''
    } catch (err) {
      console.error('Preview failed:', err)
      return false
    }
  }

  function fromStartScene(request: PreviewRequest): Promise<void> {
    if (store.isPlaying || !deps.backend()) return Promise.resolve()
    const reserved = reservePopup()
    // Nothing else may start while the start scene is looked up.
    store.isPlaying = true
    return (async () => {
      let ready = false
      try {
        ready = await startSceneIsSet()
      } finally {
        store.isPlaying = false
      }
      if (!ready) {
        releasePreviewPopup(reserved)
        void deps.warningDialog(t('preview.noStartScene.title'), t('preview.noStartScene.message'))
        deps.openBuildSettings()
        return
      }
      await runPreview(request, reserved)
    })()
  }

  function previewCurrent(): Promise<void> {
    if (store.isPlaying || !deps.backend()) return Promise.resolve()
    const path = deps.currentScenePath()
    if (!path) {
      void deps.warningDialog(t('preview.noStartScene.title'), t('preview.noStartScene.openScene'))
      return Promise.resolve()
    }
    return preview({ startSceneOverride: sceneBaseName(path), includeSplashScreens: false })
  }

  return {
    preview,
    play,
    playFromStart: () => fromStartScene({ includeSplashScreens: false }),
    previewCurrent,
    previewFromStart: () => fromStartScene({ includeSplashScreens: true }),
  }
}
