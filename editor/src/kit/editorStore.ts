import { defineStore } from 'pinia'
import { ref } from 'vue'
import { persistStore } from './persistence/persistedStore'

/** Editor-wide view state that outlives a reload (local-storage key "editor"). */
export const useEditorStore = defineStore('editor', () => {
  const showBuildPanel = ref(false)
  const showGitWindow = ref(false)
  /** The tab the project settings window opens on. */
  const projectSettingsTab = ref('project')
  return { showBuildPanel, showGitWindow, projectSettingsTab }
})

export function persistEditorStore(store: ReturnType<typeof useEditorStore> = useEditorStore()): void {
  persistStore(store, 'editor', ['showBuildPanel', 'showGitWindow', 'projectSettingsTab'])
}
