// @vitest-environment happy-dom
import { beforeAll, beforeEach, describe, expect, test } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { storyPersistence, useStoryStore } from './storyStore'
import { projectWith } from './testSupport/chapterProject'

const chapterText = (id: string, content: string, name = 'Chapter') =>
  JSON.stringify({ name, description: '', nodes: [{ id: 'start', x: 0, y: 0, isStartNode: true, content, brokenLinks: [] }], id, tags: [] }, null, 2)

const A = ['assets', 'chapters', 'a.zvcp']
const B = ['assets', 'chapters', 'b.zvcp']

/** A fresh editor session: new stores, restored from whatever local storage holds. */
function restart() {
  setActivePinia(createPinia())
  return useStoryStore()
}

// What is kept across a restart is tested here; how often it is written, with the persisted store.
beforeAll(() => {
  storyPersistence.writeDelayMs = 0
})

beforeEach(() => {
  localStorage.clear()
})

describe('opening and saving chapters', () => {
  test('a chapter read from disk becomes the one edited, clean, with no node open', async () => {
    const mem = await projectWith({ 'assets/chapters/a.zvcp': chapterText('id-a', 'Hello') })
    const story = restart()
    story.editingNodeId = 'leftover'
    expect(await story.openChapter(A, mem.backend)).toEqual({ ok: true, kept: false })
    expect(story.editingChapter?.nodes[0].content).toBe('Hello')
    expect(story.editingChapterPath).toEqual(A)
    expect(story.editingNode).toBeNull()
    expect(story.chapterIsDirty).toBe(false)
  })

  test('an unreadable chapter is reported and the held chapter stays', async () => {
    const mem = await projectWith({ 'assets/chapters/a.zvcp': chapterText('id-a', 'Hello'), 'assets/chapters/bad.zvcp': '{oops' })
    const story = restart()
    await story.openChapter(A, mem.backend)
    expect(await story.openChapter(['assets', 'chapters', 'missing.zvcp'], mem.backend)).toEqual({ ok: false, error: 'Chapter not found', reason: 'missing' })
    expect((await story.openChapter(['assets', 'chapters', 'bad.zvcp'], mem.backend)).ok).toBe(false)
    expect(story.editingChapterPath).toEqual(A)
  })

  test('saving writes two-space JSON and clears the dirty flag; a failed save keeps it', async () => {
    const mem = await projectWith({ 'assets/chapters/a.zvcp': chapterText('id-a', 'Hello') })
    const story = restart()
    await story.openChapter(A, mem.backend)
    story.editingChapter!.nodes[0].content = 'Changed'
    story.markDirty()
    mem.failWritesWith('disk full')
    expect(await story.saveChapter(mem.backend)).toEqual({ ok: false, error: 'disk full' })
    expect(story.chapterIsDirty).toBe(true)
    mem.failWritesWith(null)
    expect(await story.saveChapter(mem.backend)).toEqual({ ok: true })
    expect(story.chapterIsDirty).toBe(false)
    expect((await mem.read('assets/chapters/a.zvcp'))!).toBe(chapterText('id-a', 'Changed'))
  })
})

