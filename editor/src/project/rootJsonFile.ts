import { computed, ref, type Ref } from 'vue'
import { NO_PROJECT_OPEN, type ProjectBackend, type ProjectPath } from './backends/projectBackend'
import { joinPath } from './backends/projectPaths'
import { CommandHistory } from './commandHistory'
import type { ProjectFileKind } from './projectFileShapes'
import { useProjectStore } from './projectStore'
import { backUpRootFile, createRootFileWriter, readRootFileChecked, RootFileKeptError, type RootFileProblem } from './rootFileWriter'

/**
 * A root JSON file held whole in memory and rewritten on every change, with an undo history of the
 * changes and the problem that kept an unusable file from being used. While a problem is set the
 * file is never written: the author replaces it explicitly or leaves it as it is for the session.
 */
export function createRootJsonFile<T>(path: ProjectPath, kind: ProjectFileKind, accept: (value: unknown) => T | null, empty: () => T) {
  const value = ref(empty()) as Ref<T>
  const problem = ref<RootFileProblem | null>(null)
  const history = new CommandHistory()
  const historyTick = ref(0)
  const canUndo = computed(() => historyTick.value >= 0 && history.canUndo)
  const canRedo = computed(() => historyTick.value >= 0 && history.canRedo)
  const writer = createRootFileWriter()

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
    const from = requireBackend()
    problem.value = null
    const read = await readRootFileChecked(from, path, kind)
    if (read.status === 'problem') problem.value = { file: joinPath(path), problem: read.problem }
    value.value = (read.status === 'ok' ? accept(read.value) : null) ?? empty()
    resetHistory()
  }

  function clear(): void {
    value.value = empty()
    problem.value = null
    writer.clear()
    resetHistory()
  }

  async function write(): Promise<void> {
    if (problem.value) throw new RootFileKeptError(problem.value.file)
    await writer.write(requireBackend(), path, () => JSON.stringify(value.value, null, 2))
  }

  /**
   * Applies a change and writes it; a change that could not be written is taken back (what is shown
   * must be what the file holds), otherwise it goes into the undo history.
   */
  async function change(apply: () => void, revert: () => void): Promise<void> {
    apply()
    try {
      await write()
    } catch (err) {
      revert()
      throw err
    }
    history.record({
      undo: async () => {
        revert()
        await write()
      },
      redo: async () => {
        apply()
        await write()
      },
    })
    historyTick.value++
  }

  /** The author's choice for an unusable file: a backup copy beside it first, then an empty one. */
  async function replaceAfterProblem(): Promise<void> {
    await backUpRootFile(requireBackend(), path)
    problem.value = null
    value.value = empty()
    resetHistory()
    await write()
  }

  async function undo(): Promise<boolean> {
    const done = await history.undo()
    historyTick.value++
    return done
  }

  async function redo(): Promise<boolean> {
    const done = await history.redo()
    historyTick.value++
    return done
  }

  return { value, problem, canUndo, canRedo, load, clear, change, replaceAfterProblem, undo, redo }
}
