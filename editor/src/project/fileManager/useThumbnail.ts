// A picture's object URL for its thumbnail, made through the project's backend and released again
// through `revokeFileUrl` when the thumbnail goes away or shows another file.

import { onBeforeUnmount, ref, watch, type Ref } from 'vue'
import type { ProjectBackend } from '../backends/projectBackend'

/** `source` gives the picture's path and a key that changes whenever the picture should be read again. */
export function useThumbnail(backend: () => ProjectBackend | null, source: () => { key: string; path: string[] } | null): Ref<string | null> {
  const url = ref<string | null>(null)
  let owner: ProjectBackend | null = null
  let request = 0

  function release(): void {
    if (url.value && owner) owner.revokeFileUrl(url.value)
    url.value = null
    owner = null
  }

  watch(
    () => source()?.key ?? null,
    async (key) => {
      const mine = ++request
      release()
      const b = backend()
      const path = key === null ? null : (source()?.path ?? null)
      if (!path || !b) return
      const made = await b.getFileUrl(path).catch(() => null)
      if (!made) return
      // A newer request or the end of the thumbnail got here first: this URL is no longer wanted.
      if (mine !== request) {
        b.revokeFileUrl(made)
        return
      }
      url.value = made
      owner = b
    },
    { immediate: true },
  )

  onBeforeUnmount(() => {
    request++
    release()
  })

  return url
}