describe('which chapter is held', () => {
  test('two files sharing an empty id are never mixed up: each shows and saves its own nodes', async () => {
    const mem = await projectWith({
      'assets/chapters/a.zvcp': chapterText('', 'Text of A'),
      'assets/chapters/b.zvcp': chapterText('', 'Text of B'),
    })
    const story = restart()
    await story.openChapter(A, mem.backend)
    story.editingChapter!.nodes[0].content = 'Edited A'
    story.markDirty()
    expect(await story.openChapter(B, mem.backend)).toEqual({ ok: true, kept: false })
    expect(story.editingChapter!.nodes[0].content).toBe('Text of B')
    await story.saveChapter(mem.backend)
    expect(JSON.parse((await mem.read('assets/chapters/b.zvcp'))!).nodes[0].content).toBe('Text of B')
    expect(JSON.parse((await mem.read('assets/chapters/a.zvcp'))!).nodes[0].content).toBe('Text of A')
  })

  test('a duplicated file (same id as its original) gets a fresh id and is not taken for the original', async () => {
    const mem = await projectWith({
      'assets/chapters/a.zvcp': chapterText('same', 'Original'),
      'assets/chapters/b.zvcp': chapterText('same', 'Copy'),
    })
    const story = restart()
    await story.openChapter(B, mem.backend)
    const copyId = story.editingChapter!.id
    expect(copyId).not.toBe('same')
    expect(await story.openChapter(A, mem.backend)).toEqual({ ok: true, kept: false })
    expect(story.editingChapter!.nodes[0].content).toBe('Original')
    expect(story.editingChapter!.id).not.toBe(copyId)
  })

  test('a chapter with a unique id keeps it', async () => {
    const mem = await projectWith({ 'assets/chapters/a.zvcp': chapterText('unique', 'x'), 'assets/chapters/b.zvcp': chapterText('other', 'y') })
    const story = restart()
    await story.openChapter(A, mem.backend)
    expect(story.editingChapter!.id).toBe('unique')
  })

  test('unsaved edits survive a restart, also for a chapter whose id had to be repaired', async () => {
    const mem = await projectWith({ 'assets/chapters/a.zvcp': chapterText('', 'On disk') })
    const before = restart()
    await before.openChapter(A, mem.backend)
    before.editingChapter!.nodes[0].content = 'Unsaved edit'
    before.editingNodeId = 'start'
    before.markDirty()

    const after = restart()
    expect(after.chapterIsDirty).toBe(true)
    expect(await after.openChapter(A, mem.backend)).toEqual({ ok: true, kept: true })
    expect(after.editingChapter!.nodes[0].content).toBe('Unsaved edit')
    expect(after.editingNode?.content).toBe('Unsaved edit')
    after.editingNode!.content = 'Typed after restart'
    expect(after.editingChapter!.nodes[0].content).toBe('Typed after restart')

    await after.saveChapter(mem.backend)
    const saved = JSON.parse((await mem.read('assets/chapters/a.zvcp'))!)
    expect(saved.id).toBe(after.editingChapter!.id)
    expect(saved.id).not.toBe('')
    const third = restart()
    expect(await third.openChapter(A, mem.backend)).toEqual({ ok: true, kept: true })
  })

  test('another chapter saved under the held path replaces the held one', async () => {
    const mem = await projectWith({ 'assets/chapters/a.zvcp': chapterText('first', 'First') })
    const story = restart()
    await story.openChapter(A, mem.backend)
    story.editingChapter!.nodes[0].content = 'Edited'
    await mem.write('assets/chapters/a.zvcp', chapterText('second', 'Replaced on disk'))
    expect(await story.openChapter(A, mem.backend)).toEqual({ ok: true, kept: false })
    expect(story.editingChapter!.nodes[0].content).toBe('Replaced on disk')
  })

  test('of the play state only the history is written to local storage', async () => {
    const story = restart()
    story.editingNodeId = 'x'
    const stored = JSON.parse(localStorage.getItem('story')!)
    expect(Object.keys(stored).sort()).toEqual(['chapterFile', 'editingChapter', 'editingChapterFileId', 'editingChapterPath', 'editingNodeId', 'playHistory'])
  })
})

