// Undo list of commands: each entry knows how to undo and redo one change. Recording after an undo
// drops the undone entries; the oldest entries fall off beyond the limit.

export interface Command {
  undo(): void | Promise<void>
  redo(): void | Promise<void>
}

export const HISTORY_LIMIT = 100

export class CommandHistory {
  private entries: Command[] = []
  private cursor = 0

  constructor(private readonly limit = HISTORY_LIMIT) {}

  record(command: Command): void {
    this.entries.splice(this.cursor)
    this.entries.push(command)
    if (this.entries.length > this.limit) this.entries.splice(0, this.entries.length - this.limit)
    this.cursor = this.entries.length
  }

  get canUndo(): boolean {
    return this.cursor > 0
  }

  get canRedo(): boolean {
    return this.cursor < this.entries.length
  }

  get size(): number {
    return this.entries.length
  }

  async undo(): Promise<boolean> {
    if (!this.canUndo) return false
    this.cursor--
    await this.entries[this.cursor].undo()
    return true
  }

  async redo(): Promise<boolean> {
    if (!this.canRedo) return false
    await this.entries[this.cursor].redo()
    this.cursor++
    return true
  }

  clear(): void {
    this.entries = []
    this.cursor = 0
  }
}
