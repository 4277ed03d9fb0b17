import { defineStore } from 'pinia'
import { hostBridge } from '@/platform/hostBridge'
import type { PickedFile, ProjectPath } from '../backends/projectBackend'
import { joinPath } from '../backends/projectPaths'
import { useProjectStore } from '../projectStore'
import { useFileIndexStore } from '../fileIndexStore'
import { useProjectFilesStore } from '../projectFilesStore'
import { CREDITS_FILE, PACK_EXTENSION, creditsForDialog, importPackArchive, packArchiveBytes, type PackCredits, type PackImportResult } from './packArchive'

export type PackExportOutcome = { ok: true; savedTo: string | null } | { ok: false; cancelled: true } | { ok: false; cancelled: false; error: string }

/** Packs: a folder's credits file, exporting a folder as a pack and importing one below assets. */
export const usePackStore = defineStore('packs', () => {
  const project = useProjectStore()

  function requireBackend() {
    const backend = project.activeBackend
    if (!backend) throw new Error('No project open')
    return backend
  }

  /** The folder's credits file, or null when it has none or it is not a JSON object. */
  async function readPackCredits(folder: ProjectPath): Promise<Record<string, unknown> | null> {
    try {
      const value = await requireBackend().readFile<unknown>([...folder, CREDITS_FILE])
      return value && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : null
    } catch {
      return null
    }
  }

  async function writePackCredits(folder: ProjectPath, record: PackCredits): Promise<void> {
    const path = [...folder, CREDITS_FILE]
    await requireBackend().writeFile(path, JSON.stringify(record, null, 2))
    await useFileIndexStore().addFileMeta(path)
  }

  /** What the export dialog opens with for the folder. */
  async function creditsForExport(folder: ProjectPath, now = Date.now()): Promise<PackCredits> {
    const stored = await readPackCredits(folder)
    const author = stored ? undefined : await project.readProjectSettings<unknown>('project.author', '')
    const generativeAIUsed = stored ? undefined : await project.readProjectSettings<unknown>('project.generativeAIUsed', false)
    return creditsForDialog(folder[folder.length - 1] ?? 'pack', stored, { author, generativeAIUsed }, now)
  }

  /**
   * Writes the credits into the folder, then offers the folder as "<name>.zv-pack": a download in a
   * browser; on the desktop, which has no downloads, a file where the author chooses in the save dialog.
   */
  async function exportPack(folder: ProjectPath, record: PackCredits, labels: { title?: string; fileType?: string } = {}): Promise<PackExportOutcome> {
    const backend = requireBackend()
    const name = folder[folder.length - 1] ?? 'pack'
    try {
      await writePackCredits(folder, record)
      const files = useProjectFilesStore()
      await files.refreshFileListing()
      const bridge = hostBridge()
      if (!bridge) {
        await backend.downloadFiles([folder], name, PACK_EXTENSION)
        return { ok: true, savedTo: null }
      }
      const bytes = await packArchiveBytes(backend, folder)
      const target = await bridge.invoke<string | null>('dialog.save', {
        title: labels.title ?? '',
        defaultName: `${name}.${PACK_EXTENSION}`,
        filters: [{ name: labels.fileType || PACK_EXTENSION, extensions: [PACK_EXTENSION] }],
      })
      if (!target) return { ok: false, cancelled: true }
      await bridge.writeBytes(target, bytes)
      return { ok: true, savedTo: target }
    } catch (err) {
      console.error('exportPack failed:', joinPath(folder), err)
      return { ok: false, cancelled: false, error: err instanceof Error ? err.message : String(err) }
    }
  }

  async function importPack(file: PickedFile): Promise<PackImportResult> {
    const backend = project.activeBackend
    if (!backend) return { ok: false, error: { reason: 'noProject' } }
    const result = await importPackArchive(backend, file.name, new Uint8Array(await file.arrayBuffer()))
    await useProjectFilesStore().refreshFileListing()
    return result
  }

  return { readPackCredits, writePackCredits, creditsForExport, exportPack, importPack }
})
