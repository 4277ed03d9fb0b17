// The open project: its backend, name and id, the cached project.json, the asset index, styles,
// variables and enabled modules, plus the workspace fields that survive a reload. Every file the
// editor touches goes through `activeBackend`.

import { defineStore } from 'pinia'
import { computed, markRaw, ref, shallowRef } from 'vue'
import type { DirEntry, PickedFile, ProjectBackend, ProjectListEntry, ProjectPath } from './backends/projectBackend'
import { NO_PROJECT_OPEN } from './backends/projectBackend'
import { currentBackend, discardCurrentBackend, restoreLastProject } from './backends/backendSelection'
import { isPathWithin, joinPath, samePath, splitExtension } from './backends/projectPaths'
import {
  FILE_METAS_PATH,
  describeMeta,
  isIndexablePath,
  metaPathSegments,
  metasCarryingEntryData,
  metasMoved,
  metasWithout,
  newFileMeta,
  parseFileMetas,
  serializeFileMetas,
  type FileMeta,
} from './fileMetas'
import type { FileKind } from './fileKinds'
import { CommandHistory } from './commandHistory'
import { installFont, isFontRegistered, removeProjectFonts } from './projectFonts'
import { migratedSplashScreens } from './splashMigration'
import { MODULE_DEFAULTS, MODULE_IDS, defaultModules, type EnabledModules } from './projectModules'
import {
  addedChapterText,
  newChapterText,
  newCharacterText,
  newScene3DText,
  newSceneScriptText,
  newSceneText,
} from './newFiles'
import { persistStore } from '@/kit/persistence/persistedStore'
import type { WindowEntry } from '@/kit/windows/windowList'
import { createWindowOperations } from './windowOperations'

import { EDITOR_VERSION as ZARVOK_VERSION } from '@/kit/config/editorConfig'
export { ZARVOK_VERSION }
export const PROJECT_JSON: ProjectPath = ['project.json']
export const STYLES_JSON: ProjectPath = ['styles.json']
export const VARIABLES_JSON: ProjectPath = ['variables.json']

export interface StyleRecord {
  key: string
  description?: string
  font?: string
  css: string[]
  groups?: { selector: string; css: string[] }[]
  animations?: { key: string; animation: string }[]
  [extra: string]: unknown
}

/** An entry of the workspace's window list (owned by the workspace, kept with the project state). */
export type WorkspaceWindow = WindowEntry

export interface ListedEntry extends DirEntry {
  meta?: FileMeta
}

export const PERSISTED_PROJECT_FIELDS = [
  'projectName',
  'projectID',
  'styles',
  'variables',
  'isFileManagerOpen',
  'fileManagerHeight',
  'isAnimationWindowOpen',
  'animationWindowHeight',
  'currentPath',
  'openFilesAndWindows',
] as const

type Settings = Record<string, unknown>

function isPlainObject(v: unknown): v is Record<string, unknown> {
  return !!v && typeof v === 'object' && !Array.isArray(v)
}

function copyOf<T>(value: T): T {
  return value === undefined ? value : (JSON.parse(JSON.stringify(value)) as T)
}

function pathOf(entry: DirEntry | ProjectPath): ProjectPath {
  return Array.isArray(entry) ? [...entry] : [...entry.fullPath]
}

/** `record` with `key` set to `value` at position `index` (key order matters in the written file). */
function withEntryAt(record: Record<string, unknown>, key: string, value: unknown, index: number): Record<string, unknown> {
  const entries = Object.entries(record).filter(([k]) => k !== key)
  entries.splice(Math.min(index, entries.length), 0, [key, value])
  return Object.fromEntries(entries)
}

