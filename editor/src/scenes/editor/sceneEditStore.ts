import { defineStore } from 'pinia'
import { computed, reactive, ref, shallowReactive, shallowRef, toRaw, watch } from 'vue'
import type { ProjectBackend } from '@/project/backends/projectBackend'
import { flushOnLeave } from '@/kit/persistence/persistedStore'
import { useProjectStore } from '@/project/projectStore'
import { useFileIndexStore } from '@/project/fileIndexStore'
import { useProjectFilesStore } from '@/project/projectFilesStore'
import { SnapshotHistory } from '@/narrative/history/snapshotHistory'
import type { NodeType, SceneNode } from '../sceneTypes'
import { ROOT_ID } from '../nodeIds'
import { findNode, findParent, walkNodes } from '../sceneTree'
import { DEFAULT_DISPLAY_HEIGHT, DEFAULT_DISPLAY_WIDTH, writeSceneDocument } from '../sceneDocument'
import { fitInstanceToContent, fitSceneInstances, readSubSceneRoot, toProjectPath, wouldCreateCycle } from '../sceneFiles'
import type { SceneDocument } from '../sceneTypes'
import { createDocument, heldCopyDecision, initialDocumentState, readIdentity, type DocumentPrompts, type DocumentState } from '@/kit/document/documentModel'
import { askHeldOrDisk, dialogPrompts, documentTexts, type HeldChoice } from '@/kit/document/documentPrompts'
import { sceneFormat } from './sceneFormat'
import { addChild, duplicateNode, insertAt, moveNode, removeNode, replaceWithInstance, subSceneDocumentFor, type DropPosition } from './treeOps'
import { appendHandler } from './handlerScript'
import { fieldsPass, isNodeTree, isPath, isRecord } from '../storedShapes'
import { jsonCopy } from '@/kit/plainValues'

// The scene editing state ("sceneEdit"): the scene being edited as an in-memory copy, its selection,
// the views of the middle area, and the operations the tree panel, canvas and inspector share.
//
// The tree is held as plain objects in a shallow ref. Nothing watches it deeply: a scene of thousands
// of nodes made every edit walk the whole tree, several times. Every change instead passes one commit
// point (`noteChange`) that marks the scene changed, schedules the undo snapshot and bumps `revision`,
// which is what whole-tree views (the canvas's style sheet and layer plan, the tree panel) follow.
// Views that edit single nodes get them through a reactive view of the same objects (`sceneRoot`,
// `selectedNode`), so a change of one node reaches only what reads that node; edits made that way to the
// selected node or to the scene's own fields are noticed by a watch of those nodes alone.
//
// The state is mirrored in local storage at most once a second and when the page goes away; the tree
// only while it holds unsaved changes, since a clean scene is read from its file again.

export interface SceneFileFields {
  version: number
  name: string
  description: string
  refImage: { path: string }
}

export type LoadProblem = { kind: 'unreadable' | 'missing'; message: string } | null

/** What the scene asks the author: the document's questions, and whether held unsaved work wins over a changed file. */
export interface SceneQuestions extends DocumentPrompts {
  heldOrDisk(path: string[]): Promise<HeldChoice>
}

const dialogQuestions: SceneQuestions = { ...dialogPrompts, heldOrDisk: askHeldOrDisk }

/** What a sub-scene path shows on the canvas: its root, or why there is none yet. */
export type SubSceneEntry = 'loading' | 'not found' | SceneNode

export function emptyRoot(width = DEFAULT_DISPLAY_WIDTH, height = DEFAULT_DISPLAY_HEIGHT): SceneNode {
  return {
    name: 'Scene',
    id: ROOT_ID,
    type: 'container',
    visible: true,
    userSelect: true,
    x: 0,
    y: 0,
    w: width,
    h: height,
    rotation: 0,
    scaleX: 1,
    scaleY: 1,
    skewX: 0,
    skewY: 0,
    originX: 50,
    originY: 50,
    opacity: 1,
    zIndex: 0,
    props: {},
    children: [],
  }
}

function emptyFileMeta(): SceneFileFields {
  return { version: 1, name: '', description: '', refImage: { path: '' } }
}

export function samePath(a: readonly string[] | null | undefined, b: readonly string[] | null | undefined): boolean {
  return !!a && !!b && a.length === b.length && a.every((p, i) => p === b[i])
}

/**
 * Whether a stored entry has the shape this store writes. A half-valid entry is not trusted in part:
 * resuming a path with a broken tree would show an empty scene that saving writes over the file.
 */
