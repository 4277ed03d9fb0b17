// Makes the project settings window known to the workspace; its code loads when it first opens.

import { defineAsyncComponent } from 'vue'
import { registerWindowComponent } from '@/kit/windows/editorRegistry'
import { PROJECT_SETTINGS_WINDOW } from './openProjectSettings'

export function registerProjectSettingsWindow(): void {
  registerWindowComponent(PROJECT_SETTINGS_WINDOW, defineAsyncComponent(() => import('./ProjectSettingsWindow.vue')))
}
