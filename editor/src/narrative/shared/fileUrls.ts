// Object URLs for showing project pictures, made on demand through the backend and released when the
// view that asked for them goes away.

import { onBeforeUnmount, reactive } from 'vue'
import type { ProjectBackend } from '@/project/backends/projectBackend'

export function useFileUrls(backend: () => ProjectBackend | null) {
  const urls = reactive(new Map<string, string | null>())

  function urlOf(path: string | undefined): string | null {
    if (!path) return null
    if (urls.has(path)) return urls.get(path) ?? null
    urls.set(path, null)
    const b = backend()
    if (b) {
      b.getFileUrl(path.split('/'))
        .then((url) => {
          if (url) urls.set(path, url)
        })
        .catch(() => undefined)
    }
    return null
  }

  onBeforeUnmount(() => {
    const b = backend()
    for (const url of urls.values()) if (url) b?.revokeFileUrl(url)
    urls.clear()
  })

  return { urlOf }
}
