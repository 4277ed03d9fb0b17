import { defineStore } from 'pinia'
import { computed, reactive, ref } from 'vue'
import { useProjectStore } from '@/project/projectStore'
import { isBackendError, type ProjectBackend, type ProjectListEntry } from '@/project/backends/projectBackend'
import { backendForEntry, deviceFolderBackend, deviceFoldersAvailable } from '@/project/backends/backendSelection'
import { isDesktop } from '@/platform/hostBridge'
import { isInsideGameHostingFrame } from '@/kit/config/environment'
import { t } from '@/kit/catalogue'
import { takenProjectNames, type NamedProject } from '@/project/projectName'
import { fetchTemplateArchive, type TemplateId } from './templates'
import { archiveLimitText, checkProjectArchive, importFailureText, uniqueProjectName } from './projectArchive'
import { exportOpenProject } from './projectExport'
import { initialiseRepository } from '@/project/versionControl'
import { chooseProjectFolder, defaultProjectFolder, rememberProjectFolder } from './projectLocation'

export type HubTab = 'templates' | 'projects'
export type StorageChoice = 'device' | 'browser'
/** `gitError`: the project was created and opened, but its repository could not be made. */
export type CreateOutcome = { status: 'created'; gitError?: string } | { status: 'cancelled' } | { status: 'failed'; message: string }

/** A project the hub only remembers: its files are not the editor's to delete. */
export function isRememberedOnly(entry: ProjectListEntry): boolean {
  return isDesktop() || entry.source === 'device'
}

/** Why device folders cannot be used here (shown on the disabled choices), or null when they can. */
export function deviceFoldersUnavailableReason(): string | null {
  if (deviceFoldersAvailable()) return null
  return isInsideGameHostingFrame() ? t('hub.folderUnavailable.framed') : t('hub.folderUnavailable.unsupported')
}

const entryKey = (entry: ProjectListEntry) => `${entry.source ?? 'own'}:${entry.id}`

