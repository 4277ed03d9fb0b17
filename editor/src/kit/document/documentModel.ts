import { reactive } from 'vue'

// One open file of an editor: how it is opened, how its changes are counted, how it is saved over
// the file it came from and how it is closed. Every editor that holds a file keeps its document
// through this, so that none of them can show a broken file as an empty one, lose an edit typed
// during a save, write while the file is still loading, or overwrite a file that changed on disk.

/** The little of the project's storage a document needs; the project backend is one. */
export interface DocumentFiles {
  stat(path: string[]): Promise<{ size: number; modified: number } | null>
  readFileRaw(path: string[]): Promise<string | null>
  writeFile(path: string[], data: string): Promise<void>
}

/** The file as it was on disk when read or last written: a different one means someone else wrote it. */
export interface DiskIdentity {
  size: number
  modified: number
}

export type ParseResult<T> = { ok: true; doc: T } | { ok: false; error: string }

/** How an editor turns its file's text into its document and back. */
export interface DocumentFormat<T> {
  /** A reason in `error` when the text does not parse or has the wrong shape. */
  parse(text: string, path: string[]): ParseResult<T>
  serialise(doc: T): string
  /** What a file that does not exist stands for; without this a missing file is an error. */
  missing?(path: string[]): T | null
  /** Files above `bytes` are refused unread (its size is asked first), with `problem` as the reason. */
  limit?: { bytes: number; problem(size: number): string }
}

export type ConflictChoice = 'reload' | 'overwrite' | 'cancel'
export type CloseChoice = 'save' | 'discard' | 'cancel'

/** The questions a document asks the author (the kit's dialogs in the editor, answers in tests). */
export interface DocumentPrompts {
  /** The file changed on disk since it was opened or saved; asked before saving over it. */
  changedOnDisk(path: string[]): Promise<ConflictChoice>
  /** The document has unsaved changes and its window is closing. */
  closeDirty(path: string[]): Promise<CloseChoice>
}

export type DocumentPhase = 'idle' | 'loading' | 'ready' | 'failed'
export type OpenFailure = 'missing' | 'unreadable' | 'unparsable'

export type SaveOutcome =
  | { ok: true }
  /** not written: nothing open, still loading, the author cancelled, or the file was reloaded instead */
  | { ok: false; reason: 'notReady' | 'cancelled' | 'reloaded' }
  | { ok: false; reason: 'failed'; error: string }

/** Where the document lives: the model's own slot, or a store field that is persisted elsewhere. */
export interface DocumentSlot<T> {
  get(): T | null
  set(doc: T | null): void
}

export interface DocumentOptions<T> {
  format: DocumentFormat<T>
  files: () => DocumentFiles | null
  prompts: DocumentPrompts
  slot?: DocumentSlot<T>
  /** Fixed texts for failures the model finds itself (catalogue texts in the editor). */
  texts?: Partial<DocumentTexts>
  /** The state object to keep, for a store that persists it (see `initialDocumentState`). */
  state?: DocumentState
}

export interface DocumentTexts {
  notFound: string
  noProject: string
  notWritten: string
}

const DEFAULT_TEXTS: DocumentTexts = {
  notFound: 'The file does not exist.',
  noProject: 'No project is open.',
  notWritten: 'The file was not written.',
}

export interface DocumentState {
  phase: DocumentPhase
  path: string[] | null
  /** why the file could not be opened */
  error: string
  failure: OpenFailure | null
  /** bumped by every edit */
  revision: number
  /** the revision the last successful save started from */
  savedRevision: number
  saving: boolean
  /** why the last save failed; "" after a successful one */
  saveError: string
  identity: DiskIdentity | null
}

export function initialDocumentState(): DocumentState {
  return { phase: 'idle', path: null, error: '', failure: null, revision: 0, savedRevision: 0, saving: false, saveError: '', identity: null }
}

export type ReadResult<T> = { ok: true; doc: T; identity: DiskIdentity | null } | { ok: false; failure: OpenFailure; error: string }

