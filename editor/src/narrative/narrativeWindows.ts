// The windows of chapters, characters (each file, and the list of them), styles, fonts and variables, and the floating windows of the
// node editor and the story preview, made known to the workspace. Each is loaded the first time one of its windows opens.

import { defineAsyncComponent } from 'vue'
import { registerWindowComponent, registerWorkspaceLayer } from '@/kit/windows/editorRegistry'

export function registerNarrativeWindows(): void {
  registerWindowComponent('chapter', defineAsyncComponent(() => import('./chapterEditor/ChapterEditor.vue')))
  registerWindowComponent('character', defineAsyncComponent(() => import('./characters/CharacterEditor.vue')))
  registerWindowComponent('styleEditor', defineAsyncComponent(() => import('./styles/StyleManager.vue')))
  registerWindowComponent('fontManager', defineAsyncComponent(() => import('./fonts/FontManager.vue')))
  registerWindowComponent('variablesManager', defineAsyncComponent(() => import('./variables/VariablesManager.vue')))
  registerWindowComponent('characterList', defineAsyncComponent(() => import('./characters/CharacterList.vue')))
  registerWorkspaceLayer('nodeEditor', defineAsyncComponent(() => import('./nodeEditor/NodeEditorWindow.vue')))
  registerWorkspaceLayer('storyPreview', defineAsyncComponent(() => import('./storyPreview/PreviewWindow.vue')))
}
