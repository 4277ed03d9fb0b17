// Puts the Problems panel into the workspace's "problems" window, and starts the problems store so
// that the project is checked when it opens, whether or not the panel is showing.
import { defineAsyncComponent } from 'vue'
import { registerWindowComponent } from '@/kit/windows/editorRegistry'
import { useProblemsStore } from './problemsStore'

export function registerProblemsWindow(): void {
  registerWindowComponent('problems', defineAsyncComponent(() => import('./panel/ProblemsPanel.vue')))
  useProblemsStore()
}
