// The chapter window's dealings with the story state: following the window's file path (asking
// before unsaved work is dropped), saving with a visible status, and snapshot undo of the whole
// chapter. The canvas only draws and edits what this holds.

import { computed, onBeforeUnmount, reactive, watch } from 'vue'
import type { ProjectBackend, ProjectPath } from '@/project/backends/projectBackend'
import { SnapshotHistory } from '../history/snapshotHistory'
import { samePath } from '../chapterFiles'
import type { useStoryStore } from '../storyStore'

export type SaveStatus = 'idle' | 'saving' | 'saved' | 'error'
export type Phase = 'loading' | 'ready' | 'failed'

export const SAVED_STATUS_MS = 2000

export interface ChapterSessionDeps {
  story: ReturnType<typeof useStoryStore>
  path: () => ProjectPath
  backend: () => ProjectBackend | null
  /** Asks whether unsaved changes of the held chapter may be dropped to open another one. */
  confirmSwitch: () => Promise<boolean>
  /** Points the window back at a path after the author kept the held chapter. */
  retarget: (path: ProjectPath) => void
  /** The text shown when the file does not exist. */
  notFoundText: () => string
  /** Called whenever a chapter has been (re)loaded into the window, fresh or kept. */
  onLoaded: (fresh: boolean) => void
}

export function useChapterSession(deps: ChapterSessionDeps) {
  const { story } = deps
  const state = reactive({ phase: 'loading' as Phase, error: '', saveStatus: 'idle' as SaveStatus, saveError: '' })
  const history = reactive(new SnapshotHistory(() => {
    story.flushPendingEdits()
    return JSON.stringify(story.editingChapter)
  })) as SnapshotHistory
  let savedTimer: ReturnType<typeof setTimeout> | null = null
  let loadRun = 0

  // Any change of the document (a drag, an edit in the node editor, a rename) schedules a snapshot.
  // Every edit goes through the story state, which counts it, so the count (and the document's
  // identity, for a chapter put back whole) says when: a deep watch walked every node of a large
  // chapter at each drag step and each key.
  watch(
    () => [story.editingChapter, story.chapterFile.revision] as const,
    () => {
      if (state.phase === 'ready') history.changed()
    },
  )

  async function load(previous: ProjectPath | undefined): Promise<void> {
    const run = ++loadRun
    const path = [...deps.path()]
    const held = story.editingChapterPath
    if (story.editingChapter && story.chapterIsDirty && held && !samePath(held, path)) {
      if (!(await deps.confirmSwitch())) {
        if (run !== loadRun) return
        deps.retarget(previous && !samePath(previous, path) ? previous : held)
        return
      }
      // The author gave these changes up: they must not come back when that chapter reopens.
      story.discardChapter()
    }
    if (run !== loadRun) return
    state.phase = 'loading'
    const result = await story.openChapter(path, deps.backend() ?? undefined)
    if (run !== loadRun) return
    if (!result.ok) {
      state.phase = 'failed'
      state.error = result.reason === 'missing' ? deps.notFoundText() : result.error
      return
    }
    if (!result.kept) {
      state.saveStatus = 'idle'
      state.saveError = ''
    }
    history.reset()
    state.phase = 'ready'
    deps.onLoaded(!result.kept)
  }

  watch(
    () => [deps.path().join('/'), deps.backend()] as const,
    (_now, before) => {
      const previous = before ? before[0].split('/') : undefined
      void load(previous)
    },
  )

  async function save(): Promise<boolean> {
    if (state.phase !== 'ready' || !story.editingChapter) return false
    if (savedTimer) clearTimeout(savedTimer)
    state.saveStatus = 'saving'
    const result = await story.saveChapter(deps.backend() ?? undefined)
    if (!result.ok) {
      if (result.reason === 'reloaded') {
        // The author took the file from disk instead: it is the document now.
        state.saveStatus = 'idle'
        state.saveError = ''
        history.reset()
        deps.onLoaded(true)
        return false
      }
      if (result.reason === 'cancelled' || result.reason === 'notReady') {
        state.saveStatus = 'idle'
        return false
      }
      state.saveStatus = 'error'
      state.saveError = result.error
      return false
    }
    state.saveStatus = 'saved'
    state.saveError = ''
    savedTimer = setTimeout(() => {
      if (state.saveStatus === 'saved') state.saveStatus = 'idle'
    }, SAVED_STATUS_MS)
    return true
  }

  function step(snapshot: string | null): void {
    if (snapshot !== null) story.restoreChapter(snapshot)
  }

  onBeforeUnmount(() => {
    history.cancel()
    if (savedTimer) clearTimeout(savedTimer)
    loadRun++
  })

  return {
    state,
    history,
    canUndo: computed(() => history.canUndo || history.pending),
    canRedo: computed(() => history.canRedo),
    load,
    save,
    undo: () => step(history.undo()),
    redo: () => step(history.redo()),
  }
}

export type ChapterSession = ReturnType<typeof useChapterSession>
