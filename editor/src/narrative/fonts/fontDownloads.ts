// Downloads of web-font families into the open project, shared by every fonts manager window so that
// one family is never downloaded twice at the same time.

import { reactive } from 'vue'
import type { ProjectFilesStore } from '@/project/projectFilesStore'
import { downloadWebFontFamily, type WebFontDownloadResult } from './webFontService'
import { webFontServiceUrl } from './webFontConfig'

export const downloadingFamilies = reactive(new Set<string>())

export async function downloadFamilyIntoProject(files: ProjectFilesStore, family: string): Promise<WebFontDownloadResult | null> {
  if (downloadingFamilies.has(family)) return null
  downloadingFamilies.add(family)
  try {
    let folderMade = false
    return await downloadWebFontFamily(family, {
      serviceUrl: webFontServiceUrl(),
      fetch: (input, init) => globalThis.fetch(input, init),
      async saveFile(folder, name, data) {
        try {
          if (!folderMade) {
            await files.createFolder(folder)
            folderMade = true
          }
          if (typeof data === 'string') {
            await files.createFile(folder, name, data)
            return true
          }
          const bytes = data
          return await files.uploadFile(folder, { name, arrayBuffer: async () => bytes.slice().buffer })
        } catch (err) {
          console.warn('font download: could not store', name, err)
          return false
        }
      },
    })
  } finally {
    downloadingFamilies.delete(family)
  }
}
