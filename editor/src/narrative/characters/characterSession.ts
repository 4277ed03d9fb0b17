// One open character file: loading it, the edited document with its unsaved flag and snapshot undo,
// and saving it with its file-meta mirror. Views bind to `state.doc` and call these operations.

import { reactive, watch, type WatchStopHandle } from 'vue'
import { SnapshotHistory } from '../history/snapshotHistory'
import { characterMetaIsStale, characterMetaProps, characterToText, freshCharacter, readCharacterText, type CharacterDocument, type CharacterReadResult } from './characterDocument'

export interface CharacterFileMeta {
  props?: Record<string, unknown>
  [field: string]: unknown
}

/** What a character window needs from the project: raw text in and out, and the file's meta. */
export interface CharacterFileAccess {
  readText(path: string[]): Promise<string | null>
  /** Writes the text; false (or a thrown error) when it failed. */
  writeText(path: string[], text: string): Promise<boolean>
  getFileMeta(path: string[]): CharacterFileMeta | undefined
  updateMeta(meta: CharacterFileMeta): Promise<unknown>
}

export type SaveStatus = 'idle' | 'saving' | 'saved' | 'error'

export interface CharacterSessionState {
  phase: 'loading' | 'ready' | 'unreadable' | 'failed'
  /** parser message (unreadable) or read failure (failed) */
  error: string
  doc: CharacterDocument | null
  dirty: boolean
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
  const state = reactive<CharacterSessionState>({ phase: 'loading', error: '', doc: null, dirty: false, saveStatus: 'idle', saveError: '' })
  const history = new SnapshotHistory(() => JSON.stringify(state.doc))
  let restoring = false
  let stopWatch: WatchStopHandle | null = null
  let savedTimer: ReturnType<typeof setTimeout> | null = null

  function adopt(doc: CharacterDocument, dirty: boolean) {
    stopWatch?.()
    state.doc = doc
    state.dirty = dirty
    state.phase = 'ready'
    state.saveStatus = 'idle'
    history.reset()
    stopWatch = watch(
      () => state.doc,
      () => {
        if (restoring) return
        state.dirty = true
        history.changed()
      },
      { deep: true, flush: 'sync' },
    )
  }

  async function load(): Promise<void> {
    state.phase = 'loading'
    let result: CharacterReadResult
    try {
      result = readCharacterText(await access.readText(path), baseNameOf(path))
    } catch (err) {
      state.phase = 'failed'
      state.error = err instanceof Error ? err.message : String(err)
      return
    }
    if (!result.ok) {
      stopWatch?.()
      state.doc = null
      state.phase = 'unreadable'
      state.error = result.error
      return
    }
    adopt(result.doc, false)
  }

  /** The author chose to give up an unreadable file's contents: start a fresh character, unsaved. */
  function replaceUnreadable(): void {
    if (state.phase !== 'unreadable') return
    adopt(freshCharacter(baseNameOf(path)), true)
  }

  function restore(snapshot: string | null): boolean {
    if (snapshot === null || !state.doc) return false
    restoring = true
    try {
      state.doc = JSON.parse(snapshot) as CharacterDocument
      state.dirty = true
    } finally {
      restoring = false
    }
    return true
  }

  async function save(): Promise<boolean> {
    if (state.phase !== 'ready' || !state.doc) return false
    const doc = state.doc
    state.saveStatus = 'saving'
    let ok: boolean
    try {
      ok = await access.writeText(path, characterToText(doc))
    } catch (err) {
      ok = false
      state.saveError = err instanceof Error ? err.message : String(err)
    }
    if (!ok) {
      state.saveStatus = 'error'
      return false
    }
    state.dirty = false
    state.saveError = ''
    state.saveStatus = 'saved'
    if (savedTimer) clearTimeout(savedTimer)
    savedTimer = setTimeout(() => {
      if (state.saveStatus === 'saved') state.saveStatus = 'idle'
    }, SAVED_STATUS_MS)
    const meta = access.getFileMeta(path)
    if (meta && characterMetaIsStale(meta.props, doc)) {
      await access.updateMeta({ ...meta, props: { ...(meta.props ?? {}), ...characterMetaProps(doc) } })
    }
    return true
  }

  return {
    state,
    history,
    load,
    save,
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
