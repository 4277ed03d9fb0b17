// The windows of files without an editor of their own (pictures, videos, fonts, audio, any file as
// text) and the preferences, made known to the workspace. Each is loaded the first time one of its
// windows opens.

import { defineAsyncComponent } from 'vue'
import { registerWindowComponent } from '@/kit/windows/editorRegistry'

export function registerViewerWindows(): void {
  const imageViewer = defineAsyncComponent(() => import('./image/ImageViewer.vue'))
  registerWindowComponent('image', imageViewer)
  registerWindowComponent('video', imageViewer)
  registerWindowComponent('font', defineAsyncComponent(() => import('./font/FontViewer.vue')))
  registerWindowComponent('text', defineAsyncComponent(() => import('./text/TextViewer.vue')))
  registerWindowComponent('audio', defineAsyncComponent(() => import('./audio/AudioEditor.vue')))
  registerWindowComponent('preferences', defineAsyncComponent(() => import('../preferences/PreferencesPanel.vue')))
}
