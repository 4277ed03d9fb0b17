import { defineStore } from 'pinia'
import { computed, ref, watch } from 'vue'
import type { ProjectBackend, ProjectPath } from '@/project/backends/projectBackend'
import { persistStore } from '@/kit/persistence/persistedStore'
import { useProjectStore } from '@/project/projectStore'
import { normaliseChapter, type ChapterDocument, type ChapterFailure, type ChapterNode } from './chapterDocument'
import { chapterIdsElsewhere, readChapterFile, repairChapterId, samePath, writeChapterFile, type WriteResult } from './chapterFiles'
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

/** The story state fields written through to local storage; play state stays out. */
export const PERSISTED_STORY_FIELDS = [
  'editingChapter',
  'editingChapterPath',
  'editingChapterFileId',
  'editingNodeId',
  'chapterIsDirty',
] as const

const useStoryState = defineStore('story', () => {
  const editingChapter = ref<ChapterDocument | null>(null)
  /** Where the held chapter lives; with its id, this is what identifies it when a file is read. */
  const editingChapterPath = ref<ProjectPath | null>(null)
  /** The id the file had on disk when it was read or last saved (it differs after an id repair). */
  const editingChapterFileId = ref<string | null>(null)
  const editingNodeId = ref<string | null>(null)
  const chapterIsDirty = ref(false)

  const project = useProjectStore()
  let readSetting: ProjectSettingsReader | null = null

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
   * Reads the chapter at `path` and makes it the one being edited, unless it is the chapter already
   * held, whose unsaved changes are then kept. Nothing changes when the file cannot be read.
   */
  async function openChapter(path: ProjectPath, given?: ProjectBackend): Promise<OpenChapterResult> {
    const backend = backendOrNothing(given)
    if (!backend) return { ok: false, error: 'No project is open', reason: 'missing' }
    const parsed = await readChapterFile(backend, path)
    if (!parsed.ok) return parsed
    const chapter = parsed.chapter
    const fileId = chapter.id
    if (isHeldChapter(path, fileId)) {
      if (editingNodeId.value !== null && !findNode(editingChapter.value, editingNodeId.value)) editingNodeId.value = null
      return { ok: true, kept: true }
    }
    repairChapterId(chapter, await chapterIdsElsewhere(backend, path))
    editingChapter.value = chapter
    editingChapterPath.value = [...path]
    editingChapterFileId.value = fileId
    editingNodeId.value = null
    chapterIsDirty.value = false
    return { ok: true, kept: false }
  }

  async function saveChapter(given?: ProjectBackend): Promise<WriteResult> {
    const chapter = editingChapter.value
    const path = editingChapterPath.value
    const backend = backendOrNothing(given)
    if (!chapter || !path) return { ok: false, error: 'No chapter is open' }
    if (!backend) return { ok: false, error: 'No project is open' }
    const result = await writeChapterFile(backend, path, chapter)
    if (result.ok) {
      chapterIsDirty.value = false
      editingChapterFileId.value = chapter.id
    }
    return result
  }

  function markDirty() {
    chapterIsDirty.value = true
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
    const given = changeNodeId(editingChapter.value, oldId, newId)
    if (given === null) return null
    if (editingNodeId.value === oldId) editingNodeId.value = given
    chapterIsDirty.value = true
    return given
  }

  async function addLinkToNode(nodeId: string, targetId: string): Promise<boolean> {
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
    if (appended) chapterIsDirty.value = true
    return appended
  }

  function getNodeContent(id: string): string {
    return contentOf(editingChapter.value, id)
  }

  /** Runs an edit of the held chapter; a change marks it dirty. Without a chapter nothing happens. */
  function edit<T>(change: (chapter: ChapterDocument) => T, changed: (result: T) => boolean): T | null {
    const chapter = editingChapter.value
    if (!chapter) return null
    const result = change(chapter)
    if (changed(result)) chapterIsDirty.value = true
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
    chapterIsDirty.value = true
    return true
  }

  function addNodeTag(id: string, raw: string): boolean {
    const node = findNode(editingChapter.value, id)
    if (!node || !addTag(node, raw)) return false
    chapterIsDirty.value = true
    return true
  }

  function removeNodeTag(id: string, tag: string): boolean {
    const node = findNode(editingChapter.value, id)
    if (!node || !removeTag(node, tag)) return false
    chapterIsDirty.value = true
    return true
  }

  /**
   * Puts a snapshot of the held chapter back (undo and redo). The node editor keeps its node when the
   * snapshot still has it.
   */
  function restoreChapter(snapshot: string): boolean {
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
    chapterIsDirty.value = true
    return true
  }

  /** Lets go of the held chapter without saving it, so its unsaved changes cannot come back. */
  function discardChapter() {
    editingChapter.value = null
    editingChapterPath.value = null
    editingChapterFileId.value = null
    editingNodeId.value = null
    chapterIsDirty.value = false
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
    chapterIsDirty,
    editingNode,
    connectProjectSettings,
    isHeldChapter,
    openChapter,
    saveChapter,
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

const persisted = new WeakSet<object>()

/** The shared story state, mirrored in local storage under "story" from its first use. */
export function useStoryStore(...args: Parameters<typeof useStoryState>) {
  const store = useStoryState(...args)
  if (!persisted.has(store)) {
    persisted.add(store)
    persistStore(store, 'story', [...PERSISTED_STORY_FIELDS])
  }
  return store
}
