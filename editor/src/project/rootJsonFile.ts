import { computed, reactive, ref, type Ref } from 'vue'
import { createDocument, initialDocumentState, type DocumentFormat, type DocumentPrompts, type DocumentTexts } from '@/kit/document/documentModel'
import { NO_PROJECT_OPEN, type ProjectBackend, type ProjectPath } from './backends/projectBackend'
import { joinPath } from './backends/projectPaths'
import { CommandHistory } from './commandHistory'
import { readProjectFile, type ProjectFileKind } from './projectFileShapes'
import { useProjectStore } from './projectStore'
import { backUpRootFile, MAX_ROOT_FILE_BYTES, RootFileKeptError, tooLargeProblem, type RootFileProblem } from './rootFileWriter'

/** How a root JSON file of `kind` opens: size-checked, shape-checked, and missing means empty. */
export function rootJsonFormat<T>(kind: ProjectFileKind, accept: (value: unknown) => T | null, empty: () => T): DocumentFormat<T> {
  return {
    parse(text) {
      const read = readProjectFile(kind, new TextEncoder().encode(text))
      if (!read.ok) return { ok: false, error: read.problem }
      const doc = accept(read.value)
      return doc === null ? { ok: false, error: 'the file does not hold what it should' } : { ok: true, doc }
    },
    serialise: (doc) => JSON.stringify(doc, null, 2),
    missing: () => empty(),
    limit: { bytes: MAX_ROOT_FILE_BYTES, problem: tooLargeProblem },
  }
}

export interface RootJsonFileOptions {
  /** The questions asked before writing over a file changed on disk (the kit's dialogs in the editor). */
  prompts: () => DocumentPrompts
  texts?: () => Partial<DocumentTexts>
}

/**
 * A root JSON file held whole in memory as one document, written on every change, with an undo
 * history of the changes. The file is the truth when the project opens; a file that cannot be used
 * is a `problem` and is never written until the author replaces it.
 *
 * A change whose write fails stays on screen, unsaved, with the reason in `saveError`: taking it
 * back would silently drop what the author just typed, and the next change, an explicit save or the
 * close question writes it. A file changed on disk since it was read is asked about before it is
 * written over.
 */
export function createRootJsonFile<T>(path: ProjectPath, kind: ProjectFileKind, accept: (value: unknown) => T | null, empty: () => T, options: RootJsonFileOptions) {
  const value = ref(empty()) as Ref<T>
  let held = false
  const state = reactive(initialDocumentState())
  const document = createDocument<T>({
    format: rootJsonFormat(kind, accept, empty),
    files: () => useProjectStore().activeBackend ?? null,
    prompts: {
      changedOnDisk: (p) => options.prompts().changedOnDisk(p),
      closeDirty: (p) => options.prompts().closeDirty(p),
    },
    texts: options.texts?.(),
    state,
    slot: {
      get: () => (held ? value.value : null),
      set: (doc) => {
        held = doc !== null
        value.value = doc ?? empty()
      },
    },
  })
  const problem = computed<RootFileProblem | null>(() => (state.phase === 'failed' ? { file: joinPath(path), problem: state.error } : null))
  const dirty = computed(() => state.phase === 'ready' && state.revision !== state.savedRevision)
  const saveError = computed(() => state.saveError)
  const history = new CommandHistory()
  const historyTick = ref(0)
  const canUndo = computed(() => historyTick.value >= 0 && history.canUndo)
  const canRedo = computed(() => historyTick.value >= 0 && history.canRedo)

  function requireBackend(): ProjectBackend {
    const backend = useProjectStore().activeBackend
    if (!backend) throw new Error(NO_PROJECT_OPEN)
    return backend
  }

  function resetHistory(): void {
    history.clear()
    historyTick.value++
  }

  async function load(): Promise<void> {
    requireBackend()
    await document.open(path)
    resetHistory()
  }

  function clear(): void {
    document.release()
    resetHistory()
  }

  /** Writes the document; a refused or failed write rejects with its reason and leaves it unsaved. */
  async function save(): Promise<void> {
    if (state.phase === 'failed') throw new RootFileKeptError(joinPath(path))
    const outcome = await document.save()
    if (outcome.ok) return
    if (outcome.reason === 'failed') throw new Error(outcome.error)
    if (outcome.reason === 'reloaded') resetHistory()
  }

  /**
   * Applies a change and writes it. The change goes into the undo history even when the write fails:
   * it is what the author sees and what the next save writes.
   */
  async function change(apply: () => void, revert: () => void): Promise<void> {
    if (state.phase === 'failed') throw new RootFileKeptError(joinPath(path))
    if (!held) throw new Error(NO_PROJECT_OPEN)
    apply()
    document.touch()
    history.record({
      undo: () => {
        revert()
        document.touch()
      },
      redo: () => {
        apply()
        document.touch()
      },
    })
    historyTick.value++
    await save()
  }

  /** The author's choice for an unusable file: a backup copy beside it first, then an empty one. */
  async function replaceAfterProblem(): Promise<void> {
    const backend = requireBackend()
    if (state.phase === 'failed' && state.failure === 'unreadable') {
      // What could not be read may be fine on disk: read it again rather than write over it.
      await load()
      if (state.phase === 'failed') throw new Error(state.error)
      return
    }
    await backUpRootFile(backend, path)
    if (state.phase === 'failed') document.replaceFailed(empty())
    resetHistory()
    await save()
  }

  /** The close question for unsaved changes; a discarded change is undone by reading the file again. */
  async function close(): Promise<boolean> {
    return document.close(
      () => void load(),
      async () => {
        try {
          await save()
          return !dirty.value
        } catch {
          return false
        }
      },
    )
  }

  // The history moves in memory first; a failed write of the result leaves it unsaved, like a change.
  async function undo(): Promise<boolean> {
    if (state.phase !== 'ready') return false
    const done = await history.undo()
    historyTick.value++
    if (done) await save()
    return done
  }

  async function redo(): Promise<boolean> {
    if (state.phase !== 'ready') return false
    const done = await history.redo()
    historyTick.value++
    if (done) await save()
    return done
  }

  return { value, problem, dirty, saveError, state, canUndo, canRedo, load, clear, change, save, close, replaceAfterProblem, undo, redo }
}
