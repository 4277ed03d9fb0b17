// The project settings window's state: a form copy of project.json that edits never write through,
// whether it differs from what was last written, and the one write that saves it all. The form is a
// document: a project.json that cannot be read is an error (never a form of defaults that a save
// would write over it), and a file changed by another program since is asked about before saving.

import { defineStore } from 'pinia'
import { computed, reactive, ref, watch } from 'vue'
import { createDocument, initialDocumentState, type DocumentFiles, type DocumentFormat } from '@/kit/document/documentModel'
import { dialogPrompts, documentTexts } from '@/kit/document/documentPrompts'
import { isPlainObject } from '@/kit/plainValues'
import { MAX_ROOT_FILE_BYTES, tooLargeProblem } from '@/project/rootFileWriter'
import { useProjectStore } from '@/project/projectStore'
import { EDITOR_VERSION } from '@/kit/config/editorConfig'
import { useFileIndexStore } from '@/project/fileIndexStore'
import { useProjectFilesStore } from '@/project/projectFilesStore'
import { splitPath } from '@/project/backends/projectPaths'
import type { FileMeta } from '@/project/fileMetas'
import { displayNameProblem } from '@/project/projectName'
import { formFromRecord, formSnapshot, recordToWrite, type SettingReader } from './settingsForm'
import { CUSTOM_RESOLUTION, DISPLAY_LIMITS, FORM_KEYS, RESOLUTION_PRESETS, UNSHOWN_KEYS, defaultForm, presetForSize, type SettingsForm } from './settingsSchema'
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

const PROJECT_JSON = ['project.json']

/** project.json as the settings form: checked when read, and the form's keys when written. */
export function settingsFormat(projectName: () => string): DocumentFormat<SettingsForm> {
  return {
    parse(text) {
      let value: unknown
      try {
        value = JSON.parse(text)
      } catch (err) {
        return { ok: false, error: `project.json is not valid JSON: ${err instanceof Error ? err.message : String(err)}` }
      }
      if (!isPlainObject(value)) return { ok: false, error: 'project.json does not hold a JSON object' }
      return { ok: true, doc: formFromRecord(value, projectName()) }
    },
    serialise: (form) => {
      const values = form as unknown as Record<string, unknown>
      return JSON.stringify(Object.fromEntries(FORM_KEYS.filter((k) => !UNSHOWN_KEYS.includes(k)).map((k) => [k, values[k]])))
    },
    missing: () => formFromRecord({}, projectName()),
    limit: { bytes: MAX_ROOT_FILE_BYTES, problem: (size) => `project.json: ${tooLargeProblem(size)}` },
  }
}