describe('editing operations', () => {
  const setup = async () => {
    const mem = await projectWith({
      'assets/chapters/a.zvcp': JSON.stringify({
        name: 'A',
        nodes: [
          { id: 'start', x: 0, y: 0, isStartNode: true, content: '<link old_hall>Old Hall</link>' },
          { id: 'old_hall', x: 0, y: 0, content: '' },
        ],
        id: 'a',
      }),
    })
    const story = restart()
    await story.openChapter(A, mem.backend)
    story.updateAllConnections()
    return story
  }

  test('renaming follows the node open in the node editor and marks the chapter dirty', async () => {
    const story = await setup()
    story.editingNodeId = 'old_hall'
    expect(story.changeNodeID('old_hall', 'Great Hall')).toBe('great_hall')
    expect(story.editingNode?.id).toBe('great_hall')
    expect(story.getNodeContent('start')).toBe('<link great_hall>Great Hall</link>')
    expect(story.chapterIsDirty).toBe(true)
  })

  test('addLinkToNode uses the project\'s link form', async () => {
    const story = await setup()
    const asked: string[] = []
    story.connectProjectSettings(async (key, def) => {
      asked.push(`${key}=${String(def)}`)
      return 'option'
    })
    expect(await story.addLinkToNode('old_hall', 'start')).toBe(true)
    expect(asked).toEqual(['story.autoLinkType=link'])
    expect(story.getNodeContent('old_hall')).toBe('\n[LinkOption(start, Start)]')
    expect(story.editingChapter!.nodes[1].connections).toEqual(['start'])
    expect(story.chapterIsDirty).toBe(true)
    story.connectProjectSettings(null)
    expect(await story.addLinkToNode('start', 'new_place')).toBe(true)
    expect(story.getNodeContent('start')).toBe('<link old_hall>Old Hall</link>\n<link new_place>New Place</link>')
  })

  test('unique ids and link updates work on the held chapter', async () => {
    const story = await setup()
    expect(story.generateUniqueNodeId('Start')).toBe('start_1')
    expect(story.updateConnectedNodes('start')).toEqual(['old_hall'])
    expect(story.getNodeContent('ghost')).toBe('missing node')
  })

  test('closing the project lets go of the node being edited', async () => {
    const story = await setup()
    story.editingNodeId = 'start'
    story.closeProject()
    expect(story.editingNode).toBeNull()
    expect(story.editingChapter).not.toBeNull()
  })
})

