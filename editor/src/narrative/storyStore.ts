import { defineStore } from 'pinia'
import { computed, reactive, ref, watch } from 'vue'
import type { ProjectBackend, ProjectPath } from '@/project/backends/projectBackend'
import { persistStore } from '@/kit/persistence/persistedStore'
import { useProjectStore } from '@/project/projectStore'
import { createDocument, heldCopyDecision, initialDocumentState, type DocumentPrompts, type DocumentState, type OpenFailure } from '@/kit/document/documentModel'
import { askHeldOrDisk, dialogPrompts, documentTexts, type HeldChoice } from '@/kit/document/documentPrompts'
import { normaliseChapter, type ChapterDocument, type ChapterFailure, type ChapterNode } from './chapterDocument'
import { chapterIdsElsewhere, repairChapterId, samePath } from './chapterFiles'
import { chapterFormat } from './chapterEditor/chapterFormat'
import {
  appendLink,
  changeNodeId,
  findNode,
  generateUniqueNodeId as uniqueIdIn,
  getNodeContent as contentOf,
  updateAllConnections as updateAll,
  updateConnectedNodes as updateOne,
} from './linkGraph'
import * as edits from './chapterEditor/chapterEdits'
import { addTag, removeTag } from './nodeEditor/nodeTags'

/** Reads one project setting by its dotted key (the project store's `readProjectSettings`). */
export type ProjectSettingsReader = (key: string, defaultValue: unknown) => Promise<unknown>

export type OpenChapterResult = { ok: true; kept: boolean } | { ok: false; error: string; reason: ChapterFailure }

export type SaveChapterResult = { ok: true } | { ok: false; error: string; reason?: 'cancelled' | 'reloaded' | 'notReady' }

/** What the chapter asks the author: the document's questions, and whether a held copy with unsaved changes wins over a changed file. */
export interface ChapterQuestions extends DocumentPrompts {
  heldOrDisk(path: string[]): Promise<HeldChoice>
}

const dialogQuestions: ChapterQuestions = { ...dialogPrompts, heldOrDisk: askHeldOrDisk }

const FAILURE_REASON: Record<OpenFailure, ChapterFailure> = { missing: 'missing', unreadable: 'unreadable', unparsable: 'notChapter' }

/** The story state fields written through to local storage; play state stays out. */
export const PERSISTED_STORY_FIELDS = [
  'editingChapter',
  'editingChapterPath',
  'editingChapterFileId',
  'editingNodeId',
  'chapterFile',
  'playHistory',
] as const

/** One node started in a playthrough, oldest first. */
export interface PlayHistoryEntry {
  nodeID: string
  variables: Record<string, unknown>
}