export function isWellFormedSceneEntry(saved: Record<string, unknown>): boolean {
  const nullOr = (check: (v: unknown) => boolean) => (v: unknown) => v === null || check(v)
  const isBool = (v: unknown) => typeof v === 'boolean'
  const isText = (v: unknown) => typeof v === 'string'
  return fieldsPass(saved, {
    editingScenePath: nullOr(isPath),
    isDirty: (v) => v === undefined || isBool(v),
    sceneFile: (v) => v === undefined || (isRecord(v) && typeof v.revision === 'number' && typeof v.savedRevision === 'number'),
    selectedId: isText,
    showScript: isBool,
    showScriptGraph: isBool,
    sharedScriptDraft: nullOr(isText),
    // Left out while the scene is unchanged on disk: it is then read from its file again.
    sceneRoot: (v) => v === undefined || isNodeTree(v),
    fileMeta: (v) => v === undefined || (isRecord(v) && typeof v.version === 'number' && isText(v.name) && isText(v.description) && isRecord(v.refImage)),
    sceneProjectId: nullOr(isText),
  })
}

export const useSceneEditStore = defineStore('sceneEdit', () => {
  const project = useProjectStore()

  const fileIndex = useFileIndexStore()
  const projectFiles = useProjectFilesStore()
  // ---- persisted state ----------------------------------------------------------------------
  const editingScenePath = ref<string[] | null>(null)
  /** The held scene's file: its identity on disk and its change count (kept across restarts). */
  const sceneFile = reactive<DocumentState>(initialDocumentState())
  /** Unsaved changes exist: an edit was made after the revision the last save started from. */
  const isDirty = computed(() => !!editingScenePath.value && sceneFile.revision !== sceneFile.savedRevision)
  const selectedId = ref<string>(ROOT_ID)
  const showScript = ref(false)
  const showScriptGraph = ref(false)
  const sharedScriptDraft = ref<string | null>(null)
  /** The scene's tree as plain objects; changed only through the operations below or `sceneRoot`. */
  const rootNode = shallowRef<SceneNode>(emptyRoot())
  /** Counts the tree's changes (edits, undo, loading): what views of the whole tree recompute on. */
  const revision = ref(0)
  /** The tree for views and editors that change nodes in place: a reactive view of the plain tree. */
  const sceneRoot = computed<SceneNode>({
    get: () => reactive(rootNode.value) as SceneNode,
    set: (next) => {
      rootNode.value = toRaw(next)
      revision.value++
    },
  })
  const fileMeta = ref<SceneFileFields>(emptyFileMeta())
  /** The project the held scene belongs to: a path alone would match the same path in another project. */
  const sceneProjectId = ref<string | null>(null)

  // ---- working state (not saved) ------------------------------------------------------------
  const canvasSize = ref({ w: DEFAULT_DISPLAY_WIDTH, h: DEFAULT_DISPLAY_HEIGHT })
  /** The game's background colour (project setting "display.backgroundColor"), shown behind the stage. */
  const displayBackground = ref('#000000')
  const loadProblem = ref<LoadProblem>(null)
  const loading = ref(false)
  const saving = ref(false)
  const expanded = reactive(new Set<string>([ROOT_ID]))
  const subScenes = shallowReactive(new Map<string, SubSceneEntry>())
  /** The animator the animation window edits. */
  const activeAnimatorId = ref<string | null>(null)
  /** State class previewed per node on the canvas ("" for the default look). */
  const previewStates = reactive(new Map<string, string>())
  /** Bumped per node to restart its CSS animations on the canvas. */
  const animationRestarts = reactive(new Map<string, number>())
  /** Animation names a Spine preview reported, by node ID. */
  const spineAnimations = reactive(new Map<string, string[]>())
  const historyTick = ref(0)
  /** Why a sub-scene shown on the canvas could not be read, by path. */
  const subSceneProblems = shallowReactive(new Map<string, string>())
  let questions: SceneQuestions = dialogQuestions
  /** Whether the tree in memory is the held scene (false when only the place in it was restored). */
  let treeHeld = true

  let quiet = 0
  const history = new SnapshotHistory(() => {
    // A snapshot taken by the history's own timer changes what can be undone.
    queueMicrotask(() => historyTick.value++)
    return JSON.stringify(rootNode.value)
  })

  const document = createDocument<SceneDocument>({
    format: sceneFormat,
    files: () => project.activeBackend ?? null,
    prompts: {
      changedOnDisk: (path) => questions.changedOnDisk(path),
      closeDirty: (path) => questions.closeDirty(path),
    },
    slot: {
      get: () => (editingScenePath.value ? { ...fileMeta.value, root: rootNode.value } : null),
      set: (doc) => {
        if (!doc) return
        silently(() => {
          sceneRoot.value = doc.root
          fileMeta.value = { version: doc.version, name: doc.name, description: doc.description, refImage: { ...doc.refImage } }
        })
      },
    },
    state: sceneFile,
    texts: documentTexts(),
  })

  // The shared script file (scriptRef) as a document of its own: its draft lives in
  // `sharedScriptDraft`, and it is read and written the way every held file is, so a script changed
  // on disk is not silently overwritten. A missing file opens as an empty draft.
  const sharedScript = createDocument<string>({
    format: { parse: (text) => ({ ok: true, doc: text }), serialise: (text) => text, missing: () => '' },
    files: () => project.activeBackend ?? null,
    prompts: {
      changedOnDisk: (path) => questions.changedOnDisk(path),
      closeDirty: (path) => questions.closeDirty(path),
    },
    slot: { get: () => sharedScriptDraft.value, set: (text) => (sharedScriptDraft.value = text) },
    texts: documentTexts(),
  })

  function scriptRefPath(): string[] | null {
    const ref = sceneRoot.value.props.scriptRef
    return typeof ref === 'string' && ref ? toProjectPath(ref) : null
  }

  /** Reads the shared script into the draft unless one is held; an unreadable file gives an empty draft. */
  async function loadSharedScript(): Promise<void> {
    const path = scriptRefPath()
    if (!path) return
    if (sharedScriptDraft.value !== null) {
      // A draft kept from an earlier session: write it back over the file it was made for.
      if (sharedScript.state.phase !== 'ready') sharedScript.adopt(sharedScriptDraft.value, { identity: null, dirty: true, path })
      return
    }
    const read = await sharedScript.read(path)
    // The scene moved on (another file, another shared script) while the file was read.
    if (!samePath(scriptRefPath(), path) || sharedScriptDraft.value !== null) return
    silently(() => sharedScript.adopt(read.ok ? read.doc : '', { identity: read.ok ? read.identity : null, dirty: false, path }))
  }

  // Another shared script (or none) makes the held draft meaningless.
  watch(
    () => sceneRoot.value.props.scriptRef,
    (now, before) => {
      if (now === before || quiet > 0) return
      sharedScript.release()
      silently(() => (sharedScriptDraft.value = null))
    },
    { flush: 'sync' },
  )

  // While the script panel is shown it takes appended text itself, keeping its undo history and view.
  let panelAppend: ((text: string) => boolean) | null = null
  function connectScriptPanel(append: ((text: string) => boolean) | null): void {
    panelAppend = append
  }

  /** Replaces how the author is asked (answers in tests). */
  function connectQuestions(given: SceneQuestions | null) {
    questions = given ?? dialogQuestions
  }

  const selectedNode = computed<SceneNode | null>(() => {
    void revision.value
    const node = findNode(rootNode.value, selectedId.value)
    return node ? (reactive(node) as SceneNode) : null
  })
  const canUndo = computed(() => historyTick.value >= 0 && history.canUndo)
  const canRedo = computed(() => historyTick.value >= 0 && history.canRedo)

  /** Runs a change of the whole state that is not the author's edit (loading, undo). */
  function silently<T>(fn: () => T): T {
    quiet++
    try {
      return fn()
    } finally {
      quiet--
    }
  }

  /**
   * The one commit point of tree changes: marks the scene changed, schedules an undo snapshot and
   * bumps the revision. Operations call it once after their change; so do editors that change nodes
   * in place where the watches below cannot see it (the animation window's clips).
   */
  function noteChange(): void {
    if (quiet > 0) return
    document.touch()
    history.changed()
    historyTick.value++
    revision.value++
  }

  /** Runs an operation's changes to the tree and commits them once. */
  function edit<T>(change: () => T): T {
    const out = silently(change)
    noteChange()
    return out
  }

  // Editors that change the selected node or the scene's own fields in place (the inspector, the
  // script editor) are followed by a watch of those nodes' own fields, never of their children.
  const serials = new WeakMap<object, number>()
  let nextSerial = 0
  const serialOf = (node: object) => {
    let serial = serials.get(node)
    if (serial === undefined) serials.set(node, (serial = ++nextSerial))
    return serial
  }
  const ownForm = (node: SceneNode | null) => (node ? `${serialOf(toRaw(node))}\u0000${JSON.stringify(node, (key, value) => (key === 'children' ? undefined : value))}` : '')
  const sameNode = (a: string, b: string) => !!a && a.slice(0, a.indexOf('\u0000')) === b.slice(0, b.indexOf('\u0000'))
  for (const source of [() => ownForm(selectedNode.value), () => ownForm(sceneRoot.value)]) {
    watch(
      source,
      (now, before) => {
        if (quiet === 0 && sameNode(now, before)) noteChange()
      },
      { flush: 'sync' },
    )
  }
  watch(
    [fileMeta, sharedScriptDraft],
    () => {
      if (quiet > 0) return
      document.touch()
    },
    { deep: true, flush: 'sync' },
  )

  function backend(): ProjectBackend | null {
    return project.activeBackend ?? null
  }

  async function readCanvasSize(): Promise<void> {
    const w = Number(await project.readProjectSettings('display.width', DEFAULT_DISPLAY_WIDTH))
    const h = Number(await project.readProjectSettings('display.height', DEFAULT_DISPLAY_HEIGHT))
    canvasSize.value = { w: w > 0 ? w : DEFAULT_DISPLAY_WIDTH, h: h > 0 ? h : DEFAULT_DISPLAY_HEIGHT }
    const background = await project.readProjectSettings('display.backgroundColor', '#000000')
    displayBackground.value = typeof background === 'string' ? background : ''
  }

  function resetHistory(): void {
    history.reset()
    historyTick.value++
  }

  // What the file holds as of the last read or save: an undo back to it leaves nothing unsaved,
  // which a plain "changed" flag could not tell.
  let savedForm: string | null = null
  const currentForm = () => JSON.stringify([rootNode.value, fileMeta.value, sharedScriptDraft.value])
  const noteSavedForm = () => (savedForm = isDirty.value ? null : currentForm())

  function clearCaches(): void {
    subScenes.clear()
    subSceneProblems.clear()
    previewStates.clear()
    animationRestarts.clear()
  }

  /**
   * Picks up the stored state of the same scene after a restart or a reopened window. A clean copy
   * gives way to a file changed on disk since; unsaved work wins over an unchanged file, and over a
   * changed one only when the author says so.
   */
  async function resume(): Promise<void> {
    const path = editingScenePath.value
    const b = backend()
    if (path && b && !treeHeld) {
      // Only the place in the scene was kept: the scene itself is its file.
      const keep = selectedId.value
      if (await load(path)) select(keep)
      return
    }
    if (path && b) {
      let disk = null
      try {
        disk = await readIdentity(b, path)
      } catch {
        disk = null
      }
      let decision = heldCopyDecision({ dirty: isDirty.value, identity: sceneFile.identity }, disk)
      if (decision === 'ask') decision = await questions.heldOrDisk([...path])
      if (decision === 'disk') {
        await load(path)
        return
      }
      sceneFile.phase = 'ready'
      sceneFile.path = [...path]
      sceneFile.saving = false
    }
    await resumeHeld()
  }

  async function resumeHeld(): Promise<void> {
    loadProblem.value = null
    await readCanvasSize()
    clearCaches()
    const b = backend()
    if (b) {
      const root = jsonCopy(sceneRoot.value)
      await fitSceneInstances(b, root)
      silently(() => (sceneRoot.value = root))
    }
    if (!findNode(sceneRoot.value, selectedId.value)) selectedId.value = ROOT_ID
    resetHistory()
    noteSavedForm()
  }

  /**
   * Reads a scene file into the editor. A file that cannot be read or parsed is reported and nothing
   * is held for it, so nothing can be saved over it unless the author replaces it.
   */
  async function load(path: string[]): Promise<boolean> {
    const b = backend()
    treeHeld = true
    loading.value = true
    // Nothing may be saved until the file has been read: the placeholder root is not the scene.
    sceneFile.phase = 'loading'
    sceneFile.savedRevision = sceneFile.revision
    loadProblem.value = null
    try {
      await readCanvasSize()
      clearCaches()
      silently(() => {
        editingScenePath.value = [...path]
        sceneProjectId.value = project.projectID || null
        sceneRoot.value = emptyRoot()
        fileMeta.value = emptyFileMeta()
        selectedId.value = ROOT_ID
        sharedScriptDraft.value = null
      })
      sharedScript.release()
      activeAnimatorId.value = null
      const result = b ? await document.read(path) : ({ ok: false, failure: 'missing', error: 'No project open' } as const)
      if (!result.ok) {
        const missing = result.failure === 'missing'
        loadProblem.value = { kind: missing ? 'missing' : 'unreadable', message: missing ? `Scene file "${path.join('/')}" could not be read.` : result.error }
        // Nothing is held for this path: a reopened window reads the file again.
        silently(() => (editingScenePath.value = null))
        sceneFile.phase = 'failed'
        return false
      }
      const doc = result.doc
      if (b) await fitSceneInstances(b, doc.root)
      document.adopt(doc, { identity: result.identity, dirty: false, path })
      resetHistory()
      noteSavedForm()
      return true
    } catch (err) {
      // Whatever went wrong, the placeholder must never be taken for the scene and saved over it.
      console.error('loading the scene failed:', err)
      loadProblem.value = { kind: 'unreadable', message: err instanceof Error ? err.message : String(err) }
      silently(() => (editingScenePath.value = null))
      sceneFile.phase = 'failed'
      return false
    } finally {
      loading.value = false
    }
  }

  /** Starts over with an empty scene for an unreadable file; saving then replaces the file. */
  function replaceUnreadable(path: string[]): void {
    const name = (path[path.length - 1] ?? '').replace(/\.[^.]*$/, '')
    treeHeld = true
    loadProblem.value = null
    silently(() => {
      editingScenePath.value = [...path]
      sceneProjectId.value = project.projectID || null
      sceneRoot.value = { ...emptyRoot(canvasSize.value.w, canvasSize.value.h), name, props: { bgColor: 'rgba(1, 1, 1, 0)' } }
      fileMeta.value = { ...emptyFileMeta(), name }
      selectedId.value = ROOT_ID
    })
    sceneFile.phase = 'ready'
    sceneFile.path = [...path]
    // The author knowingly replaces what is on disk: no "changed on disk" question for it.
    sceneFile.identity = null
    document.touch()
    resetHistory()
    savedForm = null
  }

  /**
   * Writes the scene file (and the shared-script draft); false when there is nothing to write to,
   * the file is still loading, the author kept a file changed on disk, or the write failed (the
   * reason is in `saveError`). Edits made while it is written stay unsaved.
   */
  async function save(): Promise<boolean> {
    const b = backend()
    const path = editingScenePath.value
    if (!b || !path || loadProblem.value || loading.value || saving.value) return false
    saving.value = true
    try {
      const subScene = sceneRoot.value.props.subScene === true
      const scriptRef = sceneRoot.value.props.scriptRef
      const draft = sharedScriptDraft.value
      const writing = currentForm()
      const result = await document.save()
      if (!result.ok) {
        if (result.reason === 'reloaded') {
          clearCaches()
          if (b) {
            const root = jsonCopy(sceneRoot.value)
            await fitSceneInstances(b, root)
            silently(() => (sceneRoot.value = root))
          }
          if (!findNode(sceneRoot.value, selectedId.value)) selectedId.value = ROOT_ID
          resetHistory()
          noteSavedForm()
        }
        return false
      }
      savedForm = writing
      const meta = fileIndex.getFileMeta(path)
      if (meta && !!meta.props?.subScene !== subScene) await fileIndex.updateMeta({ ...meta, props: { ...meta.props, subScene } })
      if (typeof scriptRef === 'string' && scriptRef && draft !== null) {
        const target = toProjectPath(scriptRef)
        if (sharedScript.state.phase !== 'ready' || !samePath(sharedScript.state.path, target)) {
          sharedScript.adopt(draft, { identity: null, dirty: true, path: target })
        }
        const written = await sharedScript.save()
        if (!written.ok) {
          // The scene itself was written; its script was not, so the work is still unsaved.
          document.touch()
          if (written.reason === 'failed') sceneFile.saveError = written.error
          return false
        }
      }
      // Scenes that embed this one show it as it now is.
      subScenes.delete(path.join('/'))
      subSceneProblems.delete(path.join('/'))
      return true
    } catch (err) {
      console.error('saving the scene failed:', err)
      sceneFile.saveError = err instanceof Error ? err.message : String(err)
      return false
    } finally {
      saving.value = false
    }
  }

  /** Asks Save, Discard or Cancel when there are unsaved changes; true when the window may close. */
  async function confirmClose(): Promise<boolean> {
    if (!isDirty.value || loadProblem.value || !editingScenePath.value) return true
    return document.close(undefined, save)
  }

  /** Forgets the edited scene (the window closed). */
  function close(): void {
    silently(() => {
      editingScenePath.value = null
      sceneProjectId.value = null
      sceneRoot.value = emptyRoot()
      fileMeta.value = emptyFileMeta()
      selectedId.value = ROOT_ID
      showScript.value = false
      showScriptGraph.value = false
      sharedScriptDraft.value = null
    })
    activeAnimatorId.value = null
    loadProblem.value = null
    document.release()
    sharedScript.release()
    history.cancel()
    clearCaches()
  }

  // ---- history -------------------------------------------------------------------------------

  function restore(snapshot: string | null): boolean {
    if (snapshot === null) return false
    silently(() => (sceneRoot.value = JSON.parse(snapshot) as SceneNode))
    if (savedForm !== null && currentForm() === savedForm) sceneFile.revision = sceneFile.savedRevision
    else document.touch()
    if (!findNode(sceneRoot.value, selectedId.value)) select(ROOT_ID)
    historyTick.value++
    return true
  }

  const undo = () => restore(history.undo())
  const redo = () => restore(history.redo())

  // ---- selection and tree --------------------------------------------------------------------

  /** Follows a node whose ID changed (reference set or regenerated). */
  function renamedNode(oldId: string, newId: string): void {
    if (selectedId.value === oldId) selectedId.value = newId
    if (activeAnimatorId.value === oldId) activeAnimatorId.value = newId
    if (expanded.has(oldId)) {
      expanded.delete(oldId)
      expanded.add(newId)
    }
  }

  function select(id: string): void {
    const node = findNode(sceneRoot.value, id)
    selectedId.value = node ? id : ROOT_ID
    activeAnimatorId.value = node?.type === 'animator' ? id : null
  }

  /** Expands every ancestor of a node so its row can be seen. */
  function reveal(id: string): void {
    let current = findParent(sceneRoot.value, id)
    while (current) {
      expanded.add(current.id)
      current = current.id === ROOT_ID ? null : findParent(sceneRoot.value, current.id)
    }
  }

  function addNode(parentId: string, type: NodeType): SceneNode | null {
    const node = silently(() => addChild(sceneRoot.value, parentId, type))
    if (!node) return null
    noteChange()
    expanded.add(parentId)
    select(node.id)
    return node
  }

  /** Adds a node that was made elsewhere (a drop) at a tree place or as the root's last child. */
  function insertNode(node: SceneNode, place: { targetId: string; position: DropPosition } | null): void {
    edit(() => {
      if (place) insertAt(sceneRoot.value, place.targetId, place.position, node)
      else sceneRoot.value.children.push(node)
    })
    reveal(node.id)
    select(node.id)
  }

  function deleteNode(id: string): void {
    if (id === ROOT_ID) return
    const removed = silently(() => removeNode(sceneRoot.value, id))
    if (!removed) return
    noteChange()
    let hadActive = false
    walkNodes(removed, (n) => void (n.id === activeAnimatorId.value && (hadActive = true)))
    if (hadActive) activeAnimatorId.value = null
    select(ROOT_ID)
  }

  function duplicate(id: string): void {
    const copy = silently(() => duplicateNode(sceneRoot.value, id))
    if (!copy) return
    noteChange()
    select(copy.id)
  }

  function move(draggedId: string, targetId: string, position: DropPosition): boolean {
    const parent = silently(() => moveNode(sceneRoot.value, draggedId, targetId, position))
    if (!parent) return false
    noteChange()
    if (position === 'inside' && parent.id === targetId) expanded.add(targetId)
    return true
  }

  function toggleLocked(id: string): void {
    const node = findNode(sceneRoot.value, id)
    if (!node || id === ROOT_ID) return
    edit(() => {
      if (node.locked) delete node.locked
      else node.locked = true
    })
  }

  function toggleVisible(id: string): void {
    const node = findNode(sceneRoot.value, id)
    if (node && id !== ROOT_ID) edit(() => (node.visible = node.visible === false))
  }

  /**
   * Sets fields of one node as one change (the end of a drag on the canvas, which shows the node's
   * movement on its element alone while the gesture lasts).
   */
  function updateNode(id: string, fields: Partial<SceneNode>): boolean {
    const node = findNode(sceneRoot.value, id)
    if (!node) return false
    const changed = (Object.keys(fields) as (keyof SceneNode)[]).filter((k) => node[k] !== fields[k])
    if (!changed.length) return false
    edit(() => {
      for (const k of changed) (node as unknown as Record<string, unknown>)[k] = fields[k]
    })
    return true
  }

  // ---- sub-scenes ----------------------------------------------------------------------------

  /** Whether a scene file may be embedded here: "self" for this very scene, "cycle" when it embeds it. */
  async function subSceneRefusal(path: string, includeSelf: boolean): Promise<'self' | 'cycle' | null> {
    const edited = editingScenePath.value?.join('/') ?? ''
    if (includeSelf && path === edited) return 'self'
    const b = backend()
    if (b && (await wouldCreateCycle(b, path, edited))) return 'cycle'
    return null
  }

  /** Sizes an instance to its sub-scene's content (the scene is changed by it). */
  async function fitInstance(node: SceneNode): Promise<void> {
    const b = backend()
    const path = String(node.props.scenePath ?? '')
    if (path) subScenes.delete(path)
    if (b && path) await fitInstanceToContent(b, node)
    noteChange()
  }

  /** The sub-scene root for the canvas and the inspector, loading it on first use. */
  function subScene(path: string): SubSceneEntry {
    const known = subScenes.get(path)
    if (known) return known
    subScenes.set(path, 'loading')
    const b = backend()
    if (!b) {
      subScenes.set(path, 'not found')
      return 'not found'
    }
    void readSubSceneRoot(b, path).then((r) => {
      if (r.ok) {
        subSceneProblems.delete(path)
        subScenes.set(path, r.root)
        return
      }
      // A broken sub-scene is shown as broken, with its reason; the scene that embeds it stays editable.
      if (r.missing) subSceneProblems.delete(path)
      else subSceneProblems.set(path, r.error)
      subScenes.set(path, 'not found')
    })
    return 'loading'
  }

  /** Converts a node into a new sub-scene file next to this scene and puts an instance in its place. */
  async function convertToScene(id: string, fileName: string): Promise<{ ok: true } | { ok: false; reason: 'exists' | 'failed' }> {
    const b = backend()
    const here = editingScenePath.value
    const node = findNode(sceneRoot.value, id)
    if (!b || !here || !node || id === ROOT_ID) return { ok: false, reason: 'failed' }
    const folder = here.slice(0, -1)
    const name = fileName.replace(/\.zvsc$/i, '')
    const target = [...folder, `${name}.zvsc`]
    if (await b.fileExists(target)) return { ok: false, reason: 'exists' }
    const doc = subSceneDocumentFor(node, name)
    await projectFiles.createFile(folder, `${name}.zvsc`, writeSceneDocument(doc))
    const instance = edit(() => replaceWithInstance(sceneRoot.value, id, target.join('/')))
    if (instance) select(instance.id)
    return { ok: true }
  }

  /** Moves the inline script into a new shared script file and points the scene at it. */
  async function convertScriptToShared(fileName: string): Promise<{ ok: true } | { ok: false; reason: 'exists' | 'failed' }> {
    const b = backend()
    const here = editingScenePath.value
    if (!b || !here) return { ok: false, reason: 'failed' }
    const folder = here.slice(0, -1)
    const name = `${fileName.replace(/\.zvss$/i, '')}.zvss`
    if (await b.fileExists([...folder, name])) return { ok: false, reason: 'exists' }
    const text = typeof sceneRoot.value.props.script === 'string' ? sceneRoot.value.props.script : ''
    await projectFiles.createFile(folder, name, text)
    // Not quietly: the watch of `scriptRef` lets go of the earlier shared script.
    sceneRoot.value.props.scriptRef = [...folder, name].join('/')
    sceneRoot.value.props.script = ''
    noteChange()
    sharedScriptDraft.value = text
    showScript.value = false
    return { ok: true }
  }

  /** Appends an empty handler: into the open script panel when there is one, else to the inline script. */
  function addHandlerToScript(name: string): void {
    if (panelAppend?.(appendHandler('', name))) return
    edit(() => (sceneRoot.value.props.script = appendHandler(sceneRoot.value.props.script, name)))
  }

  function previewState(id: string, state: string): void {
    if (state) previewStates.set(id, state)
    else previewStates.delete(id)
  }

  function restartAnimations(id: string): void {
    animationRestarts.set(id, (animationRestarts.get(id) ?? 0) + 1)
  }

  /** Takes in a stored entry (already checked); quietly, as it is no edit. */
  function restoreEntry(saved: Record<string, unknown>): void {
    silently(() => {
      if ('editingScenePath' in saved) editingScenePath.value = saved.editingScenePath as string[] | null
      if (isRecord(saved.sceneFile)) Object.assign(sceneFile, saved.sceneFile)
      if ('selectedId' in saved) selectedId.value = saved.selectedId as string
      if ('showScript' in saved) showScript.value = saved.showScript as boolean
      if ('showScriptGraph' in saved) showScriptGraph.value = saved.showScriptGraph as boolean
      if ('sharedScriptDraft' in saved) sharedScriptDraft.value = saved.sharedScriptDraft as string | null
      if ('sceneProjectId' in saved) sceneProjectId.value = saved.sceneProjectId as string | null
      if ('fileMeta' in saved) fileMeta.value = saved.fileMeta as SceneFileFields
      treeHeld = 'sceneRoot' in saved
      if (treeHeld) sceneRoot.value = saved.sceneRoot as SceneNode
    })
  }

  /** What is stored to restore the editor: the tree and file fields only while they hold unsaved changes. */
  function storedEntry(): Record<string, unknown> {
    const entry: Record<string, unknown> = {
      editingScenePath: editingScenePath.value,
      sceneFile: { ...toRaw(sceneFile) },
      selectedId: selectedId.value,
      showScript: showScript.value,
      showScriptGraph: showScriptGraph.value,
      sharedScriptDraft: sharedScriptDraft.value,
      sceneProjectId: sceneProjectId.value,
    }
    // Unsaved work is the one thing the file cannot give back. (A tree not read since the restart is
    // only the placeholder.)
    if (isDirty.value && treeHeld) {
      entry.sceneRoot = rootNode.value
      entry.fileMeta = fileMeta.value
    }
    return entry
  }

  return {
    editingScenePath,
    sceneFile,
    isDirty,
    selectedId,
    showScript,
    showScriptGraph,
    sharedScriptDraft,
    sceneRoot,
    revision,
    fileMeta,
    sceneProjectId,
    /** Whether the held scene is this file of the open project. */
    holds: (path: readonly string[]) => samePath(editingScenePath.value, path) && (sceneProjectId.value ?? '') === (project.projectID ?? ''),
    canvasSize,
    displayBackground,
    loadProblem,
    loading,
    saving,
    expanded,
    subScenes,
    subSceneProblems,
    connectQuestions,
    confirmClose,
    activeAnimatorId,
    previewStates,
    animationRestarts,
    spineAnimations,
    selectedNode,
    canUndo,
    canRedo,
    load,
    resume,
    replaceUnreadable,
    save,
    close,
    undo,
    redo,
    select,
    renamedNode,
    reveal,
    addNode,
    insertNode,
    deleteNode,
    duplicate,
    move,
    toggleLocked,
    toggleVisible,
    subSceneRefusal,
    fitInstance,
    subScene,
    convertToScene,
    convertScriptToShared,
    addHandlerToScript,
    loadSharedScript,
    connectScriptPanel,
    previewState,
    restartAnimations,
    /** Records a pending undo snapshot now (used in tests and before leaving). */
    recordSnapshot: () => history.record(),
    /** Runs a state change that is no edit of the author's (restoring the stored state). */
    silently,
    noteChange,
    updateNode,
    restoreEntry,
    storedEntry,
    /** The tree as plain objects, for views that follow `revision` rather than each node. */
    plainRoot: () => rootNode.value,
  }
})