describe('the held chapter and the file on disk', () => {
  /** Answers the chapter's questions and records them. */
  function answering(story: ReturnType<typeof useStoryStore>, answers: { held?: 'held' | 'disk'; changed?: 'reload' | 'overwrite' | 'cancel' } = {}) {
    const asked: string[] = []
    story.connectQuestions({
      heldOrDisk: async () => (asked.push('heldOrDisk'), answers.held ?? 'held'),
      changedOnDisk: async () => (asked.push('changedOnDisk'), answers.changed ?? 'cancel'),
      closeDirty: async () => (asked.push('closeDirty'), 'cancel'),
    })
    return asked
  }

  test('a clean chapter kept from an earlier session does not hide a change made on disk (a pull)', async () => {
    const mem = await projectWith({ 'assets/chapters/a.zvcp': chapterText('same', 'Old text') })
    await restart().openChapter(A, mem.backend)
    await mem.write('assets/chapters/a.zvcp', chapterText('same', 'Pulled newer text'))

    const after = restart()
    const asked = answering(after)
    expect(await after.openChapter(A, mem.backend)).toEqual({ ok: true, kept: false })
    expect(after.editingChapter!.nodes[0].content).toBe('Pulled newer text')
    expect(asked).toEqual([])
    after.setNodeContent('start', 'Pulled newer text, then edited')
    expect(await after.saveChapter(mem.backend)).toEqual({ ok: true })
    expect(asked).toEqual([])
  })

  test.each([
    ['disk', 'Pulled newer text'],
    ['held', 'Unsaved edit'],
  ] as const)('unsaved changes kept from an earlier session meet a changed file: the author chooses (%s)', async (choice, shown) => {
    const mem = await projectWith({ 'assets/chapters/a.zvcp': chapterText('same', 'Old text') })
    const before = restart()
    await before.openChapter(A, mem.backend)
    before.setNodeContent('start', 'Unsaved edit')
    await mem.write('assets/chapters/a.zvcp', chapterText('same', 'Pulled newer text'))

    const after = restart()
    const asked = answering(after, { held: choice, changed: 'cancel' })
    expect((await after.openChapter(A, mem.backend)).ok).toBe(true)
    expect(asked).toEqual(['heldOrDisk'])
    expect(after.editingChapter!.nodes[0].content).toBe(shown)
    expect(after.chapterIsDirty).toBe(choice === 'held')
    if (choice === 'held') {
      // Keeping them does not mean overwriting the newer file unasked.
      expect(await after.saveChapter(mem.backend)).toMatchObject({ ok: false, reason: 'cancelled' })
      expect(asked).toEqual(['heldOrDisk', 'changedOnDisk'])
      expect(JSON.parse((await mem.read('assets/chapters/a.zvcp'))!).nodes[0].content).toBe('Pulled newer text')
    }
  })

  test('unsaved changes of a file unchanged on disk come back without a question', async () => {
    const mem = await projectWith({ 'assets/chapters/a.zvcp': chapterText('same', 'Old text') })
    const before = restart()
    await before.openChapter(A, mem.backend)
    before.setNodeContent('start', 'Unsaved edit')
    const after = restart()
    const asked = answering(after)
    expect(await after.openChapter(A, mem.backend)).toEqual({ ok: true, kept: true })
    expect(after.chapterIsDirty).toBe(true)
    expect(asked).toEqual([])
  })

  test('an edit typed while the chapter is being written stays unsaved and is written by the next save', async () => {
    const mem = await projectWith({ 'assets/chapters/a.zvcp': chapterText('same', 'Old text') })
    const story = restart()
    await story.openChapter(A, mem.backend)
    story.setNodeContent('start', 'First')
    let release!: () => void
    const gate = new Promise<void>((resolve) => (release = resolve))
    const write = mem.backend.writeFile.bind(mem.backend)
    mem.backend.writeFile = async (path, data) => {
      await gate
      return write(path, data)
    }
    const saving = story.saveChapter(mem.backend)
    for (let k = 0; k < 5; k++) await new Promise((r) => setTimeout(r, 0))
    story.setNodeContent('start', 'Second')
    release()
    expect(await saving).toEqual({ ok: true })
    expect(story.chapterIsDirty).toBe(true)
    expect(JSON.parse((await mem.read('assets/chapters/a.zvcp'))!).nodes[0].content).toBe('First')
    expect(await story.saveChapter(mem.backend)).toEqual({ ok: true })
    expect(story.chapterIsDirty).toBe(false)
    expect(JSON.parse((await mem.read('assets/chapters/a.zvcp'))!).nodes[0].content).toBe('Second')
  })

  test('saving over a file changed on disk since it was opened asks first', async () => {
    const mem = await projectWith({ 'assets/chapters/a.zvcp': chapterText('same', 'Old text') })
    const story = restart()
    const asked = answering(story, { changed: 'reload' })
    await story.openChapter(A, mem.backend)
    story.setNodeContent('start', 'Mine')
    await mem.write('assets/chapters/a.zvcp', chapterText('same', 'Theirs, longer'))
    expect(await story.saveChapter(mem.backend)).toMatchObject({ ok: false, reason: 'reloaded' })
    expect(asked).toEqual(['changedOnDisk'])
    expect(story.editingChapter!.nodes[0].content).toBe('Theirs, longer')
    expect(story.chapterIsDirty).toBe(false)
  })
})

describe('closing the chapter', () => {
  test.each([
    ['cancel', false, 'Old text'],
    ['discard', true, 'Old text'],
    ['save', true, 'Closing edit'],
  ] as const)('with unsaved changes it asks Save, Discard or Cancel (%s)', async (answer, closes, onDisk) => {
    const mem = await projectWith({ 'assets/chapters/a.zvcp': chapterText('same', 'Old text') })
    const story = restart()
    story.connectQuestions({ heldOrDisk: async () => 'held', changedOnDisk: async () => 'cancel', closeDirty: async () => answer })
    await story.openChapter(A, mem.backend)
    expect(await story.closeChapter(mem.backend)).toBe(true)
    story.setNodeContent('start', 'Closing edit')
    expect(await story.closeChapter(mem.backend)).toBe(closes)
    expect(JSON.parse((await mem.read('assets/chapters/a.zvcp'))!).nodes[0].content).toBe(onDisk)
    // Discarded changes do not come back when the chapter is opened again.
    if (answer === 'discard') expect(story.editingChapter).toBeNull()
  })
})

