// Puts the file manager into the workspace's "File Browser" bottom panel.
import { defineAsyncComponent } from 'vue'
import { registerWindowComponent } from '@/kit/windows/editorRegistry'

export function registerFileManager(): void {
  registerWindowComponent('fileBrowser', defineAsyncComponent(() => import('./FileManager.vue')))
}
