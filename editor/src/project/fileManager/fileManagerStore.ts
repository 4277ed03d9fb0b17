// The file manager's own state: the navigation history, the selection, the folder tree and the view
// options, and the operations the panel offers. Files are reached through the project store, which
// keeps the asset index in step; the current folder is the project store's persisted `currentPath`.

import { defineStore } from 'pinia'
import { computed, ref, shallowRef, watch } from 'vue'
import type { ListedEntry } from '../projectFilesStore'
import { useProjectStore } from '../projectStore'
import { useProjectFilesStore } from '../projectFilesStore'
import { useEditorStore } from '@/kit/editorStore'
import type { DirEntry, ProjectBackend, ProjectPath } from '../backends/projectBackend'
import { isPathWithin, isSafePath, joinPath, samePath } from '../backends/projectPaths'
import { useAppSettingsStore } from '@/kit/settings/appSettingsStore'
import { t } from '@/kit/catalogue'
import { visibleEntries, type SortKey } from './entryListing'
import { clickSelection, contextSelection, draggedIds, prunedSelection } from './entrySelection'
import { canGoBack, canGoForward, currentOf, goBack, goForward, historyAfterMove, startHistory, visit, type NavigationHistory } from './navigationHistory'
import { closedRows, openPathsWithin, openedRows, patchRow, rootRows, type TreeRow } from './folderTree'
import { CREATABLE_FILES, type CreatableFile } from './entryNames'
import { isAssetsFolder } from './entryMenus'
import { canReveal, revealInFileBrowser } from './revealEntry'
import type { DroppedItems } from './droppedFiles'

export type ViewMode = 'grid' | 'list'

/** An operation's outcome: what went wrong is a message for the author plus the underlying reason. */
export type OperationResult = { ok: true } | { ok: false; message: string; reason?: string }

const OK: OperationResult = { ok: true }
const failed = (message: string, err?: unknown): OperationResult => ({
  ok: false,
  message,
  reason: err === undefined ? undefined : err instanceof Error ? err.message : String(err),
})

function isPath(value: unknown): value is string[] {
  return Array.isArray(value) && value.every((s) => typeof s === 'string') && isSafePath(value)
}