export function errorText(err: unknown): string {
  return err instanceof Error ? err.message : String(err)
}

export function sameIdentity(a: DiskIdentity | null | undefined, b: DiskIdentity | null | undefined): boolean {
  if (!a || !b) return !a && !b
  return a.size === b.size && a.modified === b.modified
}

export async function readIdentity(files: DocumentFiles, path: string[]): Promise<DiskIdentity | null> {
  const found = await files.stat(path)
  return found ? { size: found.size, modified: found.modified } : null
}

export function createDocument<T>(options: DocumentOptions<T>) {
  const texts = { ...DEFAULT_TEXTS, ...options.texts }
  const state: DocumentState = options.state ?? reactive(initialDocumentState())
  const own = reactive<{ doc: T | null }>({ doc: null }) as { doc: T | null }
  const slot: DocumentSlot<T> = options.slot ?? { get: () => own.doc, set: (doc) => (own.doc = doc) }
  let openRun = 0
  let inFlight: Promise<SaveOutcome> | null = null

  const isDirty = () => state.revision !== state.savedRevision

  function fail(failure: OpenFailure, error: string): false {
    slot.set(null)
    state.phase = 'failed'
    state.failure = failure
    state.error = error
    return false
  }

  /** Reads and parses the file without making it the open document, with its identity on disk. */
  async function read(path: string[]): Promise<ReadResult<T>> {
    const files = options.files()
    if (!files) return { ok: false, failure: 'unreadable', error: texts.noProject }
    let text: string | null
    let identity: DiskIdentity | null
    try {
      identity = await readIdentity(files, path)
      const limit = options.format.limit
      if (limit && identity && identity.size > limit.bytes) return { ok: false, failure: 'unparsable', error: limit.problem(identity.size) }
      text = await files.readFileRaw(path)
    } catch (err) {
      return { ok: false, failure: 'unreadable', error: errorText(err) }
    }
    if (text === null) {
      const doc = options.format.missing?.(path) ?? null
      return doc === null ? { ok: false, failure: 'missing', error: texts.notFound } : { ok: true, doc, identity }
    }
    const parsed = options.format.parse(text, path)
    return parsed.ok ? { ok: true, doc: parsed.doc, identity } : { ok: false, failure: 'unparsable', error: parsed.error }
  }

  /**
   * Reads and parses the file. A file that cannot be read, does not parse or has the wrong shape is
   * a failure with its reason, and nothing is held, so nothing can be written over it.
   */
  async function open(path: string[]): Promise<boolean> {
    const run = ++openRun
    state.path = [...path]
    state.phase = 'loading'
    state.error = ''
    state.failure = null
    state.saveError = ''
    const result = await read(path)
    if (run !== openRun) return false
    if (!result.ok) return fail(result.failure, result.error)
    adopt(result.doc, { identity: result.identity, dirty: false })
    return true
  }

  /** Makes `doc` the open document: a freshly read one, or one held from an earlier run. */
  function adopt(doc: T, held: { identity: DiskIdentity | null; dirty: boolean; path?: string[] }): void {
    openRun++
    if (held.path) state.path = [...held.path]
    slot.set(doc)
    state.identity = held.identity
    state.phase = 'ready'
    state.error = ''
    state.failure = null
    state.saveError = ''
    state.savedRevision = state.revision
    if (held.dirty) state.revision++
  }

  /** The author chose to give up a file that could not be opened: `doc` replaces it at the next save. */
  function replaceFailed(doc: T): boolean {
    if (state.phase !== 'failed' || !state.path || state.failure === 'unreadable') return false
    adopt(doc, { identity: state.identity, dirty: true })
    // Whatever is on disk is knowingly replaced; no "changed on disk" question for it.
    state.identity = null
    return true
  }

  /** Every edit of the document calls this. */
  function touch(): void {
    state.revision++
  }

  /** Whether the file on disk is no longer the one opened or last saved (another program, a pull). */
  async function changedOnDisk(): Promise<boolean> {
    const files = options.files()
    if (!files || !state.path || !state.identity) return false
    const now = await readIdentity(files, state.path)
    return !sameIdentity(now, state.identity)
  }

  async function writeOnce(): Promise<SaveOutcome> {
    const files = options.files()
    const path = state.path
    const doc = slot.get()
    if (state.phase !== 'ready' || !path || doc === null) return { ok: false, reason: 'notReady' }
    if (!files) {
      state.saveError = texts.noProject
      return { ok: false, reason: 'failed', error: texts.noProject }
    }
    state.saving = true
    try {
      let changed: boolean
      try {
        changed = await changedOnDisk()
      } catch {
        changed = false
      }
      if (changed) {
        const choice = await options.prompts.changedOnDisk(path)
        if (choice === 'cancel') return { ok: false, reason: 'cancelled' }
        if (choice === 'reload') {
          state.saving = false
          await open(path)
          return { ok: false, reason: 'reloaded' }
        }
      }
      // Edits made from here on are not in this write and keep the document dirty.
      const revision = state.revision
      const text = options.format.serialise(doc)
      await files.writeFile(path, text)
      const identity = await readIdentity(files, path)
      if (!identity) throw new Error(texts.notWritten)
      state.identity = identity
      state.savedRevision = revision
      state.saveError = ''
      return { ok: true }
    } catch (err) {
      const error = errorText(err)
      state.saveError = error
      return { ok: false, reason: 'failed', error }
    } finally {
      state.saving = false
    }
  }

  /** Writes the document over its file; a second save asked for during one waits for it and follows. */
  async function save(): Promise<SaveOutcome> {
    while (inFlight) await inFlight.catch(() => undefined)
    const run = writeOnce()
    inFlight = run
    try {
      return await run
    } finally {
      if (inFlight === run) inFlight = null
    }
  }

  /** Marks the open document as saved without writing (its contents were just written elsewhere). */
  function markSaved(identity: DiskIdentity | null): void {
    state.savedRevision = state.revision
    state.identity = identity
  }

  /**
   * Asks about unsaved changes before the window closes; false keeps it open. An editor whose save
   * does more than write this file passes its own.
   */
  async function close(onDiscard?: () => void, saveWith?: () => Promise<boolean>): Promise<boolean> {
    if (state.phase !== 'ready' || !isDirty()) return true
    const choice = await options.prompts.closeDirty(state.path ?? [])
    if (choice === 'cancel') return false
    if (choice === 'discard') {
      state.savedRevision = state.revision
      onDiscard?.()
      return true
    }
    if (saveWith) return saveWith()
    const result = await save()
    return result.ok
  }

  /** Lets go of the document (the window closed or another file is about to open). */
  function release(): void {
    openRun++
    slot.set(null)
    state.phase = 'idle'
    state.path = null
    state.error = ''
    state.failure = null
    state.identity = null
    state.saveError = ''
    state.savedRevision = state.revision
  }

  return {
    state,
    get doc(): T | null {
      return slot.get()
    },
    isDirty,
    read,
    open,
    adopt,
    replaceFailed,
    touch,
    changedOnDisk,
    save,
    markSaved,
    close,
    release,
  }
}

export type DocumentModel<T> = ReturnType<typeof createDocument<T>>

export type HeldDecision = 'held' | 'disk' | 'ask'

/**
 * Whether a copy kept from an earlier session may stand in for the file. A clean copy does only while
 * the file is still the one it was read from (then they are the same); after a change on disk (a
 * pull) the file is read again. A copy with unsaved changes wins over an unchanged file; when the
 * file changed too, the author decides.
 */
export function heldCopyDecision(held: { dirty: boolean; identity: DiskIdentity | null | undefined }, disk: DiskIdentity | null): HeldDecision {
  const unchanged = !!held.identity && !!disk && sameIdentity(held.identity, disk)
  if (!held.dirty) return unchanged ? 'held' : 'disk'
  return unchanged ? 'held' : 'ask'
}
