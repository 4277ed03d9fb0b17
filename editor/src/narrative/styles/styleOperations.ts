// The project's style operations: every change rewrites styles.json at once and is one undo step.

import type { CommandHistory } from '../history/commandHistory'
import { createRecordedState, type RecordedStateAccess } from '../history/recordedState'
import { cloneStyle, duplicateStyleKey, type StyleRecord } from './styleRecord'

export interface StyleOperations {
  history: CommandHistory
  /** Replaces the style with that key in place, or appends it; `write: false` changes memory only, unrecorded. */
  addOrReplaceStyle(style: StyleRecord, options?: { write?: boolean }): Promise<boolean>
  removeStyle(key: string): Promise<boolean>
  /** Stores the style under a new key in its old place; one undo step. */
  renameStyle(oldKey: string, newKey: string): Promise<boolean>
  /** Appends a deep copy under the next free "_copy" key; gives that key, or null. */
  duplicateStyle(key: string): Promise<string | null>
  undo(): Promise<boolean>
  redo(): Promise<boolean>
}

export function createStyleOperations(access: RecordedStateAccess<StyleRecord[]>, history?: CommandHistory): StyleOperations {
  const state = createRecordedState(access, history)
  const list = () => access.read().map(cloneStyle)

  return {
    history: state.history,
    async addOrReplaceStyle(style, options = {}) {
      const next = list()
      const at = next.findIndex((s) => s.key === style.key)
      if (at >= 0) next[at] = cloneStyle(style)
      else next.push(cloneStyle(style))
      if (options.write === false) {
        state.changeUnwritten(next)
        return true
      }
      return state.change(next)
    },
    async removeStyle(key) {
      const current = list()
      const next = current.filter((s) => s.key !== key)
      if (next.length === current.length) return false
      return state.change(next)
    },
    async renameStyle(oldKey, newKey) {
      const next = list()
      const at = next.findIndex((s) => s.key === oldKey)
      if (at < 0 || (newKey !== oldKey && next.some((s) => s.key === newKey))) return false
      if (newKey === oldKey) return true
      next[at] = { ...next[at], key: newKey }
      return state.change(next)
    },
    async duplicateStyle(key) {
      const next = list()
      const source = next.find((s) => s.key === key)
      if (!source) return null
      const copyKey = duplicateStyleKey(key, next.map((s) => s.key))
      next.push({ ...cloneStyle(source), key: copyKey })
      return (await state.change(next)) ? copyKey : null
    },
    undo: state.undo,
    redo: state.redo,
  }
}
