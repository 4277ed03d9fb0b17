// The scene editor window, made known to the workspace. It is loaded the first time one opens.

import { defineAsyncComponent } from 'vue'
import { registerWindowComponent } from '@/kit/windows/editorRegistry'

export function registerSceneWindows(): void {
  registerWindowComponent('scene', defineAsyncComponent(() => import('./editor/SceneEditor.vue')))
}