export type SceneEditStore = ReturnType<typeof useSceneEditStore>

/** How long changes wait before the state is written: serialising a big scene at every step of a drag took longer than the frame. */
export const SCENE_STATE_WRITE_DELAY_MS = 1000

/**
 * Mirrors the scene editing state in local storage (key "sceneEdit"): restored now, written at most
 * once a second after a change and when the page goes away. A corrupt entry reads as defaults.
 */
export function persistSceneEditStore(store: SceneEditStore = useSceneEditStore()): void {
  const storage = globalThis.localStorage
  if (!storage) return
  const earlier = storedSceneOfEarlierVersion()
  try {
    const raw = storage.getItem('sceneEdit')
    const saved = raw ? (JSON.parse(raw) as unknown) : null
    if (isRecord(saved)) {
      if (isWellFormedSceneEntry(saved)) store.restoreEntry(saved)
      else console.warn('persisted state "sceneEdit" is malformed; the defaults are used')
    }
  } catch (err) {
    console.warn('persisted state "sceneEdit" could not be read:', err)
  }
  // A save under way when the editor stopped did not finish.
  store.sceneFile.saving = false
  // State stored by an editor that kept a plain dirty flag: its unsaved changes stay unsaved.
  if (earlier?.isDirty === true) store.sceneFile.revision = store.sceneFile.savedRevision + 1

  let timer: ReturnType<typeof setTimeout> | null = null
  const writeNow = () => {
    if (timer) clearTimeout(timer)
    timer = null
    try {
      storage.setItem('sceneEdit', JSON.stringify(store.storedEntry()))
    } catch (err) {
      console.warn('persisted state "sceneEdit" could not be written:', err)
    }
  }
  watch(
    () => [store.revision, store.editingScenePath, store.selectedId, store.showScript, store.showScriptGraph, store.sharedScriptDraft, store.sceneProjectId, JSON.stringify(store.fileMeta), JSON.stringify(store.sceneFile)],
    () => {
      if (!timer) timer = setTimeout(writeNow, SCENE_STATE_WRITE_DELAY_MS)
    },
  )
  flushOnLeave(() => {
    if (timer) writeNow()
  })
}

/** The stored scene state when it comes from an editor that kept a plain dirty flag, else null. */
function storedSceneOfEarlierVersion(): { isDirty?: unknown } | null {
  try {
    const raw = globalThis.localStorage?.getItem('sceneEdit')
    const saved = raw ? (JSON.parse(raw) as Record<string, unknown>) : null
    return saved && typeof saved === 'object' && !('sceneFile' in saved) ? saved : null
  } catch {
    return null
  }
}