const useStoryState = defineStore('story', () => {
  const editingChapter = ref<ChapterDocument | null>(null)
  /** Where the held chapter lives; with its id, this is what identifies it when a file is read. */
  const editingChapterPath = ref<ProjectPath | null>(null)
  /** The id the file had on disk when it was read or last saved (it differs after an id repair). */
  const editingChapterFileId = ref<string | null>(null)
  const editingNodeId = ref<string | null>(null)
  /** The held chapter's file: its identity on disk and its change count (kept across restarts). */
  const chapterFile = reactive<DocumentState>(initialDocumentState())
  /** Unsaved changes exist: an edit was made after the revision the last save started from. */
  const chapterIsDirty = computed(() => !!editingChapter.value && chapterFile.revision !== chapterFile.savedRevision)

  // ---- play state (only the history outlives a restart) ----
  const isPlaying = ref(false)
  const currentlyPlayingNodeID = ref('')
  /** Bumped at every node start, so that starting the node already playing restarts it. */
  const currentPlayingNodeTrigger = ref(0)
  const playHistory = ref<PlayHistoryEntry[]>([])
  /** How the latest node start came about, which decides the variable values it starts from. */
  const lastStartKind = ref<'forward' | 'replay' | 'rewind'>('forward')

  const project = useProjectStore()
  let readSetting: ProjectSettingsReader | null = null
  let questions: ChapterQuestions = dialogQuestions
  /** The backend of the operation under way (a test's, or the open project's). */
  let operationBackend: ProjectBackend | null = null
  const document = createDocument<ChapterDocument>({
    format: chapterFormat,
    files: () => operationBackend,
    prompts: {
      changedOnDisk: (path) => questions.changedOnDisk(path),
      closeDirty: (path) => questions.closeDirty(path),
    },
    slot: { get: () => editingChapter.value, set: (doc) => (editingChapter.value = doc) },
    state: chapterFile,
    texts: documentTexts(),
  })

  // Edits an editor holds back for a moment (the node editor's text while the author types, so that
  // links and statistics are not recomputed over a long node at every key). Whatever reads or
  // replaces the chapter whole, or edits it elsewhere, takes them in first.
  const pendingEdits = new Set<() => boolean>()

  /** Registers the flush of held-back edits; returns its removal. */
  function holdPendingEdits(flush: () => boolean): () => void {
    pendingEdits.add(flush)
    return () => void pendingEdits.delete(flush)
  }

  /** Takes in every held-back edit; whether there was any. */
  function flushPendingEdits(): boolean {
    let any = false
    for (const flush of [...pendingEdits]) any = flush() || any
    return any
  }

  /** Replaces how the author is asked (answers in tests). */
  function connectQuestions(given: ChapterQuestions | null) {
    questions = given ?? dialogQuestions
  }

  function touch() {
    document.touch()
  }

  const editingNode = computed<ChapterNode | null>({
    get: () => (editingNodeId.value === null ? null : findNode(editingChapter.value, editingNodeId.value) ?? null),
    set: (node) => {
      editingNodeId.value = node ? node.id : null
    },
  })

  /** Replaces where project settings are read from (the open project's settings by default). */
  function connectProjectSettings(reader: ProjectSettingsReader | null) {
    readSetting = reader
  }

  function settingsReader(): ProjectSettingsReader | null {
    if (readSetting) return readSetting
    return project.activeBackend ? (key, def) => project.readProjectSettings(key, def) : null
  }

  function backendOrNothing(given?: ProjectBackend): ProjectBackend | null {
    return given ?? project.activeBackend ?? null
  }

  /**
   * Whether a chapter read from `path` whose file holds `fileId` is the one already held. Only the
   * same file counts: chapters with empty or copied ids in other files are never taken for it.
   */
  function isHeldChapter(path: ProjectPath, fileId: string): boolean {
    const held = editingChapter.value
    if (!held || !held.id || !samePath(editingChapterPath.value, path)) return false
    return fileId === held.id || fileId === editingChapterFileId.value
  }

  /**
   * Reads the chapter at `path` and makes it the one being edited. The chapter already held for that
   * file stays instead when it has unsaved changes (asking the author when the file changed on disk
   * since) or when the file is still the one it was read from; a clean held copy never hides a file
   * that changed on disk. Nothing changes when the file cannot be read.
   */
  async function openChapter(path: ProjectPath, given?: ProjectBackend): Promise<OpenChapterResult> {
    flushPendingEdits()
    const backend = backendOrNothing(given)
    if (!backend) return { ok: false, error: 'No project is open', reason: 'missing' }
    operationBackend = backend
    const read = await document.read(path)
    if (!read.ok) return { ok: false, error: read.failure === 'missing' ? 'Chapter not found' : read.error, reason: FAILURE_REASON[read.failure] }
    const chapter = read.doc
    const fileId = chapter.id
    if (isHeldChapter(path, fileId)) {
      let decision = heldCopyDecision({ dirty: chapterIsDirty.value, identity: chapterFile.identity }, read.identity)
      if (decision === 'ask') decision = await questions.heldOrDisk([...path])
      if (decision === 'held') {
        chapterFile.phase = 'ready'
        chapterFile.path = [...path]
        chapterFile.saving = false
        if (editingNodeId.value !== null && !findNode(editingChapter.value, editingNodeId.value)) editingNodeId.value = null
        return { ok: true, kept: true }
      }
    }
    const sameFile = samePath(editingChapterPath.value, path)
    repairChapterId(chapter, await chapterIdsElsewhere(backend, path))
    document.adopt(chapter, { identity: read.identity, dirty: false, path })
    editingChapterPath.value = [...path]
    editingChapterFileId.value = fileId
    // The node editor stays on its node when the same file was read again (after a restart).
    if (!sameFile || editingNodeId.value === null || !findNode(chapter, editingNodeId.value)) editingNodeId.value = null
    // A playthrough belongs to the chapter it started in.
    if (isPlaying.value) stopStory()
    return { ok: true, kept: false }
  }

  /**
   * Writes the held chapter over its file. Edits made while it is being written stay unsaved; a
   * file changed on disk since it was read is not overwritten without asking.
   */
  async function saveChapter(given?: ProjectBackend): Promise<SaveChapterResult> {
    flushPendingEdits()
    const chapter = editingChapter.value
    const path = editingChapterPath.value
    const backend = backendOrNothing(given)
    if (!chapter || !path) return { ok: false, error: 'No chapter is open' }
    if (!backend) return { ok: false, error: 'No project is open' }
    operationBackend = backend
    if (chapterFile.phase !== 'ready' || !samePath(chapterFile.path, path)) {
      chapterFile.phase = 'ready'
      chapterFile.path = [...path]
    }
    const savedId = chapter.id
    const result = await document.save()
    if (result.ok) {
      editingChapterFileId.value = savedId
      return { ok: true }
    }
    if (result.reason === 'failed') {
      console.error('saving the chapter failed:', path.join('/'), result.error)
      return { ok: false, error: result.error }
    }
    if (result.reason === 'reloaded') {
      editingChapterPath.value = [...path]
      editingChapterFileId.value = editingChapter.value?.id ?? null
      if (editingNodeId.value !== null && !findNode(editingChapter.value, editingNodeId.value)) editingNodeId.value = null
    }
    return { ok: false, error: '', reason: result.reason }
  }

  /** Asks about unsaved changes (Save, Discard, Cancel) before the chapter window closes. */
  async function closeChapter(given?: ProjectBackend): Promise<boolean> {
    flushPendingEdits()
    if (!editingChapter.value || !chapterIsDirty.value) return true
    operationBackend = backendOrNothing(given)
    let discarded = false
    const ok = await document.close(
      () => (discarded = true),
      async () => (await saveChapter(given)).ok,
    )
    if (discarded) discardChapter()
    return ok
  }

  function markDirty() {
    touch()
  }

  function updateConnectedNodes(id: string): string[] {
    return updateOne(editingChapter.value, id)
  }

  function updateAllConnections() {
    updateAll(editingChapter.value)
  }

  function generateUniqueNodeId(proposal: string): string {
    return uniqueIdIn(editingChapter.value, proposal)
  }

  function changeNodeID(oldId: string, newId: string): string | null {
    flushPendingEdits()
    const given = changeNodeId(editingChapter.value, oldId, newId)
    if (given === null) return null
    if (editingNodeId.value === oldId) editingNodeId.value = given
    touch()
    return given
  }

  async function addLinkToNode(nodeId: string, targetId: string): Promise<boolean> {
    flushPendingEdits()
    if (!findNode(editingChapter.value, nodeId)) return false
    let form: unknown = 'link'
    const reader = settingsReader()
    if (reader) {
      try {
        form = await reader('story.autoLinkType', 'link')
      } catch (err) {
        console.warn('story.autoLinkType could not be read:', err)
      }
    }
    const appended = appendLink(editingChapter.value, nodeId, targetId, typeof form === 'string' ? form : 'link')
    if (appended) touch()
    return appended
  }

  function getNodeContent(id: string): string {
    return contentOf(editingChapter.value, id)
  }

  /** Runs an edit of the held chapter; a change marks it dirty. Without a chapter nothing happens. */
  function edit<T>(change: (chapter: ChapterDocument) => T, changed: (result: T) => boolean): T | null {
    flushPendingEdits()
    const chapter = editingChapter.value
    if (!chapter) return null
    const result = change(chapter)
    if (changed(result)) touch()
    return result
  }

  const isText = (id: string | null) => id !== null

  function addNode(proposal: string, x: number, y: number, content = ''): string | null {
    return edit((c) => edits.addNode(c, proposal, x, y, content), isText)
  }

  function duplicateNode(id: string): string | null {
    return edit((c) => edits.duplicateNode(c, id), isText)
  }

  function fixBrokenLinks(id: string): string[] {
    return edit((c) => edits.fixBrokenLinks(c, id), (ids) => ids.length > 0) ?? []
  }

  /** Deletes nodes unless one of them is the start node; the node editor lets go of a deleted node. */
  function deleteNodes(ids: string[]): boolean {
    const done = edit((c) => edits.deleteNodes(c, ids), (ok) => ok) ?? false
    if (done && editingNodeId.value !== null && ids.includes(editingNodeId.value)) editingNodeId.value = null
    return done
  }

  function setStartNode(id: string): boolean {
    return edit((c) => edits.setStartNode(c, id), (ok) => ok) ?? false
  }

  function moveNodes(places: ReadonlyMap<string, { x: number; y: number }>): void {
    edit((c) => edits.placeNodes(c, places), () => places.size > 0)
  }

  /** An author's edit of a node's text: the whole content is replaced and its links recomputed. */
  function setNodeContent(id: string, content: string): boolean {
    const node = findNode(editingChapter.value, id)
    if (!node || node.content === content) return false
    node.content = content
    updateOne(editingChapter.value, id)
    touch()
    return true
  }

  function addNodeTag(id: string, raw: string): boolean {
    const node = findNode(editingChapter.value, id)
    if (!node || !addTag(node, raw)) return false
    touch()
    return true
  }

  function removeNodeTag(id: string, tag: string): boolean {
    const node = findNode(editingChapter.value, id)
    if (!node || !removeTag(node, tag)) return false
    touch()
    return true
  }

  /**
   * Puts a snapshot of the held chapter back (undo and redo). The node editor keeps its node when the
   * snapshot still has it.
   */
  function restoreChapter(snapshot: string): boolean {
    flushPendingEdits()
    if (!editingChapter.value) return false
    let parsed: unknown
    try {
      parsed = JSON.parse(snapshot)
    } catch {
      return false
    }
    const result = normaliseChapter(parsed)
    if (!result.ok) return false
    editingChapter.value = result.chapter
    if (editingNodeId.value !== null && !findNode(result.chapter, editingNodeId.value)) editingNodeId.value = null
    touch()
    return true
  }

  /** Lets go of the held chapter without saving it, so its unsaved changes cannot come back. */
  function discardChapter() {
    editingChapter.value = null
    editingChapterPath.value = null
    editingChapterFileId.value = null
    editingNodeId.value = null
    document.release()
  }

  function startNode(nodeId: string, kind: 'forward' | 'replay' | 'rewind'): void {
    currentlyPlayingNodeID.value = nodeId
    playHistory.value.push({ nodeID: nodeId, variables: {} })
    lastStartKind.value = kind
    isPlaying.value = true
    currentPlayingNodeTrigger.value++
  }

  function startNodeId(): string | null {
    const start = editingChapter.value?.nodes.find((n) => n.isStartNode === true)
    return start ? start.id : null
  }

  /** Plays `nodeId` (the start node when empty); `fresh` begins a new history. */
  function playStory(nodeId = '', fresh = false): void {
    flushPendingEdits()
    if (fresh) playHistory.value = []
    const id = nodeId || startNodeId()
    if (!id) {
      console.log('No start node found')
      return
    }
    startNode(id, 'forward')
  }

  function stopStory(): void {
    playHistory.value = []
    isPlaying.value = false
    currentlyPlayingNodeID.value = ''
  }

  /** Plays the latest node again; its entry is replaced, not added. */
  function replayNode(): void {
    const last = playHistory.value.pop()
    if (!last) {
      playStory()
      return
    }
    startNode(last.nodeID, 'replay')
  }

  /** Goes back to the node before the latest one; with a single entry there is nothing before it. */
  function rewindStory(): void {
    if (playHistory.value.length === 1) return
    playHistory.value.pop()
    const previous = playHistory.value.pop()
    if (previous) startNode(previous.nodeID, 'rewind')
    else playStory()
  }

  /** When the project closes, the node editor lets go of its node; the chapter itself is kept. */
  function closeProject() {
    editingNodeId.value = null
  }

  watch(
    () => project.activeBackend,
    (now, before) => {
      if (before && !now) closeProject()
    },
    { flush: 'sync' },
  )

  return {
    editingChapter,
    editingChapterPath,
    editingChapterFileId,
    editingNodeId,
    chapterFile,
    chapterIsDirty,
    editingNode,
    isPlaying,
    currentlyPlayingNodeID,
    currentPlayingNodeTrigger,
    playHistory,
    lastStartKind,
    playStory,
    stopStory,
    replayNode,
    rewindStory,
    connectProjectSettings,
    connectQuestions,
    holdPendingEdits,
    flushPendingEdits,
    isHeldChapter,
    openChapter,
    saveChapter,
    closeChapter,
    markDirty,
    updateConnectedNodes,
    updateAllConnections,
    generateUniqueNodeId,
    changeNodeID,
    addLinkToNode,
    getNodeContent,
    addNode,
    duplicateNode,
    fixBrokenLinks,
    deleteNodes,
    setStartNode,
    moveNodes,
    setNodeContent,
    addNodeTag,
    removeNodeTag,
    restoreChapter,
    discardChapter,
    closeProject,
  }
})

