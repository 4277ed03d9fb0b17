// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { defineComponent, h, nextTick, ref } from 'vue'
import { mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { useStoryStore } from '../storyStore'
import { projectWith } from '../testSupport/chapterProject'
import { useChapterSession, type ChapterSession } from './chapterSession'

const chapterText = (id: string, content: string) =>
  JSON.stringify({ name: id, description: '', nodes: [{ id: 'start', x: 0, y: 0, isStartNode: true, content, brokenLinks: [], connections: [] }], id, tags: [] }, null, 2)

const A = ['assets', 'chapters', 'a.zvcp']
const B = ['assets', 'chapters', 'b.zvcp']

/** Lets the watcher see a path change and the backend finish its reads. */
async function settle() {
  for (let k = 0; k < 10; k++) await new Promise((r) => setTimeout(r, 5))
}

async function open(files: Record<string, string>, answer: boolean) {
  setActivePinia(createPinia())
  const mem = await projectWith(files)
  const story = useStoryStore()
  const path = ref(A)
  const retargeted: string[][] = []
  const asked = { count: 0 }
  let session!: ChapterSession
  const Host = defineComponent({
    setup() {
      session = useChapterSession({
        story,
        path: () => path.value,
        backend: () => mem.backend,
        confirmSwitch: async () => {
          asked.count++
          return answer
        },
        retarget: (p) => {
          retargeted.push(p)
          path.value = p
        },
        notFoundText: () => 'Chapter not found',
        onLoaded: () => {},
      })
      return () => h('div')
    },
  })
  const wrapper = mount(Host)
  await session.load(undefined)
  return { mem, story, path, session, wrapper, retargeted, asked }
}

beforeEach(() => localStorage.clear())
afterEach(() => vi.useRealTimers())

describe('following the window to another chapter', () => {
  const files = { 'assets/chapters/a.zvcp': chapterText('id-a', 'A text'), 'assets/chapters/b.zvcp': chapterText('id-b', 'B text') }

  test('cancelling the switch keeps the previous chapter, its path and its changes', async () => {
    const { story, path, session, retargeted, asked, wrapper } = await open(files, false)
    story.setNodeContent('start', 'A edited')
    path.value = B
    await settle()
    expect(asked.count).toBe(1)
    expect(retargeted).toEqual([A])
    expect(story.editingChapterPath).toEqual(A)
    expect(story.editingChapter?.nodes[0].content).toBe('A edited')
    expect(story.chapterIsDirty).toBe(true)
    expect(session.state.phase).toBe('ready')
    wrapper.unmount()
  })

  test('discarding opens the other chapter, and the dropped changes do not come back with their chapter', async () => {
    const { story, path, retargeted, wrapper } = await open(files, true)
    story.setNodeContent('start', 'A edited')
    path.value = B
    await settle()
    expect(retargeted).toEqual([])
    expect(story.editingChapter?.nodes[0].content).toBe('B text')
    expect(story.chapterIsDirty).toBe(false)
    path.value = A
    await settle()
    expect(story.editingChapter?.nodes[0].content).toBe('A text')
    wrapper.unmount()
  })

  test('a clean chapter switches without asking; a missing file shows its message and keeps the held chapter', async () => {
    const { story, path, session, asked, wrapper } = await open(files, false)
    path.value = ['assets', 'chapters', 'gone.zvcp']
    await settle()
    expect(asked.count).toBe(0)
    expect(session.state).toMatchObject({ phase: 'failed', error: 'Chapter not found' })
    expect(story.editingChapterPath).toEqual(A)
    wrapper.unmount()
  })
})

describe('saving', () => {
  test('a failed save reports its error and stays dirty; a good one shows "saved" for two seconds', async () => {
    const { mem, story, session, wrapper } = await open({ 'assets/chapters/a.zvcp': chapterText('id-a', 'A text') }, true)
    story.setNodeContent('start', 'Saved text')
    mem.failWritesWith('disk full')
    expect(await session.save()).toBe(false)
    expect(session.state).toMatchObject({ saveStatus: 'error', saveError: 'disk full' })
    expect(story.chapterIsDirty).toBe(true)
    mem.failWritesWith(null)
    vi.useFakeTimers()
    expect(await session.save()).toBe(true)
    expect(session.state.saveStatus).toBe('saved')
    expect(story.chapterIsDirty).toBe(false)
    expect(JSON.parse((await mem.read('assets/chapters/a.zvcp'))!).nodes[0].content).toBe('Saved text')
    vi.advanceTimersByTime(2000)
    expect(session.state.saveStatus).toBe('idle')
    wrapper.unmount()
  })
})

describe('undo and redo', () => {
  test('changes are snapshot 500 ms after the last one; undo and redo step through them', async () => {
    const { story, session, wrapper } = await open({ 'assets/chapters/a.zvcp': chapterText('id-a', 'one') }, true)
    vi.useFakeTimers()
    story.setNodeContent('start', 'two')
    await nextTick()
    vi.advanceTimersByTime(500)
    story.addNode('hall', 300, 0)
    await nextTick()
    story.setNodeContent('start', 'three <link hall>Hall</link>')
    await nextTick()
    vi.advanceTimersByTime(499)
    expect(session.history.entries.length).toBe(2)
    vi.advanceTimersByTime(1)
    expect(session.history.entries.length).toBe(3)

    session.undo()
    await nextTick()
    expect(story.editingChapter?.nodes.map((n) => n.id)).toEqual(['start'])
    expect(story.editingChapter?.nodes[0].content).toBe('two')
    // Restoring records nothing of its own: the redo side survives the snapshot wait.
    vi.advanceTimersByTime(600)
    session.undo()
    await nextTick()
    expect(story.editingChapter?.nodes[0].content).toBe('one')
    session.redo()
    session.redo()
    await nextTick()
    expect(story.editingChapter?.nodes[0]).toMatchObject({ content: 'three <link hall>Hall</link>', connections: ['hall'] })
    expect(session.canRedo.value).toBe(false)

    // A new change after an undo drops the redo side.
    session.undo()
    await nextTick()
    story.setNodeContent('start', 'fork')
    await nextTick()
    vi.advanceTimersByTime(500)
    expect(session.canRedo.value).toBe(false)
    expect(session.history.entries.length).toBe(3)
    wrapper.unmount()
  })
})
