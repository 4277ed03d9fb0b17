// Ties an editor that writes its document itself to the window it sits in: the workspace knows
// while the document holds unsaved work (so leaving asks), and the window's save and close go
// through the document.
import { onBeforeUnmount, onMounted, watch } from 'vue'
import { useEditorStore } from '@/kit/editorStore'
import { registerEditorHooks, type EditorHooks } from './editorRegistry'

export interface WindowDocument {
  dirty(): boolean
  save(): Promise<unknown>
  /** Asks what to do with unsaved work; false keeps the window open. */
  close(): Promise<boolean> | boolean
}

/** Call from an editor component's setup; `windowId` is absent when it is shown outside a window. */
export function useWindowDocument(windowId: () => string | undefined, document: WindowDocument): void {
  const workspace = useEditorStore()
  watch(
    () => document.dirty(),
    (on) => {
      const id = windowId()
      if (id) workspace.setWindowUnsaved(id, on)
    },
    { immediate: true },
  )
  let unregister: (() => void) | null = null
  onMounted(() => {
    const id = windowId()
    if (!id) return
    const hooks: EditorHooks = {
      save: async () => {
        if (document.dirty()) await document.save()
      },
      beforeClose: () => document.close(),
    }
    unregister = registerEditorHooks(id, hooks)
  })
  onBeforeUnmount(() => unregister?.())
}
