import { defineStore } from 'pinia'
import type { ProjectPath } from './backends/projectBackend'
import { createRootJsonFile } from './rootJsonFile'
import { dialogPrompts, documentTexts } from '@/kit/document/documentPrompts'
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
 * and can be undone; the file on disk is the truth, read afresh whenever a project is opened or
 * resumed. An unusable file is reported in `problem` and never written until the author replaces it;
 * a change that could not be written stays, unsaved, with the reason in `saveError`.
 */
export const useVariablesStore = defineStore('projectVariables', () => {
  const file = createRootJsonFile<Record<string, unknown>>(VARIABLES_JSON, 'variables', (v) => (isPlainObject(v) ? v : null), () => ({}), {
    prompts: () => dialogPrompts,
    texts: documentTexts,
  })
  const variables = file.value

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
    await file.change(
      () => restoreVariable(name, has, value, position),
      () => restoreVariable(name, had, previous, position),
    )
  }

  function setVariable(name: string, value: unknown): Promise<void> {
    return changeVariable(name, true, jsonCopy(value))
  }

  async function removeVariable(name: string): Promise<boolean> {
    if (!Object.prototype.hasOwnProperty.call(variables.value, name)) return false
    await changeVariable(name, false, undefined)
    return true
  }

  return {
    variables,
    problem: file.problem,
    dirty: file.dirty,
    saveError: file.saveError,
    replaceAfterProblem: file.replaceAfterProblem,
    canUndoVariable: file.canUndo,
    canRedoVariable: file.canRedo,
    loadVariables: file.load,
    clearVariables: file.clear,
    setVariable,
    removeVariable,
    undoVariable: file.undo,
    redoVariable: file.redo,
    saveVariables: file.save,
    closeVariables: file.close,
  }
})
