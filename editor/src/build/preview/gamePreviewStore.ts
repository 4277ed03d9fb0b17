import { defineStore } from 'pinia'
import { ref } from 'vue'

export interface InlinePreview {
  open: boolean
  url: string
  title: string
  width: number
  height: number
}

/** What the editor shows about game previews: whether one is being prepared, its last failure, the overlay frame. */
export const useGamePreviewStore = defineStore('gamePreview', () => {
  /** True while a preview is being prepared. */
  const isPlaying = ref(false)
  /** The text of the last failure, or null. */
  const playError = ref<string | null>(null)
  const inlinePreview = ref<InlinePreview>({ open: false, url: '', title: '', width: 960, height: 600 })

  function openInlinePreview(url: string, title: string, width: number, height: number): void {
    inlinePreview.value = { open: true, url, title, width, height }
  }

  function closeInlinePreview(): void {
    inlinePreview.value = { ...inlinePreview.value, open: false, url: '' }
  }

  return { isPlaying, playError, inlinePreview, openInlinePreview, closeInlinePreview }
})

export type GamePreviewStore = ReturnType<typeof useGamePreviewStore>
