// A page built from the editor's own preview modules: it registers the preview worker the way the
// editor does, mounts the overlay frame, and runs the real preview flow with the browser player from
// real button clicks. The build itself is replaced by a game archive the test hands in.

import { createApp } from 'vue'
import { createPinia } from 'pinia'
import { i18n } from '@/kit/catalogue'
import GamePreviewFrame from '@/build/preview/GamePreviewFrame.vue'
import { registerGamePreviewWorker } from '@/build/preview/previewWorker'
import { createGamePreview } from '@/build/preview/gamePreview'
import { useGamePreviewStore } from '@/build/preview/gamePreviewStore'
import type { ProjectBackend } from '@/project/backends/projectBackend'

const pinia = createPinia()
const app = createApp(GamePreviewFrame)
app.use(pinia)
app.use(i18n)
app.mount('#app')

const store = useGamePreviewStore(pinia)
let archive: Uint8Array | null = null
let mode: 'popup' | 'embedded' = 'popup'
const dialogs: { kind: string; title: string; message: string }[] = []
const builds: { startSceneOverride?: string; includeSplashScreens?: boolean }[] = []
const settings: Record<string, unknown> = { 'build.startScene': 'assets/scenes/Title.zvsc', 'display.width': 800, 'display.height': 450 }

const preview = createGamePreview(
  {
    backend: () => ({ kind: 'memory' }) as ProjectBackend,
    projectName: () => 'Harness Game',
    readSetting: async <T,>(key: string, fallback: T) => (key in settings ? settings[key] : fallback) as T,
    saveAllEditors: async () => {},
    validateScenes: async () => [],
    build: async (options) => {
      builds.push({ startSceneOverride: options.startSceneOverride, includeSplashScreens: options.includeSplashScreens })
      // a build takes a while; the pop-up must have been taken at the click regardless
      await new Promise((resolve) => setTimeout(resolve, 300))
      return archive ? { ok: true, zipBlob: new Blob([archive as BlobPart]) } : { ok: false, error: 'no game handed in' }
    },
    warningDialog: (title, message) => void dialogs.push({ kind: 'warning', title, message }),
    errorDialog: (title, message) => void dialogs.push({ kind: 'error', title, message }),
    openBuildSettings: () => {},
    currentScenePath: () => 'assets/scenes/Gallery.zvsc',
    host: () => null,
    browser: () => ({
      serviceWorker: 'serviceWorker' in navigator ? navigator.serviceWorker : undefined,
      caches: globalThis.caches,
      baseUrl: document.baseURI,
      embedded: mode === 'embedded',
      openWindow: (url, target, features) => window.open(url, target, features),
    }),
  },
  store,
)

document.getElementById('play')!.addEventListener('click', () => void preview.playFromStart())
document.getElementById('preview-current')!.addEventListener('click', () => void preview.previewCurrent())

const harness = {
  workerRegistered: registerGamePreviewWorker().then((r) => r !== null),
  setGame(base64: string) {
    archive = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))
  },
  setMode(next: 'popup' | 'embedded') {
    mode = next
  },
  status: () => ({ isPlaying: store.isPlaying, playError: store.playError, inline: { ...store.inlinePreview }, dialogs, builds }),
}
Object.assign(window, { harness })