describe('playing the story', () => {
  const twoNodes = JSON.stringify({
    name: 'C',
    description: '',
    id: 'id-p',
    tags: [],
    nodes: [
      { id: 'start', x: 0, y: 0, isStartNode: true, content: 'Hi', brokenLinks: [] },
      { id: 'cave', x: 0, y: 100, content: 'Dark', brokenLinks: [] },
      { id: 'lake', x: 0, y: 200, content: 'Wet', brokenLinks: [] },
    ],
  })

  async function playing() {
    const mem = await projectWith({ 'assets/chapters/a.zvcp': twoNodes, 'assets/chapters/b.zvcp': chapterText('id-b', 'Other') })
    const story = restart()
    await story.openChapter(A, mem.backend)
    return { story, mem }
  }
  const ids = (story: ReturnType<typeof useStoryStore>) => story.playHistory.map((e) => e.nodeID)

  test('play, follow, rewind and replay walk the history; every start bumps the trigger', async () => {
    const { story } = await playing()
    story.playStory('', true)
    expect([story.isPlaying, story.currentlyPlayingNodeID, ids(story)]).toEqual([true, 'start', ['start']])
    const first = story.currentPlayingNodeTrigger

    story.rewindStory() // one entry: nothing before it
    expect([ids(story), story.currentPlayingNodeTrigger]).toEqual([['start'], first])

    story.playStory('cave')
    story.playStory('lake')
    expect(ids(story)).toEqual(['start', 'cave', 'lake'])
    expect(story.playHistory[2]).toEqual({ nodeID: 'lake', variables: {} })

    story.replayNode()
    expect([ids(story), story.currentlyPlayingNodeID, story.lastStartKind]).toEqual([['start', 'cave', 'lake'], 'lake', 'replay'])
    story.rewindStory()
    expect([ids(story), story.currentlyPlayingNodeID, story.lastStartKind]).toEqual([['start', 'cave'], 'cave', 'rewind'])
    expect(story.currentPlayingNodeTrigger).toBe(first + 4)

    story.playStory('lake', true)
    expect(ids(story)).toEqual(['lake'])
    story.stopStory()
    expect([story.isPlaying, story.currentlyPlayingNodeID, ids(story)]).toEqual([false, '', []])
    story.replayNode() // an empty history plays from the start node
    expect([story.currentlyPlayingNodeID, ids(story)]).toEqual(['start', ['start']])
  })

  test('without a start node nothing starts and the console says so', async () => {
    const { story } = await playing()
    story.editingChapter!.nodes[0].isStartNode = false
    const logged: unknown[][] = []
    const original = console.log
    console.log = (...args: unknown[]) => void logged.push(args)
    try {
      story.playStory('', true)
    } finally {
      console.log = original
    }
    expect(logged).toEqual([['No start node found']])
    expect([story.isPlaying, ids(story)]).toEqual([false, []])
  })

  test('loading another chapter stops the playthrough; reading the same one again does not', async () => {
    const { story, mem } = await playing()
    story.playStory('cave', true)
    await story.openChapter(A, mem.backend)
    expect(story.isPlaying).toBe(true)
    await story.openChapter(B, mem.backend)
    expect([story.isPlaying, story.currentlyPlayingNodeID, ids(story)]).toEqual([false, '', []])
  })

  test('after a restart the history is back but nothing plays; a malformed stored history is dropped', async () => {
    const { story } = await playing()
    story.playStory('', true)
    story.playStory('cave')
    const again = restart()
    expect([again.isPlaying, again.currentlyPlayingNodeID, ids(again)]).toEqual([false, '', ['start', 'cave']])

    for (const bad of ['"text"', '[{"nodeID": 3}, null, {"nodeID": "ok", "variables": {"x": 1}}]']) {
      const stored = JSON.parse(localStorage.getItem('story')!)
      stored.playHistory = JSON.parse(bad)
      localStorage.setItem('story', JSON.stringify(stored))
      expect(restart().playHistory).toEqual(bad.startsWith('[') ? [{ nodeID: 'ok', variables: {} }] : [])
    }
  })
})
