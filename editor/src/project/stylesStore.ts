import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { NO_PROJECT_OPEN, type ProjectBackend, type ProjectPath } from './backends/projectBackend'
import { useProjectStore } from './projectStore'
import { CommandHistory } from './commandHistory'
import { backUpRootFile, createRootFileWriter, readRootFileChecked, RootFileKeptError, type RootFileProblem } from './rootFileWriter'
import { joinPath } from './backends/projectPaths'
import { jsonCopy } from '@/kit/plainValues'
import type { StyleRecord } from '@/narrative/styles/styleRecord'

export const STYLES_JSON: ProjectPath = ['styles.json']

/**
 * The project's text styles (styles.json). Every change is written at once and can be undone; the
 * file on disk is the truth, read afresh whenever a project is opened or resumed.
 */
export const useStylesStore = defineStore('projectStyles', () => {
  const styles = ref<StyleRecord[]>([])
  /**
   * What is wrong with styles.json when it could not be used. While set, the store shows nothing and
   * never writes the file: the author replaces it explicitly or leaves it as it is for the session.
   */
  const problem = ref<RootFileProblem | null>(null)
  const history = new CommandHistory()
  const historyTick = ref(0)
  const canUndoStyle = computed(() => historyTick.value >= 0 && history.canUndo)
  const canRedoStyle = computed(() => historyTick.value >= 0 && history.canRedo)
  const writer = createRootFileWriter()

  function requireBackend(): ProjectBackend {
    const backend = useProjectStore().activeBackend
    if (!backend) throw new Error(NO_PROJECT_OPEN)
    return backend
  }

  function touchHistory(): void {
    historyTick.value++
  }

  async function loadStyles(): Promise<void> {
    const from = requireBackend()
    problem.value = null
    const read = await readRootFileChecked(from, STYLES_JSON, 'styles')
    if (read.status === 'problem') problem.value = { file: joinPath(STYLES_JSON), problem: read.problem }
    styles.value = read.status === 'ok' && Array.isArray(read.value) ? (read.value as StyleRecord[]) : []
    history.clear()
    touchHistory()
  }

  function clearStyles(): void {
    styles.value = []
    problem.value = null
    writer.clear()
    history.clear()
    touchHistory()
  }

  async function writeStyles(): Promise<void> {
    if (problem.value) throw new RootFileKeptError(problem.value.file)
    await writer.write(requireBackend(), STYLES_JSON, () => JSON.stringify(styles.value, null, 2))
  }

  function putStyle(style: StyleRecord, index?: number): void {
    const list = styles.value.filter((s) => s.key !== style.key)
    const at = styles.value.findIndex((s) => s.key === style.key)
    const position = index ?? (at >= 0 ? at : list.length)
    list.splice(Math.min(position, list.length), 0, jsonCopy(style))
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
    const next = jsonCopy(style)
    const index = styles.value.findIndex((s) => s.key === next.key)
    if (index < 0 && !write) {
      putStyle(next)
      return
    }
    const previous = index >= 0 ? jsonCopy(styles.value[index]) : null
    const apply = async () => {
      putStyle(next)
      await writeStyles()
    }
    const revert = async () => {
      if (previous) putStyle(previous)
      else dropStyle(next.key)
      await writeStyles()
    }
    try {
      await apply()
    } catch (err) {
      // What is shown must be what the file holds: a style that was not written is taken back.
      if (previous) putStyle(previous, index)
      else dropStyle(next.key)
      throw err
    }
    history.record({ undo: revert, redo: apply })
    touchHistory()
  }

  async function removeStyle(key: string): Promise<boolean> {
    const index = styles.value.findIndex((s) => s.key === key)
    if (index < 0) return false
    const previous = jsonCopy(styles.value[index])
    const apply = async () => {
      dropStyle(key)
      await writeStyles()
    }
    try {
      await apply()
    } catch (err) {
      putStyle(previous, index)
      throw err
    }
    history.record({
      undo: async () => {
        putStyle(previous, index)
        await writeStyles()
      },
      redo: apply,
    })
    touchHistory()
    return true
  }

  /** The author's choice for an unusable styles.json: a backup copy beside it first, then an empty one. */
  async function replaceAfterProblem(): Promise<void> {
    const from = requireBackend()
    await backUpRootFile(from, STYLES_JSON)
    problem.value = null
    styles.value = []
    history.clear()
    touchHistory()
    await writeStyles()
  }

  async function undoStyle(): Promise<boolean> {
    const done = await history.undo()
    touchHistory()
    return done
  }

  async function redoStyle(): Promise<boolean> {
    const done = await history.redo()
    touchHistory()
    return done
  }

  return { styles, problem, replaceAfterProblem, canUndoStyle, canRedoStyle, loadStyles, clearStyles, setStyle, removeStyle, undoStyle, redoStyle }
})