export const useFileManagerStore = defineStore('fileManager', () => {
  const project = useProjectStore()
  const projectFiles = useProjectFilesStore()
  const workspace = useEditorStore()
  const settings = useAppSettingsStore()

  const history = shallowRef<NavigationHistory>(startHistory(['assets']))
  const selection = shallowRef<Set<string>>(new Set())
  const viewMode = ref<ViewMode>('grid')
  const sortKey = ref<SortKey>('name')
  const descending = ref(false)
  const filter = ref('')
  const treeRows = ref<TreeRow[]>(rootRows())
  /** Entries being dragged inside the file manager (null while nothing is). */
  const dragging = shallowRef<ListedEntry[] | null>(null)
  const busy = ref(0)

  let subfolderCache = new Map<string, string[]>()
  let boundTo: { backend: ProjectBackend; project: string } | null = null

  const currentPath = computed<string[]>(() => (isPath(workspace.currentPath) ? workspace.currentPath : ['assets']))
  const entries = computed(() =>
    visibleEntries(projectFiles.directoryEntries, {
      showHidden: settings.fileManagerShowHiddenFiles,
      filter: filter.value,
      sortKey: sortKey.value,
      descending: descending.value,
    }),
  )
  const selectedEntries = computed(() => entries.value.filter((e) => selection.value.has(e.id)))
  const desktop = computed(() => canReveal(project.activeBackend))
  const mayGoBack = computed(() => canGoBack(history.value))
  const mayGoForward = computed(() => canGoForward(history.value))
  const mayGoUp = computed(() => currentPath.value.length > (settings.fileManagerShowRootButton ? 0 : 1))

  // A selected entry that stops being listed (deleted, moved, filtered out) is no longer selected.
  watch(entries, (list) => {
    if (selection.value.size === 0) return
    const next = prunedSelection(selection.value, list.map((e) => e.id))
    if (next.size !== selection.value.size) selection.value = next
  })

  watch(
    () => settings.fileManagerShowHiddenFiles,
    () => void reloadTree(),
  )

  // --- opening the panel and navigating ----------------------------------------------------------

  /** Binds to the open project; a panel reopened on the same project keeps its history and tree. */
  async function init(): Promise<void> {
    const backend = project.activeBackend
    if (!backend) return
    if (boundTo?.backend === backend && boundTo.project === project.projectID) {
      await refresh()
      return
    }
    boundTo = { backend, project: project.projectID }
    const start = currentPath.value
    history.value = startHistory(start)
    selection.value = new Set()
    filter.value = ''
    subfolderCache = new Map()
    treeRows.value = rootRows()
    await Promise.all([projectFiles.readDir(start), loadTree(start)])
  }

  async function show(path: ProjectPath): Promise<void> {
    selection.value = new Set()
    await Promise.all([projectFiles.readDir(path), revealInTree(path)])
  }

  async function openFolder(path: ProjectPath): Promise<void> {
    history.value = visit(history.value, path)
    await show(path)
  }

  async function back(): Promise<void> {
    if (!mayGoBack.value) return
    history.value = goBack(history.value)
    await show(currentOf(history.value))
  }

  async function forward(): Promise<void> {
    if (!mayGoForward.value) return
    history.value = goForward(history.value)
    await show(currentOf(history.value))
  }

  async function up(): Promise<void> {
    if (mayGoUp.value) await openFolder(currentPath.value.slice(0, -1))
  }

  /** Lists the current folder again and rereads every open tree row. */
  async function refresh(): Promise<void> {
    await Promise.all([projectFiles.refreshFileListing(), reloadTree()])
  }

  function openEntry(entry: DirEntry): void {
    if (entry.kind === 'directory') void openFolder(entry.fullPath)
    else projectFiles.openFile(entry.fullPath)
  }

  function editAsText(entry: DirEntry): void {
    if (entry.kind === 'file') projectFiles.openFile(entry.fullPath, true)
  }

  // --- selection ----------------------------------------------------------------------------------

  function select(id: string, toggle = false): void {
    selection.value = clickSelection(selection.value, id, toggle)
  }

  /** The entries a right-click on `id` acts on, after the selection rule for menus. */
  function selectForMenu(id: string): ListedEntry[] {
    selection.value = contextSelection(selection.value, id)
    return selectedEntries.value
  }

  function setSelection(ids: Iterable<string>): void {
    selection.value = new Set(ids)
  }

  function clearSelection(): void {
    if (selection.value.size) selection.value = new Set()
  }

  function selectAll(): void {
    selection.value = new Set(entries.value.map((e) => e.id))
  }

  // --- folder tree ----------------------------------------------------------------------------------

  async function subfoldersOf(path: ProjectPath): Promise<string[]> {
    const key = joinPath(path)
    const cached = subfolderCache.get(key)
    if (cached) return cached
    const backend = project.activeBackend
    if (!backend) return []
    const showHidden = settings.fileManagerShowHiddenFiles
    const names = (await backend.readDir(path)).filter((e) => e.kind === 'directory' && (showHidden || !e.name.startsWith('.'))).map((e) => e.name)
    subfolderCache.set(key, names)
    return names
  }

  /** Finds out in the background whether each folder has sub-folders, so that rows without any lose their mark. */
  async function checkForSubfolders(paths: ProjectPath[]): Promise<void> {
    for (const path of paths) {
      const names = await subfoldersOf(path)
      treeRows.value = patchRow(treeRows.value, path, { hasChildren: names.length > 0 })
    }
  }

  async function openTreeRow(path: ProjectPath): Promise<void> {
    treeRows.value = patchRow(treeRows.value, path, { loading: true })
    const names = await subfoldersOf(path)
    treeRows.value = openedRows(treeRows.value, path, names)
    void checkForSubfolders(names.map((n) => [...path, n]))
  }

  function closeTreeRow(path: ProjectPath): void {
    treeRows.value = closedRows(treeRows.value, path)
  }

  async function toggleTreeRow(row: TreeRow): Promise<void> {
    if (row.open) closeTreeRow(row.path)
    else await openTreeRow(row.path)
  }

  /** Opens the row `path` and those listed in `reopen` below it again, from fresh listings. */
  async function reopenRows(paths: ProjectPath[]): Promise<void> {
    for (const path of paths) {
      if (treeRows.value.some((r) => samePath(r.path, path))) await openTreeRow(path)
    }
  }

  /** The tree after the content of folder `path` changed: its cached list is dropped and its row refreshed. */
  async function refreshTreeRow(path: ProjectPath): Promise<void> {
    subfolderCache.delete(joinPath(path))
    const row = treeRows.value.find((r) => samePath(r.path, path))
    if (!row) return
    if (row.open) await reopenRows(openPathsWithin(treeRows.value, path))
    else await checkForSubfolders([path])
  }

  /** The root row, opened when it has sub-folders, and the rows leading to `reveal`. */
  async function loadTree(reveal: ProjectPath): Promise<void> {
    treeRows.value = rootRows()
    const names = await subfoldersOf(['assets'])
    if (names.length === 0) {
      treeRows.value = patchRow(treeRows.value, ['assets'], { hasChildren: false })
      return
    }
    await openTreeRow(['assets'])
    await revealInTree(reveal)
  }

  /** Opens the rows leading to `path` so that its own row shows. */
  async function revealInTree(path: ProjectPath): Promise<void> {
    if (path[0] !== 'assets') return
    for (let depth = 1; depth < path.length; depth++) {
      const ancestor = path.slice(0, depth)
      if (treeRows.value.some((r) => samePath(r.path, ancestor) && !r.open)) await openTreeRow(ancestor)
    }
  }

  async function reloadTree(): Promise<void> {
    const open = openPathsWithin(treeRows.value, ['assets'])
    subfolderCache = new Map()
    treeRows.value = rootRows()
    if (open.length === 0) {
      await checkForSubfolders([['assets']])
      return
    }
    await reopenRows(open)
  }

  // --- operations -----------------------------------------------------------------------------------

  /** Runs one change; whatever happens, the listing is read again from storage afterwards. */
  async function change(work: () => Promise<OperationResult>, message: string): Promise<OperationResult> {
    busy.value++
    try {
      return await work()
    } catch (err) {
      console.error(message, err)
      return failed(message, err)
    } finally {
      busy.value--
      await projectFiles.refreshFileListing().catch((err) => console.error('refreshing the file listing failed:', err))
    }
  }

  /** Names in a folder (for checking new names); the current folder's come from its listing. */
  async function namesIn(folder: ProjectPath): Promise<string[]> {
    if (samePath(folder, currentPath.value)) return projectFiles.directoryEntries.map((e) => e.name)
    return (await project.activeBackend?.readDir(folder))?.map((e) => e.name) ?? []
  }

  function createFolder(name: string, folder: ProjectPath = currentPath.value): Promise<OperationResult> {
    return change(async () => {
      const ok = await projectFiles.createFolder([...folder, name])
      await refreshTreeRow(folder)
      return ok ? OK : failed(t('fileManager.failed.create', { name }))
    }, t('fileManager.failed.create', { name }))
  }

  /** Creates a typed file in the current folder with its template and opens it. */
  function createFile(kind: CreatableFile, fileName: string): Promise<OperationResult> {
    const path = [...currentPath.value, fileName]
    return change(async () => {
      const creator = projectFiles[CREATABLE_FILES[kind].creator] as (p: ProjectPath) => Promise<boolean>
      if (!(await creator(path))) return failed(t('fileManager.failed.create', { name: fileName }))
      clearSelection()
      projectFiles.openFile(path)
      return OK
    }, t('fileManager.failed.create', { name: fileName }))
  }

  /** Stores dropped or picked files (and their folders) in `target`. */
  function upload(target: ProjectPath, items: DroppedItems): Promise<OperationResult> {
    return change(async () => {
      for (const folder of items.folders) await projectFiles.createFolder([...target, ...folder])
      const refused: string[] = []
      for (const { folder, file } of items.files) {
        if (!(await projectFiles.uploadFile([...target, ...folder], file))) refused.push(file.name)
      }
      if (items.folders.length) await refreshTreeRow(target)
      return refused.length ? failed(t('fileManager.failed.upload', { name: refused.join('", "') })) : OK
    }, t('fileManager.failed.upload', { name: items.files.map((f) => f.file.name).join('", "') }))
  }

  function rename(entry: DirEntry, newName: string): Promise<OperationResult> {
    return change(async () => {
      if (isAssetsFolder(entry)) return failed(t('fileManager.failed.rename', { name: entry.name }))
      if (!(await projectFiles.renameEntry(entry, newName))) return failed(t('fileManager.failed.rename', { name: entry.name }))
      const target = [...entry.containingPath, newName]
      if (entry.kind === 'directory') {
        history.value = historyAfterMove(history.value, entry.fullPath, target)
        await refreshTreeRow(entry.containingPath)
      }
      if (samePath(entry.containingPath, currentPath.value)) selection.value = new Set([joinPath(target)])
      return OK
    }, t('fileManager.failed.rename', { name: entry.name }))
  }

  function duplicate(entry: DirEntry): Promise<OperationResult> {
    return change(async () => {
      const name = entry.kind === 'file' ? await projectFiles.duplicateFile(entry) : null
      if (!name) return failed(t('fileManager.failed.duplicate', { name: entry.name }))
      if (samePath(entry.containingPath, currentPath.value)) selection.value = new Set([joinPath([...entry.containingPath, name])])
      return OK
    }, t('fileManager.failed.duplicate', { name: entry.name }))
  }

  /** Moves the files among `moving` into `folder`; folders stay where they are. */
  /** The files a move would move (folders and files already in `folder` stay). */
  const movable = (moving: DirEntry[], folder: ProjectPath) => moving.filter((e) => e.kind === 'file' && !samePath(e.containingPath, folder))

  /** The names of the files a move into `folder` would land on a taken name. */
  async function moveClashes(moving: DirEntry[], folder: ProjectPath): Promise<string[]> {
    return (await projectFiles.moveClashes(movable(moving, folder), folder)).map((e) => e.name)
  }

  /** `clash` says what happens to files whose names are taken in `folder`; by default they stay and the move fails. */
  function move(moving: DirEntry[], folder: ProjectPath, clash: 'refuse' | 'replace' | 'keepBoth' = 'refuse'): Promise<OperationResult> {
    const files = movable(moving, folder)
    if (files.length === 0) return Promise.resolve(OK)
    return change(async () => {
      const ok = await projectFiles.moveEntries(files, folder, clash)
      clearSelection()
      return ok ? OK : failed(t('fileManager.failed.move'))
    }, t('fileManager.failed.move'))
  }

  function remove(removing: DirEntry[]): Promise<OperationResult> {
    const doomed = removing.filter((e) => !isAssetsFolder(e) && e.fullPath.length > 0)
    if (doomed.length === 0) return Promise.resolve(OK)
    return change(async () => {
      const ok = await projectFiles.deleteEntries(doomed)
      const folders = doomed.filter((e) => e.kind === 'directory')
      for (const f of folders) history.value = historyAfterMove(history.value, f.fullPath, null)
      const parents = new Map(folders.map((f) => [joinPath(f.containingPath), f.containingPath]))
      for (const parent of parents.values()) await refreshTreeRow(parent)
      const gone = folders.find((f) => isPathWithin(currentPath.value, f.fullPath))
      if (gone) await projectFiles.readDir(currentOf(history.value))
      clearSelection()
      return ok ? OK : failed(t('fileManager.failed.delete'))
    }, t('fileManager.failed.delete'))
  }

  /**
   * Browsers download one file as it is and several entries or a folder packed in a zip. The desktop
   * page has no download location and the files are already on disk: it shows them in their folder.
   */
  function download(entries: DirEntry[]): Promise<OperationResult> {
    return change(async () => {
      const backend = project.activeBackend
      if (!backend || entries.length === 0) return OK
      if (desktop.value) {
        await revealInFileBrowser(backend, entries[0].fullPath)
        return OK
      }
      const single = entries.length === 1 ? entries[0] : null
      const name = single ? single.name : (currentPath.value[currentPath.value.length - 1] ?? project.projectName) || 'download'
      await backend.downloadFiles(
        entries.map((e) => e.fullPath),
        name,
        'zip',
      )
      return OK
    }, t('fileManager.failed.download'))
  }

  async function reveal(entry: DirEntry): Promise<OperationResult> {
    const backend = project.activeBackend
    if (!backend) return OK
    try {
      await revealInFileBrowser(backend, entry.fullPath)
      return OK
    } catch (err) {
      return failed(t('fileManager.failed.reveal', { name: entry.name }), err)
    }
  }

  // --- dragging inside the file manager -----------------------------------------------------------

  /** Starts dragging `entry`; an entry outside the selection becomes the selection. Returns the dragged entries. */
  function startDrag(entry: ListedEntry): ListedEntry[] {
    if (!selection.value.has(entry.id)) selection.value = new Set([entry.id])
    const ids = new Set(draggedIds(selection.value, entry.id))
    dragging.value = entries.value.filter((e) => ids.has(e.id))
    return dragging.value
  }

  function endDrag(): void {
    dragging.value = null
  }

  return {
    history,
    selection,
    viewMode,
    sortKey,
    descending,
    filter,
    treeRows,
    dragging,
    busy,
    currentPath,
    entries,
    selectedEntries,
    desktop,
    mayGoBack,
    mayGoForward,
    mayGoUp,
    init,
    openFolder,
    back,
    forward,
    up,
    refresh,
    openEntry,
    editAsText,
    select,
    selectForMenu,
    setSelection,
    clearSelection,
    selectAll,
    toggleTreeRow,
    refreshTreeRow,
    namesIn,
    createFolder,
    createFile,
    upload,
    rename,
    duplicate,
    move,
    moveClashes,
    remove,
    download,
    reveal,
    startDrag,
    endDrag,
  }
})

export type FileManagerStore = ReturnType<typeof useFileManagerStore>
