// The scene editor window, the script and graph panels of its middle area and the animation window's panel, made known to the workspace. It is loaded the first time one opens.

import { defineAsyncComponent } from 'vue'
import { registerWindowComponent } from '@/kit/windows/editorRegistry'

export function registerSceneWindows(): void {
  registerWindowComponent('scene', defineAsyncComponent(() => import('./editor/SceneEditor.vue')))
  registerWindowComponent('scene3d', defineAsyncComponent(() => import('./scene3d/Scene3DEditor.vue')))
  registerWindowComponent('sceneScriptEditor', defineAsyncComponent(() => import('./script/SceneScriptEditor.vue')))
  registerWindowComponent('sceneScriptGraph', defineAsyncComponent(() => import('./visualScript/VisualScriptGraph.vue')))
  registerWindowComponent('animationWindow', defineAsyncComponent(() => import('./animation/window/AnimationWindow.vue')))
}