export const useProjectStore = defineStore('project', () => {
  // --- state ------------------------------------------------------------------------------------
  const activeBackend = shallowRef<ProjectBackend | null>(null)
  const fileSystemHandle = shallowRef<FileSystemDirectoryHandle | null>(null)
  const projectName = ref('')
  const projectID = ref('')
  const projectLoaded = ref(false)
  const fileMetas = ref<FileMeta[]>([])
  const styles = ref<StyleRecord[]>([])
  const variables = ref<Record<string, unknown>>({})
  const modules = ref<EnabledModules>(defaultModules())
  /** The listing of `currentPath`, each file with its index entry. */
  const directoryEntries = ref<ListedEntry[]>([])

  // workspace fields, kept across reloads; the workspace owns their meaning
  const isFileManagerOpen = ref(true)
  const fileManagerHeight = ref(240)
  const isAnimationWindowOpen = ref(false)
  const animationWindowHeight = ref(280)
  const currentPath = ref<string[]>(['assets'])
  const openFilesAndWindows = ref<WorkspaceWindow[]>([])
  // openFile, openWindow, moveWindowToFront, closeWindow, setFileToTop, setFileToBottom
  const windowOperations = createWindowOperations(openFilesAndWindows, modules)

  // project.json as last read or written; lives from the first read after opening until closing
  let settingsCache: Settings | null = null
  let settingsLoading: Promise<Settings> | null = null

  const styleHistory = new CommandHistory()
  const variableHistory = new CommandHistory()
  const historyTick = ref(0)
  const canUndoStyle = computed(() => historyTick.value >= 0 && styleHistory.canUndo)
  const canRedoStyle = computed(() => historyTick.value >= 0 && styleHistory.canRedo)
  const canUndoVariable = computed(() => historyTick.value >= 0 && variableHistory.canUndo)
  const canRedoVariable = computed(() => historyTick.value >= 0 && variableHistory.canRedo)

  function requireBackend(): ProjectBackend {
    if (!activeBackend.value) throw new Error(NO_PROJECT_OPEN)
    return activeBackend.value
  }

  // Root files are rewritten whole from memory. Writes of one file run one after another and each
  // takes the content at the moment it starts, so a slow earlier write never lands last with stale data.
  const pendingWrites = new Map<string, Promise<void>>()

  function writeRootFile(path: ProjectPath, content: () => string): Promise<void> {
    const backend = requireBackend()
    const key = joinPath(path)
    const previous = pendingWrites.get(key) ?? Promise.resolve()
    const next = previous.then(() => backend.writeFile(path, content()))
    const settled = next.catch(() => undefined)
    pendingWrites.set(key, settled)
    void settled.then(() => {
      if (pendingWrites.get(key) === settled) pendingWrites.delete(key)
    })
    return next
  }

  // --- project settings -------------------------------------------------------------------------

  async function loadSettings(): Promise<Settings> {
    if (settingsCache) return settingsCache
    if (!settingsLoading) {
      const backend = requireBackend()
      settingsLoading = (async () => {
        const text = await backend.readFileRaw(PROJECT_JSON)
        let parsed: unknown = {}
        if (text !== null) {
          try {
            parsed = JSON.parse(text)
          } catch (err) {
            throw new Error(`project.json is not valid JSON: ${(err as Error).message}`)
          }
          if (!isPlainObject(parsed)) throw new Error('project.json does not hold a JSON object')
        }
        settingsCache = parsed as Settings
        return settingsCache
      })().finally(() => {
        settingsLoading = null
      })
    }
    return settingsLoading
  }

  async function readProjectSettings<T>(key: string, defaultValue: T): Promise<T> {
    const settings = await loadSettings()
    return Object.prototype.hasOwnProperty.call(settings, key) ? (copyOf(settings[key]) as T) : defaultValue
  }

  async function saveSettings(settings: Settings): Promise<void> {
    settings['project.zarvokVersion'] = ZARVOK_VERSION
    await writeRootFile(PROJECT_JSON, () => JSON.stringify(settings, null, 2))
  }

  function setKey(settings: Settings, key: string, value: unknown): void {
    if (value === undefined) delete settings[key]
    else settings[key] = copyOf(value)
  }

  async function writeProjectSetting(key: string, value: unknown): Promise<void> {
    const settings = await loadSettings()
    setKey(settings, key, value)
    await saveSettings(settings)
  }

  async function writeProjectSettings(record: Record<string, unknown>): Promise<void> {
    const settings = await loadSettings()
    for (const [key, value] of Object.entries(record)) setKey(settings, key, value)
    await saveSettings(settings)
  }

  async function readModules(): Promise<void> {
    const next = defaultModules()
    for (const id of MODULE_IDS) {
      const value = await readProjectSettings<unknown>(`modules.${id}`, MODULE_DEFAULTS[id])
      next[id] = typeof value === 'boolean' ? value : MODULE_DEFAULTS[id]
    }
    modules.value = next
  }

  async function migrateSplashScreens(): Promise<void> {
    const list = migratedSplashScreens(await loadSettings())
    if (list) await writeProjectSetting('build.splashScreens', list)
  }

  // --- asset index ------------------------------------------------------------------------------

  function metaByPath(path: string): FileMeta | undefined {
    return fileMetas.value.find((m) => m.path === path)
  }

  async function writeFileMetas(): Promise<void> {
    await writeRootFile(FILE_METAS_PATH, () => JSON.stringify(serializeFileMetas(fileMetas.value), null, 2))
  }

  async function collectFiles(backend: ProjectBackend, path: ProjectPath, out: ProjectPath[]): Promise<void> {
    for (const entry of await backend.readDir(path)) {
      if (entry.kind === 'directory') await collectFiles(backend, entry.fullPath, out)
      else out.push(entry.fullPath)
    }
  }

  /**
   * Rebuilds the whole index from the folder. With `keepEntryData`, files that are still where the
   * index knew them keep their id, build flag and properties; otherwise every entry starts afresh.
   */
  async function rebuildFileMetas(options: { keepEntryData?: boolean } = {}): Promise<void> {
    const backend = requireBackend()
    const files: ProjectPath[] = []
    await collectFiles(backend, ['assets'], files)
    const fresh = files.filter(isIndexablePath).map(newFileMeta)
    fileMetas.value = options.keepEntryData ? metasCarryingEntryData(fresh, fileMetas.value) : fresh
    await writeFileMetas()
    await installFonts()
  }

  async function readFileMetas(): Promise<void> {
    const parsed = parseFileMetas(await requireBackend().readFile(FILE_METAS_PATH))
    if (parsed) fileMetas.value = parsed
    else await rebuildFileMetas()
  }

  /** Adds index entries for files that have none; root files are never indexed. Returns the new entries. */
  async function indexFiles(paths: ProjectPath[]): Promise<FileMeta[]> {
    const added: FileMeta[] = []
    for (const path of paths) {
      if (!isIndexablePath(path)) continue
      const text = joinPath(path)
      if (metaByPath(text) || added.some((m) => m.path === text)) continue
      added.push(newFileMeta(path))
    }
    if (added.length === 0) return added
    fileMetas.value = [...fileMetas.value, ...added]
    await writeFileMetas()
    if (added.some((m) => m.type === 'font')) await installFonts()
    return added
  }

  async function addFileMeta(path: ProjectPath): Promise<FileMeta | null> {
    const [added] = await indexFiles([path])
    return added ?? metaByPath(joinPath(path)) ?? null
  }

  function getFileMeta(path: ProjectPath | string): FileMeta | undefined {
    return metaByPath(typeof path === 'string' ? path : joinPath(path))
  }

  async function updateMeta(meta: FileMeta): Promise<void> {
    const next = describeMeta(meta.id, copyOf({ path: meta.path, type: meta.type, copyToBuild: meta.copyToBuild, props: meta.props }))
    const index = fileMetas.value.findIndex((m) => m.id === meta.id)
    const list = [...fileMetas.value]
    if (index >= 0) list[index] = next
    else list.push(next)
    fileMetas.value = list
    await writeFileMetas()
  }

  /** Index entries of a kind; "scene" means scenes that are not sub-scenes, "subscene" those that are. */
  function getFilesOfType(kind: FileKind | 'subscene'): FileMeta[] {
    if (kind === 'scene') return fileMetas.value.filter((m) => m.type === 'scene' && !m.props.subScene)
    if (kind === 'subscene') return fileMetas.value.filter((m) => m.type === 'scene' && !!m.props.subScene)
    return fileMetas.value.filter((m) => m.type === kind)
  }

  async function installFonts(): Promise<void> {
    const backend = requireBackend()
    let named = false
    const fonts = fileMetas.value.filter((m) => m.type === 'font')
    for (const meta of fonts) {
      if (typeof meta.props.fontFamily !== 'string' || !meta.props.fontFamily) {
        meta.props = { ...meta.props, fontFamily: meta.name }
        named = true
      }
    }
    if (named) await writeFileMetas()
    for (const meta of fonts) {
      const family = String(meta.props.fontFamily)
      if (isFontRegistered(family)) continue
      const bytes = await backend.readFileBlob(metaPathSegments(meta))
      if (bytes) installFont(family, bytes)
    }
  }

  // --- folder listing and file operations -------------------------------------------------------

  let listingRequest = 0

  async function readDir(path: ProjectPath): Promise<ListedEntry[]> {
    const backend = requireBackend()
    const request = ++listingRequest
    currentPath.value = [...path]
    const entries = await backend.readDir(path)
    await indexFiles(entries.filter((e) => e.kind === 'file').map((e) => e.fullPath))
    const listed = entries.map((e) => ({ ...e, meta: metaByPath(e.id) }))
    if (request === listingRequest) directoryEntries.value = listed
    return listed
  }

  async function refreshFileListing(): Promise<void> {
    if (activeBackend.value) await readDir(currentPath.value)
  }

  async function createFile(folder: ProjectPath, name: string, text = ''): Promise<void> {
    await requireBackend().createFile(folder, name, text)
    await addFileMeta([...folder, name])
    await refreshFileListing()
  }

  /**
   * Replaces a file's content with `text` (the text viewer's save). The listing of its folder is
   * refreshed when that folder is shown, so sizes and times there follow the save.
   */
  async function writeTextFile(path: ProjectPath, text: string): Promise<void> {
    await requireBackend().writeFile(path, text)
    if (samePath(path.slice(0, -1), currentPath.value)) await refreshFileListing()
  }

  async function createFolder(path: ProjectPath): Promise<boolean> {
    const ok = await requireBackend().createFolder(path)
    await refreshFileListing()
    return ok
  }

  async function uploadFile(folder: ProjectPath, file: PickedFile): Promise<boolean> {
    const ok = await requireBackend().uploadFile(folder, file)
    if (ok) await addFileMeta([...folder, file.name])
    await refreshFileListing()
    return ok
  }

  /** Deletes each entry (folders with their content); stops at the first failure. */
  async function deleteEntries(entries: (DirEntry | ProjectPath)[]): Promise<boolean> {
    const backend = requireBackend()
    let metas = fileMetas.value
    let ok = true
    for (const entry of entries) {
      const path = pathOf(entry)
      let deleted = false
      try {
        deleted = path.length > 0 && (await backend.deleteEntry(path, true))
      } catch (err) {
        console.error('deleteEntry failed:', err)
      }
      if (!deleted) {
        ok = false
        break
      }
      metas = metasWithout(metas, path)
    }
    if (metas.length !== fileMetas.value.length) {
      fileMetas.value = metas
      await writeFileMetas()
    }
    await refreshFileListing()
    return ok
  }

  /**
   * Moves files into `folder` by copying their bytes and deleting the originals; folders, files
   * already there, and files whose name is taken in the target are left where they are.
   */
  async function moveEntries(entries: DirEntry[], folder: ProjectPath): Promise<boolean> {
    const backend = requireBackend()
    let metas = fileMetas.value
    let ok = true
    for (const entry of entries) {
      if (entry.kind !== 'file' || samePath(entry.containingPath, folder)) continue
      const target = [...folder, entry.name]
      if (await backend.fileExists(target)) {
        console.warn(`moveEntries: "${joinPath(target)}" already exists, "${entry.id}" stays`)
        continue
      }
      try {
        const bytes = await backend.readFileBlob(entry.fullPath)
        if (!bytes) throw new Error(`could not read "${entry.id}"`)
        await backend.writeFile(target, bytes)
        if (!(await backend.deleteEntry(entry.fullPath, false))) throw new Error(`could not remove "${entry.id}"`)
      } catch (err) {
        console.error('moveFile failed:', err)
        ok = false
        break
      }
      const known = metas.some((m) => m.path === entry.id)
      if (!isIndexablePath(target)) metas = metasWithout(metas, entry.fullPath)
      else if (known) metas = metasMoved(metas, entry.fullPath, target)
      else metas = [...metas, newFileMeta(target)]
    }
    if (metas !== fileMetas.value) {
      fileMetas.value = metas
      await writeFileMetas()
    }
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
    await addFileMeta([...folder, name])
    await refreshFileListing()
    return name
  }

  async function renameEntry(entry: DirEntry | ProjectPath, newName: string): Promise<boolean> {
    const path = pathOf(entry)
    if (path.length === 0) return false
    const ok = await requireBackend().renameEntry(path, newName)
    if (ok) {
      const target = [...path.slice(0, -1), newName]
      const moved = metasMoved(fileMetas.value, path, target)
      if (moved.some((m, i) => m !== fileMetas.value[i])) {
        fileMetas.value = moved
        await writeFileMetas()
      }
      if (isPathWithin(currentPath.value, path)) currentPath.value = [...target, ...currentPath.value.slice(path.length)]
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
    await addFileMeta(path)
    await refreshFileListing()
    return true
  }

  async function createSceneFile(path: ProjectPath): Promise<boolean> {
    const width = Number(await readProjectSettings('display.width', 1280)) || 1280
    const height = Number(await readProjectSettings('display.height', 720)) || 720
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

  // --- styles and variables ---------------------------------------------------------------------

  function touchHistory(): void {
    historyTick.value++
  }

  async function writeStyles(): Promise<void> {
    await writeRootFile(STYLES_JSON, () => JSON.stringify(styles.value, null, 2))
  }

  async function writeVariables(): Promise<void> {
    await writeRootFile(VARIABLES_JSON, () => JSON.stringify(variables.value, null, 2))
  }

  function putStyle(style: StyleRecord, index?: number): void {
    const list = styles.value.filter((s) => s.key !== style.key)
    const at = styles.value.findIndex((s) => s.key === style.key)
    const position = index ?? (at >= 0 ? at : list.length)
    list.splice(Math.min(position, list.length), 0, copyOf(style))
    styles.value = list
  }

  function dropStyle(key: string): void {
    styles.value = styles.value.filter((s) => s.key !== key)
  }

  /**
   * Adds a style or replaces the one with the same key (keeping its position). Every change is
   * written and can be undone, except an add made with `write` false.
   */
  async function setStyle(style: StyleRecord, write = true): Promise<void> {
    const next = copyOf(style)
    const index = styles.value.findIndex((s) => s.key === next.key)
    if (index < 0 && !write) {
      putStyle(next)
      return
    }
    const previous = index >= 0 ? copyOf(styles.value[index]) : null
    const apply = async () => {
      putStyle(next)
      await writeStyles()
    }
    const revert = async () => {
      if (previous) putStyle(previous)
      else dropStyle(next.key)
      await writeStyles()
    }
    await apply()
    styleHistory.record({ undo: revert, redo: apply })
    touchHistory()
  }

  async function removeStyle(key: string): Promise<boolean> {
    const index = styles.value.findIndex((s) => s.key === key)
    if (index < 0) return false
    const previous = copyOf(styles.value[index])
    const apply = async () => {
      dropStyle(key)
      await writeStyles()
    }
    await apply()
    styleHistory.record({
      undo: async () => {
        putStyle(previous, index)
        await writeStyles()
      },
      redo: apply,
    })
    touchHistory()
    return true
  }

  async function undoStyle(): Promise<boolean> {
    const done = await styleHistory.undo()
    touchHistory()
    return done
  }

  async function redoStyle(): Promise<boolean> {
    const done = await styleHistory.redo()
    touchHistory()
    return done
  }

  function restoreVariable(name: string, had: boolean, value: unknown, index: number): void {
    if (had) variables.value = withEntryAt(variables.value, name, copyOf(value), index)
    else {
      const next = { ...variables.value }
      delete next[name]
      variables.value = next
    }
  }

  async function changeVariable(name: string, has: boolean, value: unknown): Promise<void> {
    const keys = Object.keys(variables.value)
    const index = keys.indexOf(name)
    const had = index >= 0
    const previous = had ? copyOf(variables.value[name]) : undefined
    const position = had ? index : keys.length
    const apply = async () => {
      restoreVariable(name, has, value, position)
      await writeVariables()
    }
    await apply()
    variableHistory.record({
      undo: async () => {
        restoreVariable(name, had, previous, position)
        await writeVariables()
      },
      redo: apply,
    })
    touchHistory()
  }

  function setVariable(name: string, value: unknown): Promise<void> {
    return changeVariable(name, true, copyOf(value))
  }

  async function removeVariable(name: string): Promise<boolean> {
    if (!Object.prototype.hasOwnProperty.call(variables.value, name)) return false
    await changeVariable(name, false, undefined)
    return true
  }

  async function undoVariable(): Promise<boolean> {
    const done = await variableHistory.undo()
    touchHistory()
    return done
  }

  async function redoVariable(): Promise<boolean> {
    const done = await variableHistory.redo()
    touchHistory()
    return done
  }

  // --- opening and closing ----------------------------------------------------------------------

  function resetWorkspace(): void {
    openFilesAndWindows.value = []
    currentPath.value = ['assets']
    directoryEntries.value = []
  }

  function useBackend(backend: ProjectBackend): void {
    activeBackend.value = markRaw(backend)
    const handle = backend.getRawHandle()
    fileSystemHandle.value = handle ? markRaw(handle) : null
  }

  /** Loads an already opened backend's project: the whole opening sequence after the backend's own open. */
  async function openWithBackend(backend: ProjectBackend): Promise<void> {
    const provisionalName = backend.folderName() ?? ''
    resetWorkspace()
    try {
      useBackend(backend)
      await backend.saveSession()
      await readFileMetas()
      const settings = await loadSettings()
      projectID.value = typeof settings.id === 'string' ? settings.id : ''
      projectName.value = typeof settings.name === 'string' && settings.name ? settings.name : provisionalName
      const savedStyles = await backend.readFile<unknown>(STYLES_JSON)
      styles.value = Array.isArray(savedStyles) ? (savedStyles as StyleRecord[]) : []
      const savedVariables = await backend.readFile<unknown>(VARIABLES_JSON)
      variables.value = isPlainObject(savedVariables) ? savedVariables : {}
      styleHistory.clear()
      variableHistory.clear()
      touchHistory()
      await installFonts()
      await migrateSplashScreens()
      await readModules()
      projectLoaded.value = true
    } catch (err) {
      await closeProject()
      throw err
    }
  }

  /**
   * Opens a project by id or path through `backend` (the current backend by default). False when the
   * backend could not open it; a project whose files cannot be loaded rejects with the reason.
   */
  async function openProject(idOrPath?: string, backend?: ProjectBackend): Promise<boolean> {
    if (activeBackend.value) await closeProject()
    const b = backend ?? currentBackend()
    if (!(await b.openProject(idOrPath))) return false
    await openWithBackend(b)
    return true
  }

  async function createProject(name: string, backend?: ProjectBackend): Promise<boolean> {
    if (activeBackend.value) await closeProject()
    const b = backend ?? currentBackend()
    if (!(await b.createProject(name))) return false
    await openWithBackend(b)
    return true
  }

  async function createProjectFromZip(name: string, zip: Blob | ArrayBuffer | Uint8Array, backend?: ProjectBackend): Promise<boolean> {
    if (activeBackend.value) await closeProject()
    const b = backend ?? currentBackend()
    if (!(await b.createProjectFromZip(name, zip))) return false
    await openWithBackend(b)
    return true
  }

  /**
   * Picks up a project that a backend reopened at start: the index, fonts and modules are read;
   * name, id, styles and variables come from the persisted store state.
   */
  async function resumeProject(backend: ProjectBackend): Promise<void> {
    try {
      useBackend(backend)
      await readFileMetas()
      await installFonts()
      await readModules()
      if (!projectName.value) {
        const name = await readProjectSettings<unknown>('name', '')
        projectName.value = typeof name === 'string' && name ? name : (backend.folderName() ?? '')
      }
      if (!projectID.value) {
        const id = await readProjectSettings<unknown>('id', '')
        projectID.value = typeof id === 'string' ? id : ''
      }
      projectLoaded.value = true
    } catch (err) {
      await closeProject()
      throw err
    }
  }

  /** Start-up: reconnect to the last project when a backend can. True when a project is open. */
  async function restoreSession(): Promise<boolean> {
    const backend = await restoreLastProject()
    if (!backend) return false
    try {
      await resumeProject(backend)
      return true
    } catch (err) {
      console.error('Could not reopen the last project:', err)
      return false
    }
  }

  async function closeProject(): Promise<void> {
    styles.value = []
    variables.value = {}
    fileMetas.value = []
    removeProjectFonts()
    settingsCache = null
    settingsLoading = null
    pendingWrites.clear()
    const backend = activeBackend.value
    if (backend) {
      try {
        await backend.clearSession()
      } catch (err) {
        console.warn('Could not forget the last project:', err)
      }
    }
    activeBackend.value = null
    fileSystemHandle.value = null
    discardCurrentBackend()
    openFilesAndWindows.value = []
    directoryEntries.value = []
    currentPath.value = ['assets']
    projectName.value = ''
    projectID.value = ''
    modules.value = defaultModules()
    styleHistory.clear()
    variableHistory.clear()
    touchHistory()
    projectLoaded.value = false
  }

  // --- the project list (current backend) -------------------------------------------------------

  function listProjects(): Promise<ProjectListEntry[]> {
    return currentBackend().listProjects()
  }

  function deleteProject(id: string): Promise<void> {
    return currentBackend().deleteProject(id)
  }

  function renameProject(id: string, newName: string): Promise<boolean> {
    return currentBackend().renameProject(id, newName)
  }

  return {
    activeBackend,
    fileSystemHandle,
    projectName,
    projectID,
    projectLoaded,
    fileMetas,
    styles,
    variables,
    modules,
    directoryEntries,
    isFileManagerOpen,
    fileManagerHeight,
    isAnimationWindowOpen,
    animationWindowHeight,
    currentPath,
    openFilesAndWindows,
    ...windowOperations,
    canUndoStyle,
    canRedoStyle,
    canUndoVariable,
    canRedoVariable,

    readProjectSettings,
    writeProjectSetting,
    writeProjectSettings,
    readModules,
    rebuildFileMetas,
    readFileMetas,
    addFileMeta,
    getFileMeta,
    updateMeta,
    getFilesOfType,
    installFonts,
    readDir,
    refreshFileListing,
    createFile,
    writeTextFile,
    createFolder,
    uploadFile,
    deleteEntries,
    moveEntries,
    duplicateFile,
    renameEntry,
    createSceneFile,
    createScene3DFile,
    createChapterFile,
    createCharacterFile,
    createSceneScriptFile,
    addChapter,
    setStyle,
    removeStyle,
    undoStyle,
    redoStyle,
    setVariable,
    removeVariable,
    undoVariable,
    redoVariable,
    openProject,
    openWithBackend,
    createProject,
    createProjectFromZip,
    resumeProject,
    restoreSession,
    closeProject,
    listProjects,
    deleteProject,
    renameProject,
  }
})

export type ProjectStore = ReturnType<typeof useProjectStore>

/** Mirrors the persisted fields of the project store in local storage (key "project"). */
export function persistProjectStore(store: ProjectStore = useProjectStore()): void {
  persistStore(store, 'project', [...PERSISTED_PROJECT_FIELDS])
}
