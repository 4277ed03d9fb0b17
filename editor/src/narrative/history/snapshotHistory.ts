// An undo list of whole-document snapshots (JSON text) with a cursor. A change schedules a snapshot
// 500 ms later (each further change restarts the wait); it is kept only when it differs from the
// entry at the cursor, and keeping it drops the redo side. At most 100 entries.

import { HISTORY_LIMIT } from '@/project/commandHistory'

export const SNAPSHOT_DELAY_MS = 500

export class SnapshotHistory {
  entries: string[] = []
  cursor = -1
  private timer: ReturnType<typeof setTimeout> | null = null
  /** A gesture is under way: its snapshot waits for its end, so that it is undone as one step. */
  private held = false
  private waiting = false

  constructor(
    private readonly takeSnapshot: () => string,
    readonly limit = HISTORY_LIMIT,
    readonly delayMs = SNAPSHOT_DELAY_MS,
  ) {}

  /** Starts afresh with the current state as the only entry. */
  reset(): void {
    this.cancel()
    this.entries = [this.takeSnapshot()]
    this.cursor = 0
  }

  get canUndo(): boolean {
    return this.cursor > 0
  }

  /** A change is waiting for its snapshot. */
  get pending(): boolean {
    return this.timer !== null || this.waiting
  }

  /**
   * Holds snapshots back while a gesture (a drag) runs, however long it pauses; at its end the
   * usual wait starts.
   */
  hold(on: boolean): void {
    this.held = on
    if (!on && this.waiting) this.changed()
  }

  get canRedo(): boolean {
    return this.cursor < this.entries.length - 1
  }

  /** Call after every change of the document. */
  changed(): void {
    this.cancel()
    this.timer = setTimeout(() => {
      this.timer = null
      if (this.held) this.waiting = true
      else this.record()
    }, this.delayMs)
  }

  /** Records the current state now (a pending snapshot is taken at once). */
  record(): void {
    this.cancel()
    const snapshot = this.takeSnapshot()
    if (this.entries[this.cursor] === snapshot) return
    this.entries.splice(this.cursor + 1)
    this.entries.push(snapshot)
    if (this.entries.length > this.limit) this.entries.splice(0, this.entries.length - this.limit)
    this.cursor = this.entries.length - 1
  }

  /** The snapshot to restore, or null. A change still waiting for its snapshot is recorded first. */
  undo(): string | null {
    if (this.pending) this.record()
    if (!this.canUndo) return null
    return this.entries[--this.cursor]
  }

  redo(): string | null {
    if (this.pending) this.record()
    if (!this.canRedo) return null
    return this.entries[++this.cursor]
  }

  cancel(): void {
    if (this.timer) clearTimeout(this.timer)
    this.timer = null
    this.waiting = false
  }
}
