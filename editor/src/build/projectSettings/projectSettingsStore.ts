// The project settings window's state: a form copy of project.json that edits never write through,
// whether it differs from what was loaded, and the one write that saves it all.

import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { useProjectStore } from '@/project/projectStore'
import { EDITOR_VERSION } from '@/kit/config/editorConfig'
import { useFileIndexStore } from '@/project/fileIndexStore'
import { useProjectFilesStore } from '@/project/projectFilesStore'
import { splitPath } from '@/project/backends/projectPaths'
import type { FileMeta } from '@/project/fileMetas'
import { displayNameProblem } from '@/project/projectName'
import { formSnapshot, loadForm, recordToWrite, type SettingReader } from './settingsForm'
import { CUSTOM_RESOLUTION, DISPLAY_LIMITS, RESOLUTION_PRESETS, UNSHOWN_KEYS, defaultForm, presetForSize, type SettingsForm } from './settingsSchema'
import {
  withEntryMoved,
  withEntryPath,
  withEntrySeconds,
  withPathEntry,
  withZarvokSplash,
  withoutEntry,
  withoutMadeByHumans,
} from './splashList'

export type SettingsStatus = 'closed' | 'loading' | 'ready' | 'failed'

export interface Choice {
  value: string
  label: string
  /** The stored value names something the project no longer has. */
  missing?: boolean
}

function clampWhole(value: number, limits: { min: number; max: number }, fallback: number): number {
  if (!Number.isFinite(value)) return fallback
  return Math.round(Math.min(limits.max, Math.max(limits.min, value)))
}

const byLabel = (a: Choice, b: Choice) => a.label.localeCompare(b.label)

/** Choices from index entries, with the current value kept (and marked) when nothing matches it. */
function choicesWith(current: string, choices: Choice[]): Choice[] {
  const sorted = [...choices].sort(byLabel)
  if (current && !sorted.some((c) => c.value === current)) sorted.unshift({ value: current, label: current, missing: true })
  return sorted
}

