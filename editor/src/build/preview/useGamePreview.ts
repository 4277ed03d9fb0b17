// The editor's one game preview, wired to the project store and to what the workspace lends it
// (saving open editors, dialogs, the build, the settings window).

import { shallowRef } from 'vue'
import { hostBridge } from '@/platform/hostBridge'
import { splitPath } from '@/project/backends/projectPaths'
import type { DesktopProjectBackend } from '@/project/backends/desktopBackend'
import { useProjectStore, type ProjectStore } from '@/project/projectStore'
import { useFileIndexStore } from '@/project/fileIndexStore'
import { useEditorStore } from '@/kit/editorStore'
import { createGamePreview, type GamePreview, type GamePreviewDeps, type PreviewBuildOptions, type PreviewBuildResult } from './gamePreview'
import { validateSceneScripts } from './sceneValidation'

export type GamePreviewMode = 'popup' | 'embedded'

/** What the rest of the editor lends the preview. */
export interface PreviewEditorHooks {
  saveAllEditors(): Promise<unknown>
  warningDialog(title: string, message: string): unknown
  errorDialog(title: string, message: string): unknown
  openBuildSettings(): unknown
  build(options: PreviewBuildOptions): Promise<PreviewBuildResult>
  /** The app setting `gamePreview_mode`. */
  previewMode(): GamePreviewMode
  /** True when the editor runs inside the game-hosting site's frame, where pop-ups are not an option. */
  framed(): boolean
}

export function editorPreviewDeps(hooks: PreviewEditorHooks, project: ProjectStore = useProjectStore()): GamePreviewDeps {
  return {
    backend: () => project.activeBackend,
    projectName: () => project.projectName,
    readSetting: (key, fallback) => project.readProjectSettings(key, fallback),
    saveAllEditors: () => hooks.saveAllEditors(),
    validateScenes: async () => {
      const backend = project.activeBackend
      if (!backend) return []
      const scenes = useFileIndexStore().getFilesOfType('scene').map((meta) => ({ path: meta.path, name: meta.name }))
      return validateSceneScripts(scenes, (path) => backend.readFileRaw(splitPath(path)))
    },
    build: (options) => hooks.build(options),
    buildPreviewFolder: (options) => {
      const host = hostBridge()
      const backend = options.backend
      const root = host && backend && 'projectFolder' in backend ? (backend as DesktopProjectBackend).projectFolder() : null
      if (!host || !root) return null
      return (async () => {
        const [{ BuildManager }, { hostPreviewFolderWriter }] = await Promise.all([
          import('../editorBuildManager'),
          import('../archive/hostArchiveWriter'),
        ])
        const result = await BuildManager.buildArchive(options, hostPreviewFolderWriter(host, root))
        return result.ok ? { ok: true as const, folder: result.archive.folder } : result
      })()
    },
    warningDialog: (title, message) => hooks.warningDialog(title, message),
    errorDialog: (title, message) => hooks.errorDialog(title, message),
    openBuildSettings: () => hooks.openBuildSettings(),
    currentScenePath: () => {
      const window = useEditorStore().openFilesAndWindows.find((w) => w.editorType === 'scene' && w.path.length > 0)
      return window ? window.path.join('/') : null
    },
    host: hostBridge,
    browser: () => ({
      serviceWorker: 'serviceWorker' in navigator ? navigator.serviceWorker : undefined,
      caches: globalThis.caches,
      baseUrl: document.baseURI,
      embedded: hooks.framed() || hooks.previewMode() === 'embedded',
      openWindow: (url, target, features) => window.open(url, target, features),
    }),
  }
}

const installed = shallowRef<GamePreview | null>(null)

/** Creates the editor's game preview; called once while the editor starts. */
export function installGamePreview(hooks: PreviewEditorHooks, project?: ProjectStore): GamePreview {
  return provideGamePreview(createGamePreview(editorPreviewDeps(hooks, project)))
}

/** Makes `preview` the one the title bar runs. */
export function provideGamePreview<P extends GamePreview | null>(preview: P): P {
  installed.value = preview
  return preview
}

/** The editor's game preview, or null before it has been installed. */
export function useGamePreview(): GamePreview | null {
  return installed.value
}
