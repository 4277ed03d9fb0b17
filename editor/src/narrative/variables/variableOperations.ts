// The project's variable operations: every change rewrites variables.json at once and is one undo step.

import type { CommandHistory } from '../history/commandHistory'
import { createRecordedState, type RecordedStateAccess } from '../history/recordedState'

export type VariableMap = Record<string, unknown>

export interface VariableOperations {
  history: CommandHistory
  /** Adds the variable at the end, or replaces its value in place. */
  setVariable(name: string, value: unknown): Promise<boolean>
  removeVariable(name: string): Promise<boolean>
  undo(): Promise<boolean>
  redo(): Promise<boolean>
}

export function createVariableOperations(access: RecordedStateAccess<VariableMap>, history?: CommandHistory): VariableOperations {
  const state = createRecordedState(access, history)
  return {
    history: state.history,
    setVariable(name, value) {
      return state.change({ ...access.read(), [name]: value })
    },
    async removeVariable(name) {
      const current = access.read()
      if (!Object.prototype.hasOwnProperty.call(current, name)) return false
      const next = { ...current }
      delete next[name]
      return state.change(next)
    },
    undo: state.undo,
    redo: state.redo,
  }
}
