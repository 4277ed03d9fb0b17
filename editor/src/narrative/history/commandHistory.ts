// An undo list of commands: each entry knows how to undo and redo one change. At most `limit`
// entries are kept (the oldest is dropped), and recording after an undo discards the redo entries.

export interface HistoryEntry {
  /** Resolves to false when the step could not be carried out; the cursor then stays where it was. */
  undo(): boolean | void | Promise<boolean | void>
  redo(): boolean | void | Promise<boolean | void>
}

export const HISTORY_LIMIT = 100

export class CommandHistory {
  entries: HistoryEntry[] = []
  /** number of entries currently applied; undo steps back from here */
  cursor = 0

  constructor(readonly limit = HISTORY_LIMIT) {}

  get canUndo(): boolean {
    return this.cursor > 0
  }

  get canRedo(): boolean {
    return this.cursor < this.entries.length
  }

  record(entry: HistoryEntry): void {
    this.entries.splice(this.cursor)
    this.entries.push(entry)
    if (this.entries.length > this.limit) this.entries.splice(0, this.entries.length - this.limit)
    this.cursor = this.entries.length
  }

  async undo(): Promise<boolean> {
    if (!this.canUndo) return false
    const entry = this.entries[--this.cursor]
    if ((await entry.undo()) === false) {
      this.cursor++
      return false
    }
    return true
  }

  async redo(): Promise<boolean> {
    if (!this.canRedo) return false
    const entry = this.entries[this.cursor++]
    if ((await entry.redo()) === false) {
      this.cursor--
      return false
    }
    return true
  }

  clear(): void {
    this.entries = []
    this.cursor = 0
  }
}
