// The open project's session: its backend, name and id, project.json with its settings and enabled
// modules, and the opening and closing sequence that loads and clears the other project stores (the
// asset index, styles, variables and the file listing). Every file the editor touches goes through
// `activeBackend`.

import { defineStore } from 'pinia'
import { markRaw, ref, shallowRef } from 'vue'
import type { ProjectBackend, ProjectListEntry, ProjectPath } from './backends/projectBackend'
import { NO_PROJECT_OPEN } from './backends/projectBackend'
import { currentBackend, discardCurrentBackend, restoreLastProject } from './backends/backendSelection'
import { useFileIndexStore } from './fileIndexStore'
import { useProjectFilesStore } from './projectFilesStore'
import { useStylesStore } from './stylesStore'
import { useVariablesStore } from './variablesStore'
import { migratedSplashScreens } from './splashMigration'
import { MODULE_DEFAULTS, MODULE_IDS, defaultModules, type EnabledModules } from './projectModules'
import { createRootFileWriter, MAX_ROOT_FILE_BYTES, tooLargeProblem } from './rootFileWriter'
import { EDITOR_VERSION } from '@/kit/config/editorConfig'
import { useEditorStore } from '@/kit/editorStore'
import { persistStore } from '@/kit/persistence/persistedStore'
import { isPlainObject, jsonCopy } from '@/kit/plainValues'

export const PROJECT_JSON: ProjectPath = ['project.json']

export const PERSISTED_PROJECT_FIELDS = ['projectName', 'projectID'] as const

type Settings = Record<string, unknown>

export const useProjectStore = defineStore('project', () => {
  const activeBackend = shallowRef<ProjectBackend | null>(null)
  // The picked folder of the folder-access backend, for the build and the preview to read through.
  const projectName = ref('')
  const projectID = ref('')
  const projectLoaded = ref(false)
  const modules = ref<EnabledModules>(defaultModules())

  // project.json as last read or written; lives from the first read after opening until closing
  let settingsCache: Settings | null = null
  /** project.json as this editor last wrote it, for telling its own writes from other programs'. */
  const projectJsonWritten = ref<{ size: number; modified: number } | null>(null)
  let settingsLoading: Promise<Settings> | null = null
  const writer = createRootFileWriter()

  function requireBackend(): ProjectBackend {
    if (!activeBackend.value) throw new Error(NO_PROJECT_OPEN)
    return activeBackend.value
  }

  // --- project settings -------------------------------------------------------------------------

  async function loadSettings(): Promise<Settings> {
    if (settingsCache) return settingsCache
    if (!settingsLoading) {
      const backend = requireBackend()
      settingsLoading = (async () => {
        // Asked first, so that a huge project.json is refused without being read into memory.
        const stat = await backend.stat(PROJECT_JSON)
        if (stat && stat.size > MAX_ROOT_FILE_BYTES) throw new Error(`project.json: ${tooLargeProblem(stat.size)}`)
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
    return Object.prototype.hasOwnProperty.call(settings, key) ? (jsonCopy(settings[key]) as T) : defaultValue
  }

  async function saveSettings(settings: Settings): Promise<void> {
    settings['project.zarvokVersion'] = EDITOR_VERSION
    const backend = requireBackend()
    await writer.write(backend, PROJECT_JSON, () => JSON.stringify(settings, null, 2))
    // What this editor wrote is not someone else's change: an open settings document takes it in.
    const stat = await backend.stat(PROJECT_JSON)
    projectJsonWritten.value = stat ? { size: stat.size, modified: stat.modified } : null
  }

  /** Forgets the settings held in memory, so the next read takes project.json as it is on disk. */
  function forgetSettings(): void {
    if (!settingsLoading) settingsCache = null
  }

  function setKey(settings: Settings, key: string, value: unknown): void {
    if (value === undefined) delete settings[key]
    else settings[key] = jsonCopy(value)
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

  // --- opening and closing ----------------------------------------------------------------------

  function useBackend(backend: ProjectBackend): void {
    activeBackend.value = markRaw(backend)
  }

  /** The root files every open project keeps in memory, read from the active backend. */
  async function loadProjectFiles(): Promise<void> {
    const index = useFileIndexStore()
    await index.loadFileMetas()
    await useStylesStore().loadStyles()
    await useVariablesStore().loadVariables()
    await index.loadFonts()
  }

  /** Loads an already opened backend's project: the whole opening sequence after the backend's own open. */
  async function openWithBackend(backend: ProjectBackend): Promise<void> {
    const provisionalName = backend.folderName() ?? ''
    useEditorStore().resetWorkspace()
    useProjectFilesStore().clearListing()
    try {
      useBackend(backend)
      await backend.saveSession()
      await loadProjectFiles()
      const settings = await loadSettings()
      projectID.value = typeof settings.id === 'string' ? settings.id : ''
      projectName.value = typeof settings.name === 'string' && settings.name ? settings.name : provisionalName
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

  /** `parent`: the folder the author chose for the project, where the backend needs one (the desktop). */
  async function createProjectFromZip(name: string, zip: Blob | ArrayBuffer | Uint8Array, backend?: ProjectBackend, parent?: string): Promise<boolean> {
    if (activeBackend.value) await closeProject()
    const b = backend ?? currentBackend()
    if (!(await b.createProjectFromZip(name, zip, parent))) return false
    await openWithBackend(b)
    return true
  }

  /**
   * Picks up a project that a backend reopened at start: the index, styles, variables, fonts and
   * modules are read from its folder; name and id come from the persisted state when it has them.
   */
  async function resumeProject(backend: ProjectBackend): Promise<void> {
    try {
      useBackend(backend)
      await loadProjectFiles()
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
    useStylesStore().clearStyles()
    useVariablesStore().clearVariables()
    useFileIndexStore().clearFileMetas()
    useProjectFilesStore().clearListing()
    settingsCache = null
    settingsLoading = null
    projectJsonWritten.value = null
    writer.clear()
    const backend = activeBackend.value
    if (backend) {
      try {
        await backend.clearSession()
      } catch (err) {
        console.warn('Could not forget the last project:', err)
      }
    }
    activeBackend.value = null
    discardCurrentBackend()
    useEditorStore().resetWorkspace()
    projectName.value = ''
    projectID.value = ''
    modules.value = defaultModules()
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
    projectName,
    projectID,
    projectLoaded,
    modules,
    projectJsonWritten,
    readProjectSettings,
    forgetSettings,
    writeProjectSetting,
    writeProjectSettings,
    readModules,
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
