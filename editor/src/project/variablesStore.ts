import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { NO_PROJECT_OPEN, type ProjectBackend, type ProjectPath } from './backends/projectBackend'
import { useProjectStore } from './projectStore'
import { CommandHistory } from './commandHistory'
import { backUpRootFile, createRootFileWriter, readRootFileChecked, RootFileKeptError, type RootFileProblem } from './rootFileWriter'
import { joinPath } from './backends/projectPaths'
import { isPlainObject, jsonCopy } from '@/kit/plainValues'

export const VARIABLES_JSON: ProjectPath = ['variables.json']

/** `record` with `key` set to `value` at position `index` (key order matters in the written file). */
function withEntryAt(record: Record<string, unknown>, key: string, value: unknown, index: number): Record<string, unknown> {
  const entries = Object.entries(record).filter(([k]) => k !== key)
  entries.splice(Math.min(index, entries.length), 0, [key, value])
  return Object.fromEntries(entries)
}

/**
 * The project's variables (variables.json): name to starting value. Every change is written at once
 * and can be undone; the file on disk is the truth, read afresh whenever a project is opened or resumed.
 */
export const useVariablesStore = defineStore('projectVariables', () => {
  const variables = ref<Record<string, unknown>>({})
  /**
   * What is wrong with variables.json when it could not be used. While set, the store shows nothing and
   * never writes the file: the author replaces it explicitly or leaves it as it is for the session.
   */
  const problem = ref<RootFileProblem | null>(null)
  const history = new CommandHistory()
  const historyTick = ref(0)
  const canUndoVariable = computed(() => historyTick.value >= 0 && history.canUndo)
  const canRedoVariable = computed(() => historyTick.value >= 0 && history.canRedo)
  const writer = createRootFileWriter()

  function requireBackend(): ProjectBackend {
    const backend = useProjectStore().activeBackend
    if (!backend) throw new Error(NO_PROJECT_OPEN)
    return backend
  }

  function touchHistory(): void {
    historyTick.value++
  }

  async function loadVariables(): Promise<void> {
    const from = requireBackend()
    problem.value = null
    const read = await readRootFileChecked(from, VARIABLES_JSON, 'variables')
    if (read.status === 'problem') problem.value = { file: joinPath(VARIABLES_JSON), problem: read.problem }
    variables.value = read.status === 'ok' && isPlainObject(read.value) ? (read.value as Record<string, unknown>) : {}
    history.clear()
    touchHistory()
  }

  function clearVariables(): void {
    variables.value = {}
    problem.value = null
    writer.clear()
    history.clear()
    touchHistory()
  }

  async function writeVariables(): Promise<void> {
    if (problem.value) throw new RootFileKeptError(problem.value.file)
    await writer.write(requireBackend(), VARIABLES_JSON, () => JSON.stringify(variables.value, null, 2))
  }

  function restoreVariable(name: string, had: boolean, value: unknown, index: number): void {
    if (had) variables.value = withEntryAt(variables.value, name, jsonCopy(value), index)
    else {
      const next = { ...variables.value }
      delete next[name]
      variables.value = next
    }
  }

  async function changeVariable(name: string, has: boolean, value: unknown): Promise<void> {
    const keys = Object.keys(variables.value)
    const index = keys.indexOf(name)
    const had = index >= 0
    const previous = had ? jsonCopy(variables.value[name]) : undefined
    const position = had ? index : keys.length
    const apply = async () => {
      restoreVariable(name, has, value, position)
      await writeVariables()
    }
    try {
      await apply()
    } catch (err) {
      // The card must show what the file holds: a value that was not written is taken back.
      restoreVariable(name, had, previous, position)
      throw err
    }
    history.record({
      undo: async () => {
        restoreVariable(name, had, previous, position)
        await writeVariables()
      },
      redo: apply,
    })
    touchHistory()
  }

  function setVariable(name: string, value: unknown): Promise<void> {
    return changeVariable(name, true, jsonCopy(value))
  }

  async function removeVariable(name: string): Promise<boolean> {
    if (!Object.prototype.hasOwnProperty.call(variables.value, name)) return false
    await changeVariable(name, false, undefined)
    return true
  }

  /** The author's choice for an unusable variables.json: a backup copy beside it first, then an empty one. */
  async function replaceAfterProblem(): Promise<void> {
    const from = requireBackend()
    await backUpRootFile(from, VARIABLES_JSON)
    problem.value = null
    variables.value = {}
    history.clear()
    touchHistory()
    await writeVariables()
  }

  async function undoVariable(): Promise<boolean> {
    const done = await history.undo()
    touchHistory()
    return done
  }

  async function redoVariable(): Promise<boolean> {
    const done = await history.redo()
    touchHistory()
    return done
  }

  return {
    variables,
    problem,
    replaceAfterProblem,
    canUndoVariable,
    canRedoVariable,
    loadVariables,
    clearVariables,
    setVariable,
    removeVariable,
    undoVariable,
    redoVariable,
  }
})