export const useHubStore = defineStore('hub', () => {
  const project = useProjectStore()
  const projects = ref<ProjectListEntry[]>([])
  const loading = ref(false)
  const tab = ref<HubTab>('templates')
  const search = ref('')
  /** Displayable icon addresses by entry. */
  const icons = reactive(new Map<string, string>())
  let listedOnce = false

  const filtered = computed(() => {
    const q = search.value.trim().toLowerCase()
    return q ? projects.value.filter((p) => p.name.toLowerCase().includes(q)) : projects.value
  })

  const named = computed<NamedProject[]>(() =>
    projects.value.map((p) => ({ key: entryKey(p), name: p.name, storageFolder: !isDesktop() && p.source !== 'device' ? p.id : undefined })),
  )
  /** Names a new project may not take: listed names, and the folder names of browser storage. */
  const takenNames = computed(() => takenProjectNames(named.value))
  /** Names `entry` may not be renamed to: the other projects' display names (its folder keeps its name). */
  const takenNamesForRename = (entry: ProjectListEntry) => takenProjectNames(named.value, { key: entryKey(entry) })

  async function loadIcons(list: ProjectListEntry[]): Promise<void> {
    for (const url of icons.values()) URL.revokeObjectURL(url)
    icons.clear()
    for (const entry of list) {
      // Device folders would ask for permission just to show a picture; they keep the default mark.
      if (!entry.icon || entry.source === 'device') continue
      try {
        const backend = backendForEntry(entry)
        if (!(await backend.openProject(entry.path ?? entry.id))) continue
        const bytes = await backend.readFileBlob(entry.icon.split('/').filter(Boolean))
        if (bytes) icons.set(entryKey(entry), URL.createObjectURL(new Blob([bytes.slice()])))
      } catch (err) {
        console.warn('project icon could not be read:', err)
      }
    }
  }

  /** Each showing of the hub starts on "Templates" and lets its first listing pick "My Projects". */
  function beginShowing(): void {
    listedOnce = false
    tab.value = 'templates'
    search.value = ''
  }

  async function refresh(): Promise<void> {
    loading.value = true
    try {
      const list = [...(await project.listProjects())]
      if (deviceFoldersAvailable()) {
        const devices = await deviceFolderBackend().listProjects()
        list.push(...devices.map((d) => ({ ...d, source: 'device' as const })))
      }
      projects.value = list
      if (!listedOnce) {
        listedOnce = true
        if (list.length > 0) tab.value = 'projects'
      }
      void loadIcons(list)
    } catch (err) {
      console.error('Failed to list projects:', err)
      projects.value = []
    } finally {
      loading.value = false
    }
  }

  function iconOf(entry: ProjectListEntry): string | null {
    return icons.get(entryKey(entry)) ?? null
  }

  /** Opens a listed project; false when it could not be opened. */
  async function open(entry: ProjectListEntry): Promise<boolean> {
    if (entry.source === 'device') return project.openProject(entry.id, deviceFolderBackend())
    return project.openProject(entry.path ?? entry.id)
  }

  /** Browser only: asks for a folder on this device and opens it as a project. */
  async function openDeviceFolder(): Promise<boolean> {
    return project.openProject(undefined, deviceFolderBackend())
  }

  /**
   * `folder`, on the desktop: the folder the dialog showed as the project's location; without one the
   * author is asked for it here. On device folders in a browser the backend asks for the parent folder.
   */
  async function create(
    template: TemplateId,
    name: string,
    description: string,
    storage: StorageChoice,
    initGit: boolean,
    folder: string | null = null,
  ): Promise<CreateOutcome> {
    const archive = await fetchTemplateArchive(template)
    if (!archive) return { status: 'failed', message: t('hub.create.failed') }
    const onDevice = !isDesktop() && storage === 'device'
    let parent: string | undefined
    if (isDesktop()) {
      parent = folder ?? (await chooseProjectFolder()) ?? undefined
      if (!parent) return { status: 'cancelled' }
    }
    try {
      const created = await project.createProjectFromZip(name.trim(), archive, onDevice ? deviceFolderBackend() : undefined, parent)
      // a device folder's backend asks for the parent folder itself, and false is its cancel
      if (!created) return onDevice ? { status: 'cancelled' } : { status: 'failed', message: t('hub.create.failed') }
      if (parent) rememberProjectFolder(parent)
      if (description.trim()) await project.writeProjectSetting('project.description', description.trim())
      if (initGit && project.activeBackend) {
        try {
          await initialiseRepository(project.activeBackend)
        } catch (err) {
          console.error('Git initialisation failed:', err)
          return { status: 'created', gitError: err instanceof Error && err.message ? err.message : String(err) }
        }
      }
      return { status: 'created' }
    } catch (err) {
      if (isBackendError(err, 'exists')) return { status: 'failed', message: t('projectLocation.taken', { name: name.trim(), folder: parent ?? '' }) }
      console.error('Failed to create project:', err)
      return { status: 'failed', message: err instanceof Error && err.message ? err.message : t('hub.create.failed') }
    }
  }

  async function rename(entry: ProjectListEntry, newName: string): Promise<boolean> {
    let ok = false
    try {
      ok =
        entry.source === 'device'
          ? await deviceFolderBackend().renameProject(entry.id, newName.trim())
          : await project.renameProject(entry.id, newName.trim())
    } catch (err) {
      console.error('Rename project failed:', err)
    }
    await refresh()
    return ok
  }

  /** Deletes a project in browser storage, or forgets one the hub only remembers. */
  async function remove(entry: ProjectListEntry): Promise<void> {
    try {
      if (entry.source === 'device') await deviceFolderBackend().deleteProject(entry.id)
      else await project.deleteProject(entry.id)
    } catch (err) {
      console.error('Delete project failed:', err)
    }
    await refresh()
  }

  async function exportProject(entry: ProjectListEntry): Promise<boolean> {
    try {
      const backend = backendForEntry(entry)
      if (!(await backend.openProject(entry.path ?? entry.id))) return false
      return await exportOpenProject(backend, entry.name)
    } catch (err) {
      console.error('Export project failed:', err)
      return false
    }
  }

  /** Imports a ".zarvok" archive as a new project and opens it. Null on success, else the reason to show. */
  async function importArchive(file: { name: string; arrayBuffer(): Promise<ArrayBuffer> }, backend?: ProjectBackend): Promise<string | null> {
    const bytes = new Uint8Array(await file.arrayBuffer())
    const check = await checkProjectArchive(file.name, bytes)
    if (!check.ok) {
      if (check.reason === 'notZip') return t('hub.importFailed.notZip')
      if (check.reason === 'invalid') return t('hub.importFailed.invalid')
      if (check.reason === 'limit') return archiveLimitText(check.limit, check.allowed)
      return t('hub.importFailed.badName', { reason: check.detail ?? '' })
    }
    const name = uniqueProjectName(check.name, projects.value.filter((p) => p.source !== 'device').map((p) => p.id))
    try {
      const created = await project.createProjectFromZip(name, bytes, backend)
      if (!created) return isDesktop() ? null : t('hub.importFailed.failed')
    } catch (err) {
      console.error('Import failed:', err)
      return importFailureText(err)
    }
    tab.value = 'projects'
    return null
  }

  return {
    projects,
    loading,
    tab,
    search,
    filtered,
    takenNames,
    takenNamesForRename,
    beginShowing,
    refresh,
    iconOf,
    open,
    openDeviceFolder,
    create,
    defaultProjectFolder: () => defaultProjectFolder(),
    chooseProjectFolder: () => chooseProjectFolder(),
    rename,
    remove,
    exportProject,
    importArchive,
  }
})
