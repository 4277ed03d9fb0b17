// @vitest-environment happy-dom
import { beforeEach, describe, expect, test } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { useProjectStore } from '@/project/projectStore'
import { useProjectFilesStore } from '@/project/projectFilesStore'
import { memoryFixture } from '@/project/backends/testing/backendFixtures'
import { chapterFromTemplate, namedChapter, serialiseChapter } from './chapterDocument'
import { useStoryStore } from './storyStore'

// The chapter model working with the project store on its in-memory backend: what the store
// creates, the model opens; what the model saves, is the file.

beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
})

async function openProject(files: Record<string, string> = {}) {
  const fx = memoryFixture()
  const id = await fx.makeProjectFolder('Tale')
  await fx.put(id, ['project.json'], JSON.stringify({ name: 'Tale', id: 'abcd1234', 'story.autoLinkType': 'autolink' }))
  for (const [path, text] of Object.entries(files)) await fx.put(id, path.split('/'), text)
  const project = useProjectStore()
  expect(await project.openProject(id, fx.backend)).toBe(true)
  return { project, story: useStoryStore(), read: (path: string) => fx.read(id, path.split('/')) }
}

describe('chapters made by the project store', () => {
  test('the chapter documents built here are the ones the project store writes', async () => {
    const { project, read } = await openProject()
    expect(await useProjectFilesStore().addChapter('Act One')).toBe(true)
    expect(await read('assets/chapters/Act One.zvcp')).toBe(serialiseChapter(namedChapter('Act One')))
    expect(await useProjectFilesStore().createChapterFile(['assets', 'chapters', 'intro.zvcp'])).toBe(true)
    const created = JSON.parse((await read('assets/chapters/intro.zvcp'))!)
    const built = chapterFromTemplate('intro.zvcp')
    expect({ ...created, id: 'x' }).toEqual({ ...built, id: 'x' })
    expect(Object.keys(created)).toEqual(Object.keys(built))
  })

  test('a created chapter opens with its own id; two chapters added under one name get distinct ids', async () => {
    const { project, story, read } = await openProject()
    await useProjectFilesStore().createChapterFile(['assets', 'chapters', 'intro.zvcp'])
    const createdId = JSON.parse((await read('assets/chapters/intro.zvcp'))!).id
    expect(await story.openChapter(['assets', 'chapters', 'intro.zvcp'])).toEqual({ ok: true, kept: false })
    expect(story.editingChapter!.id).toBe(createdId)

    await useProjectFilesStore().addChapter('side')
    await useProjectFilesStore().addChapter('side', ['assets', 'extra'])
    await story.openChapter(['assets', 'extra', 'side.zvcp'])
    const first = story.editingChapter!.id
    await story.openChapter(['assets', 'chapters', 'side.zvcp'])
    expect(story.editingChapter!.id).not.toBe(first)
  })

  test('links are appended in the project\'s link form and saving writes the file through the store\'s backend', async () => {
    const { story, read } = await openProject({
      'assets/chapters/a.zvcp': JSON.stringify({ name: 'A', nodes: [{ id: 'start', x: 0, y: 0, isStartNode: true, content: 'Hi' }], id: 'a' }),
    })
    await story.openChapter(['assets', 'chapters', 'a.zvcp'])
    expect(await story.addLinkToNode('start', 'hall')).toBe(true)
    expect(story.getNodeContent('start')).toBe('Hi\n[AutoLink(hall)]')
    expect(await story.saveChapter()).toEqual({ ok: true })
    expect(JSON.parse((await read('assets/chapters/a.zvcp'))!).nodes[0]).toEqual({
      id: 'start',
      x: 0,
      y: 0,
      isStartNode: true,
      content: 'Hi\n[AutoLink(hall)]',
      connections: [],
      brokenLinks: ['hall'],
    })
  })

  test('closing the project lets go of the node open in the node editor', async () => {
    const { project, story } = await openProject({
      'assets/chapters/a.zvcp': JSON.stringify({ nodes: [{ id: 'start', x: 0, y: 0, content: '' }], id: 'a' }),
    })
    await story.openChapter(['assets', 'chapters', 'a.zvcp'])
    story.editingNodeId = 'start'
    await project.closeProject()
    expect(story.editingNode).toBeNull()
    expect(await story.openChapter(['assets', 'chapters', 'a.zvcp'])).toMatchObject({ ok: false, error: 'No project is open' })
  })
})
