import { defineStore } from 'pinia'
import { ref } from 'vue'
import type { DirEntry, PickedFile, ProjectBackend, ProjectPath } from './backends/projectBackend'
import { isBackendError, NO_PROJECT_OPEN } from './backends/projectBackend'
import { isPathWithin, joinPath, samePath, splitExtension } from './backends/projectPaths'
import { isIndexablePath, metasMoved, metasWithout, newFileMeta, type FileMeta } from './fileMetas'
import { useFileIndexStore } from './fileIndexStore'
import { fileWindowRequest } from './fileWindows'
import { addedChapterText, newChapterText, newCharacterText, newScene3DText, newSceneScriptText, newSceneText } from './newFiles'
import { useProjectStore } from './projectStore'
import { useEditorStore } from '@/kit/editorStore'
import { t } from '@/kit/catalogue'

export interface ListedEntry extends DirEntry {
  meta?: FileMeta
}

function pathOf(entry: DirEntry | ProjectPath): ProjectPath {
  return Array.isArray(entry) ? [...entry] : [...entry.fullPath]
}

/**
 * Operations on the open project's files as the author asks for them (create, upload, rename, move,
 * duplicate, delete, open in a window), each keeping the asset index and the shown folder listing
 * in step with the folder.
 */
export const useProjectFilesStore = defineStore('projectFiles', () => {
  /** The listing of the file manager's folder, each file with its index entry. */
  const directoryEntries = ref<ListedEntry[]>([])
  const project = useProjectStore()
  const index = useFileIndexStore()
  const workspace = useEditorStore()

  function requireBackend(): ProjectBackend {
    if (!project.activeBackend) throw new Error(NO_PROJECT_OPEN)
    return project.activeBackend
  }

  /** Opens the window for a file; false when the file does not open (see `fileWindowRequest`). */
  function openFile(path: string[], asText = false): boolean {
    const request = fileWindowRequest(path, asText, project.modules)
    if (!request) return false
    workspace.openFileWindow(request)
    return true
  }

  let listingRequest = 0

  async function readDir(path: ProjectPath): Promise<ListedEntry[]> {
    const backend = requireBackend()
    const request = ++listingRequest
    workspace.currentPath = [...path]
    const entries = await backend.readDir(path)
    await index.indexFiles(entries.filter((e) => e.kind === 'file').map((e) => e.fullPath))
    const listed = entries.map((e) => ({ ...e, meta: index.getFileMeta(e.id) }))
    if (request === listingRequest) directoryEntries.value = listed
    return listed
  }

  /**
   * Counts the moments the project's files may have changed: every operation here, and every import
   * elsewhere, ends by re-listing the folder. Stores that judge the files (the problems list) follow it.
   */
  const changes = ref(0)

  async function refreshFileListing(): Promise<void> {
    changes.value++
    if (project.activeBackend) await readDir(workspace.currentPath)
  }

  function clearListing(): void {
    listingRequest++
    directoryEntries.value = []
  }

  async function createFile(folder: ProjectPath, name: string, text = ''): Promise<void> {
    await requireBackend().createFile(folder, name, text)
    await index.addFileMeta([...folder, name])
    await refreshFileListing()
  }

  /**
   * Replaces a file's content with `text` (the text viewer's save). The listing of its folder is
   * refreshed when that folder is shown, so sizes and times there follow the save.
   */
  async function writeTextFile(path: ProjectPath, text: string): Promise<void> {
    // A window left open on a deleted file keeps its text for copying; writing would bring the
    // deleted file back behind the author's back.
    if (workspace.isOrphanedPath(path)) throw new Error(t('fileManager.deletedWhileOpen.refused', { path: joinPath(path) }))
    await requireBackend().writeFile(path, text)
    if (samePath(path.slice(0, -1), workspace.currentPath)) await refreshFileListing()
  }

  async function createFolder(path: ProjectPath): Promise<boolean> {
    let ok = true
    try {
      await requireBackend().createFolder(path)
    } catch (err) {
      if (!isBackendError(err)) throw err
      console.error('createFolder failed:', err)
      ok = false
    }
    await refreshFileListing()
    return ok
  }

  async function uploadFile(folder: ProjectPath, file: PickedFile): Promise<boolean> {
    let ok = true
    try {
      await requireBackend().uploadFile(folder, file)
    } catch (err) {
      if (!isBackendError(err)) throw err
      console.error('uploadFile: could not write ' + joinPath([...folder, file.name]) + ' -', err.message)
      ok = false
    }
    if (ok) await index.addFileMeta([...folder, file.name])
    await refreshFileListing()
    return ok
  }

  /** Deletes each entry (folders with their content); stops at the first failure. */
  async function deleteEntries(entries: (DirEntry | ProjectPath)[]): Promise<boolean> {
    const backend = requireBackend()
    const before = index.fileMetas
    let metas = before
    let ok = true
    for (const entry of entries) {
      const path = pathOf(entry)
      let deleted = false
      try {
        if (path.length > 0) {
          await backend.deleteEntry(path, true)
          deleted = true
        }
      } catch (err) {
        console.error('deleteEntry failed:', err)
      }
      if (!deleted) {
        ok = false
        break
      }
      workspace.entryDeleted(path)
      metas = metasWithout(metas, path)
    }
    if (metas.length !== before.length) await index.replaceFileMetas(metas)
    await refreshFileListing()
    return ok
  }

  /** What a move does with a file whose name is already taken in the target folder. */
  type MoveClash = 'refuse' | 'replace' | 'keepBoth'

  /** The files of `entries` that a move into `folder` would land on a taken name. */
  async function moveClashes(entries: DirEntry[], folder: ProjectPath): Promise<DirEntry[]> {
    const backend = requireBackend()
    const clashing: DirEntry[] = []
    for (const entry of entries) {
      if (entry.kind !== 'file' || samePath(entry.containingPath, folder)) continue
      if (await backend.fileExists([...folder, entry.name])) clashing.push(entry)
    }
    return clashing
  }

  /** "<base> (2)<ext>", "(3)", … : the first name not taken in `folder`. */
  async function freeName(folder: ProjectPath, name: string): Promise<string> {
    const backend = requireBackend()
    const { base, ext } = splitExtension(name)
    let n = 2
    while (await backend.fileExists([...folder, `${base} (${n})${ext}`])) n++
    return `${base} (${n})${ext}`
  }

  /**
   * Moves files into `folder` by copying their bytes and deleting the originals; folders and files
   * already there are left where they are. A file whose name is taken in the target is, as `clash`
   * says, refused (the move reports false), put over the existing file, or moved under a free name.
   */
  async function moveEntries(entries: DirEntry[], folder: ProjectPath, clash: MoveClash = 'refuse'): Promise<boolean> {
    const backend = requireBackend()
    const before = index.fileMetas
    let metas = before
    let ok = true
    for (const entry of entries) {
      if (entry.kind !== 'file' || samePath(entry.containingPath, folder)) continue
      let target = [...folder, entry.name]
      if (await backend.fileExists(target)) {
        if (clash === 'refuse') {
          console.warn(`moveEntries: "${joinPath(target)}" already exists, "${entry.id}" stays`)
          ok = false
          continue
        }
        // A folder of that name is never replaced by a file.
        const folderThere = (await backend.stat(target))?.kind === 'directory'
        if (clash === 'keepBoth' || folderThere) target = [...folder, await freeName(folder, entry.name)]
      }
      try {
        const replacing = await backend.fileExists(target)
        await backend.copyFile(entry.fullPath, target)
        if (replacing) {
          // The file moved over is gone: its windows go as on a delete, and its index entry too.
          workspace.entryDeleted(target)
          metas = metasWithout(metas, target)
        }
        await backend.deleteEntry(entry.fullPath, false)
      } catch (err) {
        console.error('moveFile failed:', err)
        ok = false
        break
      }
      workspace.entryMoved(entry.fullPath, target)
      const known = metas.some((m) => m.path === entry.id)
      if (!isIndexablePath(target)) metas = metasWithout(metas, entry.fullPath)
      else if (known) metas = metasMoved(metas, entry.fullPath, target)
      else metas = [...metas, newFileMeta(target)]
    }
    if (metas !== before) await index.replaceFileMetas(metas)
    await refreshFileListing()
    return ok
  }

  /** Copies a file next to itself as "<base> copy<ext>" (then " copy 2", " copy 3", …); returns the new name. */
  async function duplicateFile(entry: DirEntry | ProjectPath): Promise<string | null> {
    const backend = requireBackend()
    const path = pathOf(entry)
    const folder = path.slice(0, -1)
    const { base, ext } = splitExtension(path[path.length - 1] ?? '')
    let name = `${base} copy${ext}`
    for (let n = 2; await backend.fileExists([...folder, name]); n++) name = `${base} copy ${n}${ext}`
    const bytes = await backend.readFileBlob(path)
    if (!bytes) return null
    await backend.writeFile([...folder, name], bytes)
    await index.addFileMeta([...folder, name])
    await refreshFileListing()
    return name
  }

  async function renameEntry(entry: DirEntry | ProjectPath, newName: string): Promise<boolean> {
    const path = pathOf(entry)
    if (path.length === 0) return false
    let ok = true
    try {
      await requireBackend().renameEntry(path, newName)
    } catch (err) {
      if (!isBackendError(err)) throw err
      console.error('renameEntry failed:', err)
      ok = false
    }
    if (ok) {
      const target = [...path.slice(0, -1), newName]
      const moved = metasMoved(index.fileMetas, path, target)
      if (moved.some((m, i) => m !== index.fileMetas[i])) await index.replaceFileMetas(moved)
      workspace.entryMoved(path, target)
      const shown = workspace.currentPath
      if (isPathWithin(shown, path)) workspace.currentPath = [...target, ...shown.slice(path.length)]
    }
    await refreshFileListing()
    return ok
  }

  /** Writes a new typed file unless one exists at that path; adds its index entry. */
  async function createTypedFile(path: ProjectPath, text: string): Promise<boolean> {
    const backend = requireBackend()
    if (await backend.fileExists(path)) {
      console.warn(`"${joinPath(path)}" already exists; not replaced`)
      return false
    }
    await backend.writeFile(path, text)
    await index.addFileMeta(path)
    await refreshFileListing()
    return true
  }

  async function createSceneFile(path: ProjectPath): Promise<boolean> {
    const width = Number(await project.readProjectSettings('display.width', 1280)) || 1280
    const height = Number(await project.readProjectSettings('display.height', 720)) || 720
    return createTypedFile(path, newSceneText(path[path.length - 1] ?? '', width, height))
  }

  function createScene3DFile(path: ProjectPath): Promise<boolean> {
    return createTypedFile(path, newScene3DText(path[path.length - 1] ?? ''))
  }

  function createChapterFile(path: ProjectPath): Promise<boolean> {
    return createTypedFile(path, newChapterText(path[path.length - 1] ?? ''))
  }

  function createCharacterFile(path: ProjectPath): Promise<boolean> {
    return createTypedFile(path, newCharacterText(path[path.length - 1] ?? ''))
  }

  function createSceneScriptFile(path: ProjectPath): Promise<boolean> {
    return createTypedFile(path, newSceneScriptText())
  }

  /** Writes a chapter with one empty start node; an existing file is not replaced. No index entry. */
  async function addChapter(name: string, folder: ProjectPath = ['assets', 'chapters']): Promise<boolean> {
    const backend = requireBackend()
    const path = [...folder, `${name}.zvcp`]
    if (await backend.fileExists(path)) {
      console.warn(`"${joinPath(path)}" already exists; not replaced`)
      return false
    }
    await backend.writeFile(path, addedChapterText(name))
    return true
  }

  return {
    directoryEntries,
    changes,
    openFile,
    readDir,
    refreshFileListing,
    clearListing,
    createFile,
    writeTextFile,
    createFolder,
    uploadFile,
    deleteEntries,
    moveEntries,
    moveClashes,
    duplicateFile,
    renameEntry,
    createSceneFile,
    createScene3DFile,
    createChapterFile,
    createCharacterFile,
    createSceneScriptFile,
    addChapter,
  }
})

export type ProjectFilesStore = ReturnType<typeof useProjectFilesStore>
