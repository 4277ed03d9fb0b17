// An object URL of one project file for as long as a viewer shows it. Pointing the viewer at another
// file releases the old URL; so does closing it. A URL that arrives after the viewer moved on (or
// closed) is released at once, so no URL outlives the view that asked for it.

import { onBeforeUnmount, ref, watch, type Ref } from 'vue'
import type { ProjectBackend } from '@/project/backends/projectBackend'

export function useFileObjectUrl(backend: () => ProjectBackend | null, path: () => readonly string[]) {
  const url: Ref<string | null> = ref(null)
  /** False until the first answer; then whether the backend gave a URL. */
  const missing = ref(false)
  let held: { url: string; backend: ProjectBackend } | null = null
  let request = 0
  let disposed = false

  function release(): void {
    if (held) held.backend.revokeFileUrl(held.url)
    held = null
    url.value = null
  }

  async function load(): Promise<void> {
    const mine = ++request
    release()
    missing.value = false
    const b = backend()
    let next: string | null = null
    try {
      next = b ? await b.getFileUrl([...path()]) : null
    } catch (err) {
      console.warn('could not open the file:', err)
    }
    if (mine !== request || disposed) {
      if (next && b) b.revokeFileUrl(next)
      return
    }
    if (!next || !b) {
      missing.value = true
      return
    }
    held = { url: next, backend: b }
    url.value = next
  }

  watch(() => path().join('/'), () => void load(), { immediate: true })
  onBeforeUnmount(() => {
    disposed = true
    request++
    release()
  })

  return { url, missing, reload: load }
}
