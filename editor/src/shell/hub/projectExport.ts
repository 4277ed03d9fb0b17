import type { ProjectBackend, ProjectPath } from '@/project/backends/projectBackend'
import { hostBridge } from '@/platform/hostBridge'
import { t } from '@/kit/catalogue'

export const PROJECT_ARCHIVE_EXTENSION = 'zarvok'

/** Every file of the open project, zipped under its project-relative path. */
export async function projectArchiveBytes(backend: ProjectBackend): Promise<Uint8Array> {
  const { default: JSZip } = await import('jszip')
  const zip = new JSZip()
  const walk = async (folder: ProjectPath): Promise<void> => {
    for (const entry of await backend.readDir(folder)) {
      if (entry.kind === 'directory') {
        zip.folder(entry.fullPath.join('/'))
        await walk(entry.fullPath)
      } else {
        const bytes = await backend.readFileBlob(entry.fullPath)
        if (bytes) zip.file(entry.fullPath.join('/'), bytes)
      }
    }
  }
  await walk([])
  return zip.generateAsync({ type: 'uint8array', compression: 'DEFLATE', compressionOptions: { level: 6 } })
}

/**
 * Offers the open project as "<name>.zarvok". In a browser it is downloaded; in the desktop window,
 * where there are no downloads, the author picks the folder it is written to. False when nothing was
 * written (including a cancelled folder choice).
 */
export async function exportOpenProject(backend: ProjectBackend, projectName: string): Promise<boolean> {
  const bridge = hostBridge()
  if (!bridge) {
    await backend.downloadFiles([[]], projectName, PROJECT_ARCHIVE_EXTENSION)
    return true
  }
  const bytes = await projectArchiveBytes(backend)
  const folder = await bridge.invoke<string | null>('dialog.open', { directory: true, multiple: false, title: t('menu.exportProject') })
  if (!folder) return false
  const separator = folder.includes('\\') && !folder.includes('/') ? '\\' : '/'
  const target = folder.replace(/[\\/]+$/, '') + separator + `${projectName}.${PROJECT_ARCHIVE_EXTENSION}`
  await bridge.writeBytes(target, bytes)
  return true
}
