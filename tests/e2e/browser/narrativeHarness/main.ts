// Mounts the windows of characters, styles, fonts and variables on their own, against a project in the
// browser's real private storage, so that tests can drive them as an author would.

import { createApp, markRaw, type Component } from 'vue'
import { createPinia } from 'pinia'
import '@/kit/theme/palette.css'
import '@/kit/theme/base.css'
import { i18n } from '@/kit/catalogue'
import { installTooltips } from '@/kit/widgets/tooltip/tooltip'
import { persistProjectStore, useProjectStore } from '@/project/projectStore'
import { PrivateStorageBackend } from '@/project/backends/privateStorageBackend'
import CharacterEditor from '@/narrative/characters/CharacterEditor.vue'
import StyleManager from '@/narrative/styles/StyleManager.vue'
import FontManager from '@/narrative/fonts/FontManager.vue'
import VariablesManager from '@/narrative/variables/VariablesManager.vue'
import { mayCloseWindow, saveAllEditors } from '@/kit/windows/editorRegistry'
import HarnessApp from './HarnessApp.vue'
import { view } from './view'

const WINDOWS: Record<string, { component: Component; width: number; height: number }> = {
  character: { component: CharacterEditor, width: 500, height: 400 },
  styleEditor: { component: StyleManager, width: 500, height: 400 },
  fontManager: { component: FontManager, width: 520, height: 400 },
  variablesManager: { component: VariablesManager, width: 600, height: 400 },
}

const pinia = createPinia()
const app = createApp(HarnessApp)
app.use(pinia)
app.use(i18n)
const store = useProjectStore(pinia)
persistProjectStore(store)
installTooltips()
app.mount('#app')

const harness = {
  store,
  async createProject(name: string): Promise<boolean> {
    return store.createProject(name, new PrivateStorageBackend())
  },
  /** What the editor does at start: reconnect to the last project; styles and variables come from local storage. */
  async restore(): Promise<boolean> {
    return store.restoreSession()
  },
  show(kind: string, props: Record<string, unknown> = {}, size?: { width: number; height: number }): void {
    const w = WINDOWS[kind]
    view.component = markRaw(w.component)
    view.props = { windowId: kind, ...props }
    view.width = size?.width ?? w.width
    view.height = size?.height ?? w.height
    view.key++
  },
  close(): void {
    view.component = null
  },
  /** What the workspace asks before closing a window, and what it does before a game preview. */
  mayClose: (windowId: string) => mayCloseWindow(windowId),
  saveAll: () => saveAllEditors(),
  readText(path: string): Promise<string | null> {
    return store.activeBackend!.readFileRaw(path.split('/'))
  },
  async writeBytes(folder: string, name: string, base64: string): Promise<boolean> {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))
    await store.createFolder(folder.split('/'))
    return store.uploadFile(folder.split('/'), { name, arrayBuffer: async () => bytes.buffer })
  },
  async writeText(path: string, text: string): Promise<void> {
    const parts = path.split('/')
    await store.createFile(parts.slice(0, -1), parts[parts.length - 1], text)
  },
}

;(window as unknown as { harness: typeof harness }).harness = harness
;(window as unknown as { harnessReady: boolean }).harnessReady = true
