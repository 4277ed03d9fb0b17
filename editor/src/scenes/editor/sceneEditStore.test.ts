// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { nextTick } from 'vue'
import { projectWith } from '@/narrative/testSupport/chapterProject'
import { useProjectStore } from '@/project/projectStore'
import { useFileIndexStore } from '@/project/fileIndexStore'
import { newSceneText } from '@/project/newFiles'
import { flushPersistedStores } from '@/kit/persistence/persistedStore'
import { persistSceneEditStore, SCENE_STATE_WRITE_DELAY_MS, useSceneEditStore } from './sceneEditStore'

const SCENE = ['assets', 'scenes', 'Title.zvsc']
const SCENE_PATH = SCENE.join('/')

/** A fresh editor session on an open in-memory project, the scene state restored from local storage. */
async function session(files: Record<string, string>) {
  const mem = await projectWith(files)
  setActivePinia(createPinia())
  const project = useProjectStore()
  project.activeBackend = mem.backend
  await useFileIndexStore().rebuildFileMetas()
  const store = useSceneEditStore()
  persistSceneEditStore(store)
  return { mem, project, store }
}

/** A restart: the page goes away (which writes what waits), then a fresh session restores. */
function restartWith(backend: unknown) {
  flushPersistedStores()
  setActivePinia(createPinia())
  const project = useProjectStore()
  project.activeBackend = backend as typeof project.activeBackend
  const store = useSceneEditStore()
  persistSceneEditStore(store)
  return store
}

// Writes still waiting from an earlier test go out before the storage is emptied, not into this test.
beforeEach(() => {
  flushPersistedStores()
  localStorage.clear()
})
afterEach(() => {
  vi.useRealTimers()
  vi.restoreAllMocks()
})