/** How often at most the story state is written to local storage while it changes (0: at every change). */
export const storyPersistence = { writeDelayMs: 1000 }

const persisted = new WeakSet<object>()

/** The shared story state, mirrored in local storage under "story" from its first use. */
export function useStoryStore(...args: Parameters<typeof useStoryState>) {
  const store = useStoryState(...args)
  if (!persisted.has(store)) {
    persisted.add(store)
    const earlier = storedStoryOfEarlierVersion()
    // The chapter is the bulk of it: written at most once a second, and when the page goes away.
    persistStore(store, 'story', [...PERSISTED_STORY_FIELDS], undefined, {
      writeDelayMs: storyPersistence.writeDelayMs,
      beforeWrite: () => store.flushPendingEdits(),
    })
    store.playHistory = wellFormedHistory(store.playHistory)
    // A save under way when the editor stopped did not finish.
    store.chapterFile.saving = false
    // State stored by an editor that kept a plain dirty flag: its unsaved changes stay unsaved.
    if (earlier?.chapterIsDirty === true) store.chapterFile.revision = store.chapterFile.savedRevision + 1
  }
  return store
}

/** The longest play history kept; a playthrough far longer than this only loses its oldest steps. */
export const PLAY_HISTORY_LIMIT = 1000

/** The stored history as far as it is well formed: entries without a node id are dropped. */
export function wellFormedHistory(saved: unknown): PlayHistoryEntry[] {
  if (!Array.isArray(saved)) return []
  const entries: PlayHistoryEntry[] = []
  for (const e of saved.slice(-PLAY_HISTORY_LIMIT)) {
    if (e && typeof e === 'object' && typeof (e as PlayHistoryEntry).nodeID === 'string') entries.push({ nodeID: (e as PlayHistoryEntry).nodeID, variables: {} })
  }
  return entries
}

/** The stored story state when it comes from an editor that kept a plain dirty flag, else null. */
function storedStoryOfEarlierVersion(): { chapterIsDirty?: unknown } | null {
  try {
    const raw = globalThis.localStorage?.getItem('story')
    const saved = raw ? (JSON.parse(raw) as Record<string, unknown>) : null
    return saved && typeof saved === 'object' && !('chapterFile' in saved) ? saved : null
  } catch {
    return null
  }
}
