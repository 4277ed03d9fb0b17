import { describe, expect, test, vi } from 'vitest'
import { memoryFixture } from '@/project/backends/testing/backendFixtures'
import { createSceneFile, fitInstanceToContent, loadSceneFile, saveSceneFile, wouldCreateCycle } from './sceneFiles'
import { makeNode } from './nodeDefaults'

const sceneWith = (children: unknown[], rootSize: { w?: number; h?: number } = {}) =>
  JSON.stringify({ version: 1, name: 's', description: '', root: { id: '__root__', type: 'container', ...rootSize, props: {}, children } })

/** A project in memory holding the given files, opened; reads and writes through the backend are recorded. */
async function projectWith(files: Record<string, string> = {}) {
  const fixture = memoryFixture()
  const id = await fixture.makeProjectFolder('project')
  for (const [path, text] of Object.entries(files)) await fixture.put(id, path.split('/'), text)
  expect(await fixture.backend.openProject(id)).toBe(true)
  const backend = fixture.backend
  const reads = vi.spyOn(backend, 'readFileRaw')
  const writes = vi.spyOn(backend, 'writeFile')
  return { backend, reads, writes, stored: (path: string) => fixture.read(id, path.split('/')) }
}

const instance = (path: string) => ({ ...makeNode('scene'), props: { scenePath: path, varValues: {}, overflow: 'visible' } })

describe('scene files through the backend', () => {
  test('create, load, edit, save and load again', async () => {
    const { backend, stored } = await projectWith()
    await createSceneFile(backend, ['assets', 'scenes'], 'Main Menu.zvsc', 1920, 1080)
    // A fresh file: the named root at the display size, and no reference image yet.
    expect(JSON.parse((await stored('assets/scenes/Main Menu.zvsc')) ?? '')).toEqual({
      version: 1,
      name: 'Main Menu',
      description: '',
      root: {
        name: 'Main Menu',
        id: '__root__',
        type: 'container',
        visible: true,
        userSelect: true,
        x: 0,
        y: 0,
        w: 1920,
        h: 1080,
        rotation: 0,
        opacity: 1,
        zIndex: 0,
        props: { bgColor: 'rgba(1, 1, 1, 0)' },
        children: [],
      },
    })
    const loaded = await loadSceneFile(backend, 'assets/scenes/Main Menu.zvsc')
    if (!loaded.ok) throw new Error(loaded.error)
    expect(loaded.document).toMatchObject({ name: 'Main Menu', root: { name: 'Main Menu', props: { bgColor: 'rgba(1, 1, 1, 0)' } } })
    loaded.document.root.children.push(makeNode('text'))
    await saveSceneFile(backend, 'assets/scenes/Main Menu.zvsc', loaded.document)
    const again = await loadSceneFile(backend, 'assets/scenes/Main Menu.zvsc')
    expect(again.ok && again.document.root.children[0].props.content).toBe('New text node')
    expect(await stored('assets/scenes/Main Menu.zvsc')).toContain('\n  "refImage": {\n    "path": ""\n  },')
  })

  test('a file that does not parse is an error result and nothing is written over it', async () => {
    const { backend, writes, stored } = await projectWith({ 'assets/scenes/broken.zvsc': '{ "root": {' })
    const result = await loadSceneFile(backend, 'assets/scenes/broken.zvsc')
    expect(result.ok).toBe(false)
    expect(writes).not.toHaveBeenCalled()
    expect(await stored('assets/scenes/broken.zvsc')).toBe('{ "root": {')
    const missing = await loadSceneFile(backend, 'assets/scenes/none.zvsc')
    expect(missing).toMatchObject({ ok: false, missing: true })
  })
})

describe('sub-scene cycle test', () => {
  // A embeds B, B embeds C.
  const files = {
    'scenes/A.zvsc': sceneWith([instance('scenes/B.zvsc')]),
    'scenes/B.zvsc': sceneWith([{ id: 'wrap', type: 'container', props: {}, children: [instance('scenes/C.zvsc')] }]),
    'scenes/C.zvsc': sceneWith([]),
    'scenes/Broken.zvsc': '{',
  }

  test('embedding an ancestor is a cycle, a descendant is not, a scene into itself is one without reading', async () => {
    const { backend, reads } = await projectWith(files)
    expect(await wouldCreateCycle(backend, 'scenes/A.zvsc', 'scenes/C.zvsc')).toBe(true)
    expect(await wouldCreateCycle(backend, 'scenes/C.zvsc', 'scenes/A.zvsc')).toBe(false)
    reads.mockClear()
    expect(await wouldCreateCycle(backend, 'scenes/A.zvsc', 'scenes/A.zvsc')).toBe(true)
    expect(reads).not.toHaveBeenCalled()
  })

  test('missing, unreadable and already visited files count as no cycle', async () => {
    const { backend } = await projectWith({
      ...files,
      // Two scenes that already embed each other (changed outside the editor) must not loop forever.
      'scenes/X.zvsc': sceneWith([instance('scenes/Y.zvsc'), instance('scenes/Broken.zvsc'), instance('scenes/Gone.zvsc')]),
      'scenes/Y.zvsc': sceneWith([instance('scenes/X.zvsc')]),
    })
    expect(await wouldCreateCycle(backend, 'scenes/X.zvsc', 'scenes/A.zvsc')).toBe(false)
    expect(await wouldCreateCycle(backend, 'scenes/Broken.zvsc', 'scenes/A.zvsc')).toBe(false)
    expect(await wouldCreateCycle(backend, '', 'scenes/A.zvsc')).toBe(false)
  })
})

describe('fitting Scene Instances to their content', () => {
  test('the size becomes the far edge of the visible, non-marker content, with units resolved against parents', async () => {
    const { backend } = await projectWith({
      'sub.zvsc': sceneWith(
        [
          { id: 'a', type: 'container', x: 10, y: 10, w: 100.2, h: 50, props: {}, children: [] },
          { id: 'p', type: 'container', x: 0, y: 0, w: 50, h: 50, wUnit: '%', visible: false, props: {}, children: [
            { id: 'q', type: 'text', x: 50, xUnit: '%', y: 200, w: 10, h: 10, props: {}, children: [] },
          ] },
          { id: 'm', type: 'marker', x: 5000, y: 5000, w: 0, h: 0, props: {}, children: [] },
        ],
        { w: 400, h: 300 },
      ),
    })
    const node = instance('sub.zvsc')
    node.wUnit = '%'
    expect(await fitInstanceToContent(backend, node)).toBe(true)
    // q: parent p is 50% of 400 = 200 wide, so q sits at x 100 and ends at 110; bottom 210.
    expect([node.w, node.h, node.wUnit]).toEqual([111, 210, undefined])
  })

  test('an unreadable or empty sub-scene keeps the size and warns', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const { backend } = await projectWith({ 'empty.zvsc': sceneWith([]) })
    const node = instance('gone.zvsc')
    expect(await fitInstanceToContent(backend, node)).toBe(false)
    node.props.scenePath = 'empty.zvsc'
    expect(await fitInstanceToContent(backend, node)).toBe(false)
    expect([node.w, node.h]).toEqual([1280, 720])
    expect(warn.mock.calls.map((c) => c[0])).toEqual(["[fitInstanceToContent] couldn't load sub-scene root", '[fitInstanceToContent] no content extent found'])
    warn.mockRestore()
  })
})
