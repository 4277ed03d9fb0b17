// One open character file: the document (opening, change count, checked save, changed-on-disk and
// close questions come from the kit's document model), the form's snapshot undo, and the file-meta
// mirror written after a save. Views bind to `state.doc` and call these operations.

import { reactive, watch, type WatchStopHandle } from 'vue'
import { createDocument, type DocumentFiles, type DocumentPrompts, type DocumentTexts } from '@/kit/document/documentModel'
import { SnapshotHistory } from '../history/snapshotHistory'
import { characterFormat, characterMetaIsStale, characterMetaProps, freshCharacter, type CharacterDocument } from './characterDocument'

export interface CharacterFileMeta {
  props?: Record<string, unknown>
  [field: string]: unknown
}

/** What a character window needs from the project: its files, the file's meta, and the author's answers. */
export interface CharacterFileAccess {
  files: () => DocumentFiles | null
  getFileMeta(path: string[]): CharacterFileMeta | undefined
  updateMeta(meta: CharacterFileMeta): Promise<unknown>
  prompts: DocumentPrompts
  texts?: Partial<DocumentTexts>
}

export type SaveStatus = 'idle' | 'saving' | 'saved' | 'error'

export interface CharacterSessionState {
  /** unreadable: the file holds something that is not a character (it may be replaced); failed: it could not be read */
  phase: 'loading' | 'ready' | 'unreadable' | 'failed'
  error: string
  doc: CharacterDocument | null
  readonly dirty: boolean
  saveStatus: SaveStatus
  saveError: string
}

export const SAVED_STATUS_MS = 2000

export function baseNameOf(path: readonly string[]): string {
  const file = path.at(-1) ?? ''
  const dot = file.lastIndexOf('.')
  return dot > 0 ? file.slice(0, dot) : file
}

export function createCharacterSession(path: string[], access: CharacterFileAccess) {
  const holder = reactive<{ doc: CharacterDocument | null }>({ doc: null })
  const document = createDocument<CharacterDocument>({
    format: characterFormat,
    files: access.files,
    prompts: access.prompts,
    texts: access.texts,
    slot: { get: () => holder.doc as CharacterDocument | null, set: (doc) => (holder.doc = doc) },
  })
  const model = document.state
  const view = reactive({ saveStatus: 'idle' as SaveStatus })
  const state = reactive({
    get phase(): CharacterSessionState['phase'] {
      if (model.phase === 'ready') return 'ready'
      if (model.phase === 'failed') return model.failure === 'unparsable' ? 'unreadable' : 'failed'
      return 'loading'
    },
    get error() {
      return model.error
    },
    get doc() {
      return holder.doc as CharacterDocument | null
    },
    set doc(doc: CharacterDocument | null) {
      holder.doc = doc
    },
    get dirty() {
      return model.revision !== model.savedRevision
    },
    get saveStatus() {
      return view.saveStatus
    },
    set saveStatus(s: SaveStatus) {
      view.saveStatus = s
    },
    get saveError() {
      return model.saveError
    },
  }) as CharacterSessionState
  const history = new SnapshotHistory(() => JSON.stringify(holder.doc))
  let restoring = false
  let stopWatch: WatchStopHandle | null = null
  let savedTimer: ReturnType<typeof setTimeout> | null = null

  function follow() {
    stopWatch?.()
    view.saveStatus = 'idle'
    history.reset()
    stopWatch = watch(
      () => holder.doc,
      () => {
        if (restoring || !holder.doc) return
        document.touch()
        history.changed()
      },
      { deep: true, flush: 'sync' },
    )
  }

  async function load(): Promise<void> {
    stopWatch?.()
    if (await document.open(path)) follow()
  }

  /** The author chose to give up a file that is not a character: start a fresh one, unsaved. */
  function replaceUnreadable(): void {
    if (state.phase !== 'unreadable') return
    restoring = true
    try {
      document.replaceFailed(freshCharacter(baseNameOf(path)))
    } finally {
      restoring = false
    }
    follow()
  }

  function restore(snapshot: string | null): boolean {
    if (snapshot === null || !holder.doc) return false
    restoring = true
    try {
      holder.doc = JSON.parse(snapshot) as CharacterDocument
    } finally {
      restoring = false
    }
    document.touch()
    return true
  }

  async function save(): Promise<boolean> {
    if (state.phase !== 'ready' || !holder.doc) return false
    const doc = holder.doc
    view.saveStatus = 'saving'
    const result = await document.save()
    if (!result.ok) {
      view.saveStatus = result.reason === 'failed' ? 'error' : 'idle'
      if (result.reason === 'reloaded') follow()
      return false
    }
    view.saveStatus = 'saved'
    if (savedTimer) clearTimeout(savedTimer)
    savedTimer = setTimeout(() => {
      if (view.saveStatus === 'saved') view.saveStatus = 'idle'
    }, SAVED_STATUS_MS)
    const meta = access.getFileMeta(path)
    if (meta && characterMetaIsStale(meta.props, doc)) {
      await access.updateMeta({ ...meta, props: { ...(meta.props ?? {}), ...characterMetaProps(doc) } })
    }
    return true
  }

  /** Asks about unsaved changes (Save, Discard, Cancel); true when the window may close. */
  function close(): Promise<boolean> {
    return document.close()
  }

  return {
    state,
    document,
    history,
    load,
    save,
    close,
    replaceUnreadable,
    undo: () => restore(history.undo()),
    redo: () => restore(history.redo()),
    dispose() {
      stopWatch?.()
      history.cancel()
      if (savedTimer) clearTimeout(savedTimer)
    },
  }
}
