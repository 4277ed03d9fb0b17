// A piece of project state that is written to its file at once on every change and whose changes
// form a command history (styles, variables). Each entry holds the whole value before and after the
// change, so undo and redo restore it exactly, order included.

import { CommandHistory } from './commandHistory'

export interface RecordedStateAccess<T> {
  read(): T
  replace(value: T): void
  /** Writes the value to its file; false when the write failed. */
  write(value: T): Promise<boolean>
}

function copy<T>(value: T): T {
  return JSON.parse(JSON.stringify(value)) as T
}

export interface RecordedState<T> {
  history: CommandHistory
  /** Applies `next`, writes it and records one history entry; on a failed write nothing changes. */
  change(next: T): Promise<boolean>
  /** Applies `next` in memory only: no write, no history entry. */
  changeUnwritten(next: T): void
  undo(): Promise<boolean>
  redo(): Promise<boolean>
}

export function createRecordedState<T>(access: RecordedStateAccess<T>, history = new CommandHistory()): RecordedState<T> {
  async function apply(value: T, fallback: T): Promise<boolean> {
    access.replace(copy(value))
    if (await access.write(copy(value))) return true
    access.replace(copy(fallback))
    return false
  }

  return {
    history,
    async change(next) {
      const before = copy(access.read())
      const after = copy(next)
      if (!(await apply(after, before))) return false
      history.record({ undo: () => apply(before, after), redo: () => apply(after, before) })
      return true
    },
    changeUnwritten(next) {
      access.replace(copy(next))
    },
    undo: () => history.undo(),
    redo: () => history.redo(),
  }
}
