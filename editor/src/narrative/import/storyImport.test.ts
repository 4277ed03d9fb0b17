import { describe, expect, it } from 'vitest'
import { MemoryProjectBackend } from '@/project/backends/memoryBackend'
import type { ProjectPath } from '@/project/backends/projectBackend'
import { importStoryFile, storyKindOf, type StoryTarget } from './storyImport'
import { nodeTwineReader } from './nodeTwineReader'
import { MAX_STORY_FILE_BYTES } from './importedChapter'

async function openProject() {
  const backend = new MemoryProjectBackend()
  expect(await backend.createProject('Story Test')).toBe(true)
  const registered: string[] = []
  const target: StoryTarget = { backend, register: async (paths: ProjectPath[]) => void registered.push(...paths.map((p) => p.join('/'))) }
  return { backend, target, registered }
}

const bytes = (text: string) => new TextEncoder().encode(text)
const RENPY = 'define e = Character("Eileen")\ndefine g = Character("Guide")\nlabel start:\n  e "Hello"\n  g "Hi"\n'

describe('writing an imported story', () => {
  it('writes the chapter and the characters and registers them', async () => {
    const { backend, target, registered } = await openProject()
    const result = await importStoryFile(target, 'day_one.rpy', bytes(RENPY), nodeTwineReader)
    expect(result).toEqual({
      ok: true,
      chapterPath: 'assets/chapters/day_one.zvcp',
      chapterName: 'day one',
      characters: ['assets/characters/eileen.zvch', 'assets/characters/guide.zvch'],
      keptCharacters: [],
    })
    expect(registered).toEqual(['assets/chapters/day_one.zvcp', 'assets/characters/eileen.zvch', 'assets/characters/guide.zvch'])
    expect(await backend.readFile(['assets', 'characters', 'eileen.zvch'])).toEqual({
      key: 'e',
      name: 'Eileen',
      description: '',
      tags: [],
      variants: {},
      properties: {},
    })
    const chapterText = await backend.readFileRaw(['assets', 'chapters', 'day_one.zvcp'])
    expect(chapterText).toContain('\n  "id": "day_one"')
  })

  it('keeps character files that exist and reports them; a second import replaces the chapter', async () => {
    const { backend, target } = await openProject()
    await backend.writeFile(['assets', 'characters', 'eileen.zvch'], '{"key":"e","name":"Eileen","description":"mine"}')
    await importStoryFile(target, 'day_one.rpy', bytes(RENPY), nodeTwineReader)
    const again = await importStoryFile(target, 'day_one.rpy', bytes(RENPY.replace('"Hello"', '"Bye"')), nodeTwineReader)
    expect(again).toMatchObject({ ok: true, characters: [], keptCharacters: ['assets/characters/eileen.zvch', 'assets/characters/guide.zvch'] })
    expect(await backend.readFileRaw(['assets', 'characters', 'eileen.zvch'])).toContain('"mine"')
    const chapter = await backend.readFile<{ nodes: { content: string }[] }>(['assets', 'chapters', 'day_one.zvcp'])
    expect(chapter?.nodes[0].content).toContain('Eileen: Bye')
    const listing = await backend.readDir(['assets', 'chapters'])
    expect(listing.filter((e) => e.name.startsWith('day_one'))).toHaveLength(1)
  })

  it.each([
    ['a file above the size limit', 'big.twee', new Uint8Array(MAX_STORY_FILE_BYTES + 1), 'tooLarge'],
    ['bytes that are not UTF-8 text', 'bin.twee', new Uint8Array([0xff, 0xfe, 0xfd]), 'notText'],
    ['a file that is no story', 'song.mp3', bytes('ID3'), 'notText'],
  ])('refuses %s and writes nothing', async (_case, name, data, reason) => {
    const { backend, target, registered } = await openProject()
    const names = async () => (await backend.readDir(['assets', 'chapters'])).map((e) => e.name)
    const before = await names()
    expect(await importStoryFile(target, name, data, nodeTwineReader)).toMatchObject({ ok: false, reason })
    expect(registered).toEqual([])
    expect(await names()).toEqual(before)
  })

  it.each([
    ['a.twee', 'twine'],
    ['a.TW', 'twine'],
    ['a.html', 'twine'],
    ['a.txt', 'twine'],
    ['a.rpy', 'renpy'],
    ['a.zip', null],
    ['twee', null],
  ])('%s is read as %s', (name, kind) => {
    expect(storyKindOf(name)).toBe(kind)
  })
})