describe('opening, saving and the unreadable file', () => {
  test('a scene is read clean; saving writes the document and mirrors the sub-scene flag into the file index', async () => {
    const { mem, project, store } = await session({ [SCENE_PATH]: newSceneText('Title.zvsc', 1280, 720) })
    expect(await store.load(SCENE)).toBe(true)
    expect(store.isDirty).toBe(false)
    expect(store.fileMeta.name).toBe('Title')
    store.addNode('__root__', 'text')
    store.sceneRoot.props.subScene = true
    expect(store.isDirty).toBe(true)
    expect(await store.save()).toBe(true)
    expect(store.isDirty).toBe(false)
    const written = JSON.parse((await mem.read(SCENE_PATH))!)
    expect(Object.keys(written)).toEqual(['version', 'name', 'description', 'refImage', 'root'])
    expect(written.root.children[0]).toMatchObject({ type: 'text', x: 40, y: 40, props: { content: 'New text node' } })
    expect(useFileIndexStore().getFileMeta(SCENE_PATH)?.props.subScene).toBe(true)
    expect((await mem.read(SCENE_PATH))!).toMatch(/^\{\n {2}"version": 1,/)
  })

  test('a file that does not parse is reported, never saved over, and replaced only on request', async () => {
    const { mem, store } = await session({ [SCENE_PATH]: '{ "root": ' })
    expect(await store.load(SCENE)).toBe(false)
    expect(store.loadProblem?.kind).toBe('unreadable')
    expect(store.editingScenePath).toBeNull()
    expect(await store.save()).toBe(false)
    expect(await mem.read(SCENE_PATH)).toBe('{ "root": ')
    // A restart does not bring back an empty scene for that file either.
    const again = restartWith(mem.backend)
    expect(again.editingScenePath).toBeNull()

    store.replaceUnreadable(SCENE)
    expect(store.isDirty).toBe(true)
    expect(await store.save()).toBe(true)
    expect(JSON.parse((await mem.read(SCENE_PATH))!).root).toMatchObject({ id: '__root__', name: 'Title', children: [] })
  })

  test('unsaved work survives a restart and comes back still marked changed', async () => {
    const { mem, store } = await session({ [SCENE_PATH]: newSceneText('Title.zvsc', 1280, 720) })
    await store.load(SCENE)
    store.addNode('__root__', 'button')
    const again = restartWith(mem.backend)
    expect(again.editingScenePath).toEqual(SCENE)
    expect(again.isDirty).toBe(true)
    // The same path in another project is not this scene.
    expect(again.holds(SCENE)).toBe(true)
    useProjectStore().projectID = 'another'
    expect(again.holds(SCENE)).toBe(false)
    useProjectStore().projectID = ''
    await again.resume()
    expect(again.isDirty).toBe(true)
    expect(again.sceneRoot.children.map((c) => c.type)).toEqual(['button'])
  })

  test.each([
    ['a root without a children list', { sceneRoot: { id: '__root__', type: 'container', props: {} } }],
    ['a node deep in the tree without props', { sceneRoot: { id: '__root__', type: 'container', props: {}, children: [{ id: 'a', type: 'text', children: [] }] } }],
    ['a path that is a string', { editingScenePath: SCENE_PATH }],
    ['file fields without the reference image', { fileMeta: { version: 1, name: 'Title', description: '' } }],
  ])('a stored state with %s is dropped whole, never resumed in part', async (_label, broken) => {
    const { mem, store } = await session({ [SCENE_PATH]: newSceneText('Title.zvsc', 1280, 720) })
    await store.load(SCENE)
    store.addNode('__root__', 'button')
    flushPersistedStores()
    const stored = JSON.parse(localStorage.getItem('sceneEdit')!)
    localStorage.setItem('sceneEdit', JSON.stringify({ ...stored, ...broken }))
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const again = restartWith(mem.backend)
    expect(warn).toHaveBeenCalled()
    expect(again.editingScenePath).toBeNull()
    expect(again.isDirty).toBe(false)
    expect(again.sceneRoot.children).toEqual([])
  })
})

describe('the stored editor state', () => {
  test('a clean scene stores only the place in it; after a restart the file is read again and the selection kept', async () => {
    const { mem, store } = await session({ [SCENE_PATH]: newSceneText('Title.zvsc', 1280, 720) })
    await store.load(SCENE)
    const button = store.addNode('__root__', 'button')!
    await store.save()
    flushPersistedStores()
    const stored = JSON.parse(localStorage.getItem('sceneEdit')!)
    expect(stored).toMatchObject({ editingScenePath: SCENE, selectedId: button.id })
    expect(stored).not.toHaveProperty('sceneRoot')
    // Someone else changes the file meanwhile: the restart shows the file as it is now.
    const doc = JSON.parse((await mem.read(SCENE_PATH))!)
    doc.root.children[0].name = 'Changed'
    await mem.write(SCENE_PATH, JSON.stringify(doc))
    const again = restartWith(mem.backend)
    await again.resume()
    expect(again.sceneRoot.children.map((c) => c.name)).toEqual(['Changed'])
    expect(again.selectedId).toBe(button.id)
    expect(again.isDirty).toBe(false)
  })

  test('changes are written a second after the first of them, not at each one; the tree only while unsaved', async () => {
    const { store } = await session({ [SCENE_PATH]: newSceneText('Title.zvsc', 1280, 720) })
    await store.load(SCENE)
    flushPersistedStores()
    vi.useFakeTimers()
    const before = localStorage.getItem('sceneEdit')
    for (let i = 0; i < 10; i++) {
      store.addNode('__root__', 'text')
      await nextTick()
      vi.advanceTimersByTime(50)
    }
    vi.advanceTimersByTime(SCENE_STATE_WRITE_DELAY_MS - 10 * 50 - 10)
    expect(localStorage.getItem('sceneEdit')).toBe(before)
    vi.advanceTimersByTime(20)
    expect(JSON.parse(localStorage.getItem('sceneEdit')!).sceneRoot.children).toHaveLength(10)
  })

  test('an entry stored with the whole tree by an earlier version is still resumed', async () => {
    const { mem } = await session({ [SCENE_PATH]: newSceneText('Title.zvsc', 1280, 720) })
    const root = { ...JSON.parse(newSceneText('Title.zvsc', 1280, 720)).root }
    root.children = [{ ...root, id: 'kept', name: 'Kept', children: [] }]
    localStorage.setItem(
      'sceneEdit',
      JSON.stringify({ editingScenePath: SCENE, isDirty: true, selectedId: 'kept', showScript: false, showScriptGraph: false, sharedScriptDraft: null, sceneRoot: root, fileMeta: { version: 1, name: 'Title', description: '', refImage: { path: '' } }, sceneProjectId: null }),
    )
    const again = restartWith(mem.backend)
    again.connectQuestions({ changedOnDisk: async () => 'cancel', closeDirty: async () => 'cancel', heldOrDisk: async () => 'held' })
    await again.resume()
    expect(again.isDirty).toBe(true)
    expect(again.sceneRoot.children.map((c) => c.name)).toEqual(['Kept'])
    expect(again.selectedNode?.id).toBe('kept')
  })
})

describe('undo and redo', () => {
  test('a rename undone after 600 ms restores the old name; redo brings it back; the file fields are not part of it', async () => {
    const { store } = await session({ [SCENE_PATH]: newSceneText('Title.zvsc', 1280, 720) })
    await store.load(SCENE)
    vi.useFakeTimers()
    const added = store.addNode('__root__', 'text')!.name
    vi.advanceTimersByTime(600)
    store.selectedNode!.name = 'Greeting'
    store.fileMeta.description = 'about'
    vi.advanceTimersByTime(600)
    expect(store.undo()).toBe(true)
    expect(store.sceneRoot.children[0].name).toBe(added)
    expect(store.redo()).toBe(true)
    expect(store.sceneRoot.children[0].name).toBe('Greeting')
    expect(store.fileMeta.description).toBe('about')
    store.undo()
    store.undo()
    expect(store.sceneRoot.children).toEqual([])
    expect(store.undo()).toBe(false)
  })

  test('undoing back to what the file holds leaves nothing unsaved, before and after a save', async () => {
    const { store } = await session({ [SCENE_PATH]: newSceneText('Title.zvsc', 1280, 720) })
    await store.load(SCENE)
    vi.useFakeTimers()
    store.addNode('__root__', 'text')
    vi.advanceTimersByTime(600)
    expect(store.isDirty).toBe(true)
    store.undo()
    expect(store.isDirty).toBe(false)
    store.redo()
    expect(store.isDirty).toBe(true)
    vi.useRealTimers()
    expect(await store.save()).toBe(true)
    vi.useFakeTimers()
    store.selectedNode!.x = 40
    vi.advanceTimersByTime(600)
    store.undo()
    expect(store.isDirty).toBe(false)
    // Further back than the save is a change again.
    store.undo()
    expect(store.sceneRoot.children).toEqual([])
    expect(store.isDirty).toBe(true)
    // A file field changed outside the history keeps the scene unsaved even when the tree matches.
    store.redo()
    store.fileMeta.description = 'about'
    store.selectedNode!.x = 80
    vi.advanceTimersByTime(600)
    store.undo()
    expect(store.isDirty).toBe(true)
  })

  test('changes within 500 ms make one step; after 150 separate changes at most 99 steps can be undone', async () => {
    const { store } = await session({ [SCENE_PATH]: newSceneText('Title.zvsc', 1280, 720) })
    await store.load(SCENE)
    vi.useFakeTimers()
    const node = store.addNode('__root__', 'container')!
    for (let x = 0; x < 30; x++) store.selectedNode!.x = x
    vi.advanceTimersByTime(600)
    expect(store.undo()).toBe(true)
    expect(store.sceneRoot.children).toEqual([])
    store.redo()
    // Undo left the root selected, since the container was gone.
    expect(store.selectedId).toBe('__root__')
    store.select(node.id)
    for (let i = 1; i <= 150; i++) {
      store.selectedNode!.y = i
      vi.advanceTimersByTime(510)
    }
    let steps = 0
    while (store.undo()) steps++
    expect(steps).toBe(99)
    expect(store.sceneRoot.children[0].y).toBe(51)
    expect(node.id).toBe(store.sceneRoot.children[0].id)
  })
})

describe('tree operations through the store', () => {
  test('deleting selects the root and clears the animator the animation window showed', async () => {
    const { store } = await session({ [SCENE_PATH]: newSceneText('Title.zvsc', 1280, 720) })
    await store.load(SCENE)
    const container = store.addNode('__root__', 'container')!
    const animator = store.addNode(container.id, 'animator')!
    expect(store.activeAnimatorId).toBe(animator.id)
    expect(store.expanded.has(container.id)).toBe(true)
    store.deleteNode(container.id)
    expect(store.selectedId).toBe('__root__')
    expect(store.activeAnimatorId).toBeNull()
    expect(store.sceneRoot.children).toEqual([])
  })

  test('converting a node writes the sub-scene next to the scene and puts an instance in its place', async () => {
    const { mem, project, store } = await session({ [SCENE_PATH]: newSceneText('Title.zvsc', 1280, 720) })
    await store.load(SCENE)
    const panel = store.addNode('__root__', 'container')!
    expect(await store.convertToScene(panel.id, 'Panel')).toEqual({ ok: true })
    const written = JSON.parse((await mem.read('assets/scenes/Panel.zvsc'))!)
    expect(written.root.children[0]).toMatchObject({ id: panel.id, x: 0, y: 0 })
    expect(store.sceneRoot.children[0]).toMatchObject({ id: panel.id, type: 'scene', props: { scenePath: 'assets/scenes/Panel.zvsc' } })
    expect(store.selectedId).toBe(panel.id)
    expect(useFileIndexStore().getFileMeta('assets/scenes/Panel.zvsc')).toBeDefined()
    // A second file of that name is refused instead of overwritten.
    const other = store.addNode('__root__', 'text')!
    expect(await store.convertToScene(other.id, 'Panel')).toEqual({ ok: false, reason: 'exists' })
  })

  test('embedding: the scene itself and scenes that contain it are refused', async () => {
    const embedsTitle = JSON.stringify({ root: { id: '__root__', children: [{ id: 's', type: 'scene', props: { scenePath: SCENE_PATH }, children: [] }] } })
    const { store } = await session({ [SCENE_PATH]: newSceneText('Title.zvsc', 1280, 720), 'assets/scenes/Outer.zvsc': embedsTitle, 'assets/scenes/Free.zvsc': newSceneText('Free.zvsc', 10, 10) })
    await store.load(SCENE)
    expect(await store.subSceneRefusal(SCENE_PATH, true)).toBe('self')
    expect(await store.subSceneRefusal(SCENE_PATH, false)).toBe('cycle')
    expect(await store.subSceneRefusal('assets/scenes/Outer.zvsc', true)).toBe('cycle')
    expect(await store.subSceneRefusal('assets/scenes/Free.zvsc', true)).toBeNull()
  })
})

describe('the scene file on disk', () => {
  const SUB_PATH = 'assets/sub scenes/Box.zvsc'
  const outer = () => {
    const doc = JSON.parse(newSceneText('Title.zvsc', 1280, 720))
    doc.root.children = [
      { name: 'Box', id: 'scene-1', type: 'scene', visible: true, userSelect: true, x: 10, y: 10, w: 300, h: 200, rotation: 0, opacity: 1, zIndex: 0, props: { scenePath: SUB_PATH }, children: [] },
      { name: 'Label', id: 'text-1', type: 'text', visible: true, userSelect: true, x: 5, y: 5, w: 100, h: 40, rotation: 0, opacity: 1, zIndex: 0, props: { content: 'Hello' }, children: [] },
    ]
    return JSON.stringify(doc, null, 2)
  }
  const brokenSub = () => {
    const doc = JSON.parse(newSceneText('Box.zvsc', 1280, 720))
    doc.root.children = [null, { name: 'Part', id: 'container-1', type: 'container', x: 0, y: 0, w: 50, h: 50, props: {}, children: [null] }]
    return JSON.stringify(doc)
  }

  test('a sub-scene whose children hold null is an error for that sub-scene; the outer scene opens, stays editable and its file intact', async () => {
    const outerText = outer()
    const { mem, store } = await session({ [SCENE_PATH]: outerText, [SUB_PATH]: brokenSub() })
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    expect(await store.load(SCENE)).toBe(true)
    expect(store.loadProblem).toBeNull()
    expect(store.sceneRoot.children.map((c) => c.id)).toEqual(['scene-1', 'text-1'])
    // The canvas asks for the sub-scene: it is shown as broken, with the reason.
    expect(store.subScene(SUB_PATH)).toBe('loading')
    await vi.waitFor(() => expect(store.subScene(SUB_PATH)).toBe('not found'))
    expect(store.subSceneProblems.get(SUB_PATH)).toMatch(/null/)
    // Saving without an edit writes the author's scene, not an empty one.
    expect(await store.save()).toBe(true)
    expect(JSON.parse((await mem.read(SCENE_PATH))!).root.children.map((c: { id: string }) => c.id)).toEqual(['scene-1', 'text-1'])
    store.addNode('__root__', 'button')
    expect(await store.save()).toBe(true)
    expect(JSON.parse((await mem.read(SCENE_PATH))!).root.children).toHaveLength(3)
  })

  test('saving while the scene is still loading writes nothing', async () => {
    const text = outer()
    const { mem, store } = await session({ [SCENE_PATH]: text })
    const loading = store.load(SCENE)
    expect(await store.save()).toBe(false)
    await loading
    expect(await mem.read(SCENE_PATH)).toBe(text)
    expect(store.isDirty).toBe(false)
  })

  test.each([
    ['cancel', false],
    ['overwrite', true],
  ] as const)('saving over a scene changed on disk since it was opened asks first (%s)', async (answer, written) => {
    const { mem, store } = await session({ [SCENE_PATH]: outer() })
    const asked: string[] = []
    store.connectQuestions({
      changedOnDisk: async () => (asked.push('changed'), answer),
      closeDirty: async () => 'cancel',
      heldOrDisk: async () => 'held',
    })
    await store.load(SCENE)
    store.addNode('__root__', 'button')
    const theirs = newSceneText('Title.zvsc', 640, 480)
    await mem.write(SCENE_PATH, theirs)
    expect(await store.save()).toBe(written)
    expect(asked).toEqual(['changed'])
    expect((await mem.read(SCENE_PATH)) === theirs).toBe(!written)
    expect(store.isDirty).toBe(!written)
  })

  test('a clean scene kept from an earlier session gives way to a change on disk', async () => {
    const { mem, store } = await session({ [SCENE_PATH]: outer() })
    await store.load(SCENE)
    await mem.write(SCENE_PATH, newSceneText('Title.zvsc', 640, 480))
    const again = restartWith(mem.backend)
    expect(again.holds(SCENE)).toBe(true)
    await again.resume()
    expect(again.sceneRoot.children).toEqual([])
  })

  test('a failed write keeps the scene changed and says why', async () => {
    const { mem, store } = await session({ [SCENE_PATH]: outer() })
    await store.load(SCENE)
    store.addNode('__root__', 'button')
    mem.failWritesWith('disk full')
    expect(await store.save()).toBe(false)
    expect(store.isDirty).toBe(true)
    expect(store.sceneFile.saveError).toBe('disk full')
  })
})

describe('the scene script', () => {
  const SHARED = 'assets/scripts/menu.zvss'
  const withRef = (ref: string) => {
    const doc = JSON.parse(newSceneText('Title.zvsc', 1280, 720))
    doc.root.props.scriptRef = ref
    return JSON.stringify(doc)
  }

  test('a shared script is read into the draft clean, edited, and written back with the scene', async () => {
    const { mem, store } = await session({ [SCENE_PATH]: withRef(SHARED), [SHARED]: 'onStart(){ },' })
    await store.load(SCENE)
    await store.loadSharedScript()
    expect(store.sharedScriptDraft).toBe('onStart(){ },')
    expect(store.isDirty).toBe(false)
    store.sharedScriptDraft = 'onStart(){ log(1) },'
    expect(store.isDirty).toBe(true)
    expect(await store.save()).toBe(true)
    expect(await mem.read(SHARED)).toBe('onStart(){ log(1) },')
    expect(store.isDirty).toBe(false)
  })

  test('a missing shared file opens as an empty draft; changing the reference drops the draft', async () => {
    const { store } = await session({ [SCENE_PATH]: withRef('assets/scripts/gone.zvss') })
    await store.load(SCENE)
    await store.loadSharedScript()
    expect(store.sharedScriptDraft).toBe('')
    store.sharedScriptDraft = 'x: 1,'
    store.sceneRoot.props.scriptRef = SHARED
    expect(store.sharedScriptDraft).toBeNull()
  })

  test('a shared script changed on disk is not overwritten without asking', async () => {
    const { mem, store } = await session({ [SCENE_PATH]: withRef(SHARED), [SHARED]: 'a: 1,' })
    store.connectQuestions({ changedOnDisk: async () => 'cancel', closeDirty: async () => 'cancel', heldOrDisk: async () => 'held' })
    await store.load(SCENE)
    await store.loadSharedScript()
    store.sharedScriptDraft = 'a: 2,'
    await new Promise((r) => setTimeout(r, 5))
    await mem.backend.writeFile(SHARED.split('/'), 'a: 3, // someone else')
    expect(await store.save()).toBe(false)
    expect(await mem.read(SHARED)).toBe('a: 3, // someone else')
    expect(store.isDirty).toBe(true)
  })

  test('adding a handler goes to the open panel when it takes it, else to the inline script', async () => {
    const { store } = await session({ [SCENE_PATH]: newSceneText('Title.zvsc', 1280, 720) })
    await store.load(SCENE)
    store.sceneRoot.props.script = 'onStart(){ },'
    const taken: string[] = []
    store.connectScriptPanel((text) => (taken.push(text), true))
    store.addHandlerToScript('onPlay')
    expect(taken).toEqual(['onPlay(e) {\n  \n},'])
    expect(store.sceneRoot.props.script).toBe('onStart(){ },')
    store.connectScriptPanel(null)
    store.addHandlerToScript('onPlay')
    expect(store.sceneRoot.props.script).toBe('onStart(){ },\n\nonPlay(e) {\n  \n},')
  })
})