export const useProjectSettingsStore = defineStore('projectSettings', () => {
  const project = useProjectStore()

  const fileIndex = useFileIndexStore()
  const projectFiles = useProjectFilesStore()
  const form = ref<SettingsForm>(defaultForm())
  const saving = ref(false)
  /** The form as last loaded or written; what "unsaved changes" is measured against. */
  const savedSnapshot = ref('')
  const savedName = ref('')
  const resolutionPreset = ref<string>(RESOLUTION_PRESETS[0].id)

  const read: SettingReader = (key, fallback) => project.readProjectSettings(key, fallback)

  // project.json is read straight from disk (and the project store's copy forgotten, so both agree),
  // and written through the project store, which keeps the keys this form does not hold.
  const files = (): DocumentFiles | null => {
    const backend = project.activeBackend
    if (!backend) return null
    return {
      stat: (path) => backend.stat(path),
      readFileRaw: (path) => {
        project.forgetSettings()
        return backend.readFileRaw(path)
      },
      // The keys the form does not show are taken as the project store holds them at this moment.
      writeFile: async (_path, text) => project.writeProjectSettings(await recordToWrite(JSON.parse(text) as SettingsForm, read)),
    }
  }

  const state = reactive(initialDocumentState())
  let held = false
  const document = createDocument<SettingsForm>({
    format: settingsFormat(() => project.projectName),
    files,
    prompts: dialogPrompts,
    texts: documentTexts(),
    state,
    slot: {
      get: () => (held ? form.value : null),
      set: (doc) => {
        held = doc !== null
        form.value = doc ?? defaultForm()
      },
    },
  })

  const status = computed<SettingsStatus>(() => (state.phase === 'idle' ? 'closed' : state.phase))
  const loadError = computed(() => state.error)
  const dirty = computed(() => state.phase === 'ready' && formSnapshot(form.value) !== savedSnapshot.value)
  const nameProblem = computed(() => (status.value === 'ready' ? displayNameProblem(form.value.name, [], savedName.value) : null))
  const canSave = computed(() => dirty.value && !saving.value && !nameProblem.value)

  // The model counts edits; an edit that brings the form back to what was written counts as none.
  watch(
    () => (state.phase === 'ready' ? formSnapshot(form.value) : null),
    (snapshot) => {
      if (snapshot === null) return
      if (snapshot === savedSnapshot.value) state.savedRevision = state.revision
      else document.touch()
    },
    { flush: 'sync' },
  )

  // Writes of project.json by other parts of this editor (the build panel, the splash migration) are
  // not changes "on disk" to ask about.
  watch(
    () => project.projectJsonWritten,
    (identity) => {
      if (identity && state.phase === 'ready') state.identity = identity
    },
    { flush: 'sync' },
  )

  /** Fills the form from project.json; the form starts unchanged. */
  async function load(): Promise<void> {
    if (!project.activeBackend) {
      document.release()
      return
    }
    markSaved(defaultForm())
    if (await document.open(PROJECT_JSON)) {
      markSaved(form.value)
      state.savedRevision = state.revision
      resolutionPreset.value = presetForSize(form.value['display.width'], form.value['display.height'])
    }
  }

  function markSaved(written: SettingsForm): void {
    savedSnapshot.value = formSnapshot(written)
    savedName.value = written.name
  }

  /** Forgets the form (the window closed); the next opening reads project.json again. */
  function reset(): void {
    document.release()
    savedSnapshot.value = ''
  }

  /**
   * Writes the whole form in one write of project.json, takes over the name and re-reads the module
   * flags. False when nothing was written (nothing to save, or the author cancelled or reloaded); a
   * name that is not acceptable or a failed write rejects, and the form stays unsaved.
   */
  async function save(): Promise<boolean> {
    if (status.value !== 'ready' || saving.value) return false
    if (nameProblem.value) throw new Error(nameProblem.value)
    saving.value = true
    try {
      // What is written is the form as it is now; an edit made while the write runs stays unsaved.
      const written: SettingsForm = JSON.parse(JSON.stringify(form.value))
      written.name = written.name.trim()
      const outcome = await document.save()
      if (!outcome.ok) {
        if (outcome.reason === 'failed') throw new Error(outcome.error)
        if (outcome.reason === 'reloaded') await load()
        return false
      }
      project.projectName = written.name
      await project.readModules()
      const values = written as unknown as Record<string, unknown>
      for (const key of UNSHOWN_KEYS) values[key] = await read<unknown>(key, values[key])
      values['project.zarvokVersion'] = EDITOR_VERSION
      markSaved(written)
      // The form takes the written name and the keys it does not show, without counting as an edit.
      const current = form.value as unknown as Record<string, unknown>
      if (current.name === written.name || (current.name as string).trim() === written.name) current.name = written.name
      for (const key of UNSHOWN_KEYS) current[key] = values[key]
      current['project.zarvokVersion'] = EDITOR_VERSION
      return true
    } finally {
      saving.value = false
    }
  }

  /** The close question for an unsaved form; false keeps the window open. */
  function close(saveWith: () => Promise<boolean>): Promise<boolean> {
    if (!dirty.value) return Promise.resolve(true)
    return document.close(undefined, saveWith)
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
    close,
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
