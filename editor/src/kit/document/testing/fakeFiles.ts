import type { DocumentFiles } from '../documentModel'

// Files held in memory for document tests, with the faults real storage has: writes that take time
// (so an edit can land during one), writes that fail, reads that fail, and changes made behind the
// editor's back (another program, a pull).

export class FakeFiles implements DocumentFiles {
  readonly texts = new Map<string, string>()
  private readonly times = new Map<string, number>()
  private clock = 1000
  failRead: string | null = null
  failWrite: string | null = null
  /** While set, writes wait for `release()`. */
  private gate: Promise<void> | null = null
  private open: (() => void) | null = null
  writes = 0

  constructor(files: Record<string, string> = {}) {
    for (const [path, text] of Object.entries(files)) this.put(path, text)
  }

  /** Puts a file in place as another program would: a new modification time. */
  put(path: string, text: string): void {
    this.texts.set(path, text)
    this.times.set(path, (this.clock += 1000))
  }

  text(path: string): string | undefined {
    return this.texts.get(path)
  }

  holdWrites(): void {
    this.gate = new Promise((resolve) => (this.open = resolve))
  }

  release(): void {
    this.open?.()
    this.gate = null
    this.open = null
  }

  async stat(path: string[]) {
    const key = path.join('/')
    const text = this.texts.get(key)
    if (text === undefined) return null
    return { size: new TextEncoder().encode(text).length, modified: this.times.get(key) ?? 0 }
  }

  async readFileRaw(path: string[]) {
    if (this.failRead) throw new Error(this.failRead)
    return this.texts.get(path.join('/')) ?? null
  }

  async writeFile(path: string[], data: string) {
    if (this.gate) await this.gate
    if (this.failWrite) throw new Error(this.failWrite)
    this.writes++
    this.put(path.join('/'), data)
  }
}

/** Lets pending promise callbacks run. */
export const settle = () => new Promise((resolve) => setTimeout(resolve, 0))