const pathLabel = (meta: FileMeta) => meta.path.replace(/^assets\//, '')

export const useProjectSettingsStore = defineStore('projectSettings', () => {
  const project = useProjectStore()

  const fileIndex = useFileIndexStore()
  const projectFiles = useProjectFilesStore()
  const form = ref<SettingsForm>(defaultForm())
  const status = ref<SettingsStatus>('closed')
  const loadError = ref('')
  const saving = ref(false)
  /** The form as last loaded or saved; what "unsaved changes" is measured against. */
  const savedSnapshot = ref('')
  const savedName = ref('')
  const resolutionPreset = ref<string>(RESOLUTION_PRESETS[0].id)

  const dirty = computed(() => status.value === 'ready' && formSnapshot(form.value) !== savedSnapshot.value)
  const nameProblem = computed(() => (status.value === 'ready' ? displayNameProblem(form.value.name, [], savedName.value) : null))
  const canSave = computed(() => dirty.value && !saving.value && !nameProblem.value)

  const read: SettingReader = (key, fallback) => project.readProjectSettings(key, fallback)

  let loadRequest = 0

  /** Fills the form from project.json; the form starts unchanged. */
  async function load(): Promise<void> {
    const request = ++loadRequest
    if (!project.activeBackend) {
      status.value = 'closed'
      return
    }
    status.value = 'loading'
    loadError.value = ''
    try {
      const loaded = await loadForm(read, project.projectName)
      if (request !== loadRequest) return
      form.value = loaded
      resolutionPreset.value = presetForSize(loaded['display.width'], loaded['display.height'])
      markSaved()
      status.value = 'ready'
    } catch (err) {
      if (request !== loadRequest) return
      loadError.value = err instanceof Error ? err.message : String(err)
      status.value = 'failed'
    }
  }

  function markSaved(): void {
    savedSnapshot.value = formSnapshot(form.value)
    savedName.value = form.value.name
  }

  /** Forgets the form (the window closed); the next opening reads project.json again. */
  function reset(): void {
    loadRequest++
    form.value = defaultForm()
    status.value = 'closed'
    loadError.value = ''
    savedSnapshot.value = ''
  }

  /**
   * Writes the whole form in one write of project.json, takes over the name and re-reads the module
   * flags. False when there is nothing to save or the name is not acceptable; a failed write rejects.
   */
  async function save(): Promise<boolean> {
    if (status.value !== 'ready' || saving.value) return false
    if (nameProblem.value) throw new Error(nameProblem.value)
    saving.value = true
    try {
      const record = await recordToWrite(form.value, read)
      await project.writeProjectSettings(record)
      project.projectName = record.name as string
      await project.readModules()
      const values = form.value as unknown as Record<string, unknown>
      for (const key of UNSHOWN_KEYS) values[key] = record[key]
      form.value.name = record.name as string
      form.value['project.zarvokVersion'] = EDITOR_VERSION
      markSaved()
      return true
    } finally {
      saving.value = false
    }
  }

  // --- edits that touch more than one field -----------------------------------------------------

  function choosePreset(id: string): void {
    resolutionPreset.value = id
    const preset = RESOLUTION_PRESETS.find((p) => p.id === id)
    if (!preset) return
    form.value['display.width'] = preset.width
    form.value['display.height'] = preset.height
  }

  /** A custom size, kept within the limits the fields offer. */
  function setDisplaySize(width: number, height: number): void {
    form.value['display.width'] = clampWhole(width, DISPLAY_LIMITS.width, form.value['display.width'])
    form.value['display.height'] = clampWhole(height, DISPLAY_LIMITS.height, form.value['display.height'])
    resolutionPreset.value = CUSTOM_RESOLUTION
  }

  function setGenerativeAIUsed(used: boolean): void {
    form.value['project.generativeAIUsed'] = used
    if (used) form.value['build.splashScreens'] = withoutMadeByHumans(form.value['build.splashScreens'])
  }

  const splash = {
    addScene: () => (form.value['build.splashScreens'] = withPathEntry(form.value['build.splashScreens'])),
    addZarvok: () => (form.value['build.splashScreens'] = withZarvokSplash(form.value['build.splashScreens'])),
    remove: (i: number) => (form.value['build.splashScreens'] = withoutEntry(form.value['build.splashScreens'], i)),
    move: (i: number, delta: number) => (form.value['build.splashScreens'] = withEntryMoved(form.value['build.splashScreens'], i, delta)),
    setPath: (i: number, path: string) => (form.value['build.splashScreens'] = withEntryPath(form.value['build.splashScreens'], i, path)),
    setSeconds: (i: number, s: number) => (form.value['build.splashScreens'] = withEntrySeconds(form.value['build.splashScreens'], i, s)),
  }

  // --- what the pickers offer -------------------------------------------------------------------

  /** Scenes that are not sub-scenes, by file base name (the start scene is stored so). */
  const startSceneChoices = computed<Choice[]>(() => {
    const names = [...new Set(fileIndex.getFilesOfType('scene').map((m) => m.name))]
    return choicesWith(
      form.value['build.startScene'],
      names.map((n) => ({ value: n, label: n })),
    )
  })

  /** Scenes a splash entry can play, by project path. */
  function splashSceneChoices(current: string): Choice[] {
    return choicesWith(
      current,
      fileIndex.getFilesOfType('scene').map((m) => ({ value: m.path, label: pathLabel(m) })),
    )
  }

  const iconChoices = computed<Choice[]>(() =>
    choicesWith(
      form.value['project.icon'],
      fileIndex.getFilesOfType('image').map((m) => ({ value: m.path, label: pathLabel(m) })),
    ),
  )

  /** An address to show a project picture; give it back with `releasePictureUrl`. */
  async function pictureUrl(path: string): Promise<string | null> {
    const backend = project.activeBackend
    if (!backend || !path) return null
    try {
      return await backend.getFileUrl(splitPath(path))
    } catch {
      return null
    }
  }

  function releasePictureUrl(url: string): void {
    project.activeBackend?.revokeFileUrl(url)
  }

  /** Re-scans the project's files, keeping the build flags and properties of files still there. */
  async function rebuildFileIndex(): Promise<number> {
    await fileIndex.rebuildFileMetas({ keepEntryData: true })
    await projectFiles.refreshFileListing()
    return fileIndex.fileMetas.length
  }

  return {
    form,
    status,
    loadError,
    saving,
    dirty,
    nameProblem,
    canSave,
    resolutionPreset,
    load,
    reset,
    save,
    choosePreset,
    setDisplaySize,
    setGenerativeAIUsed,
    splash,
    startSceneChoices,
    splashSceneChoices,
    iconChoices,
    pictureUrl,
    releasePictureUrl,
    rebuildFileIndex,
  }
})
