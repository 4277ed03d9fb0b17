import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { FakeFiles } from '@/kit/document/testing/fakeFiles'
import { createCharacterSession, type CharacterFileAccess, type CharacterFileMeta } from './characterSession'

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

const PATH = 'assets/characters/hero.zvch'

function project(initial: string | null, opts: { failWrite?: boolean; meta?: CharacterFileMeta } = {}) {
  const files = new FakeFiles(initial === null ? {} : { [PATH]: initial })
  if (opts.failWrite) files.failWrite = 'disk full'
  const metaUpdates: CharacterFileMeta[] = []
  let meta: CharacterFileMeta | undefined = opts.meta ?? { id: 'm1', path: PATH, props: {} }
  const asked: string[] = []
  const access: CharacterFileAccess = {
    files: () => files,
    prompts: {
      changedOnDisk: async () => (asked.push('changed'), 'cancel'),
      closeDirty: async () => (asked.push('close'), 'cancel'),
    },
    getFileMeta: () => meta,
    updateMeta: async (m: CharacterFileMeta) => {
      metaUpdates.push(m)
      meta = m
    },
  }
  const session = createCharacterSession(['assets', 'characters', 'hero.zvch'], access)
  return { session, files, asked, metaUpdates, file: () => JSON.parse(files.text(PATH)!) }
}

describe('character session', () => {
  test('opening converts older forms; saving writes variants and mirrors key and variant names in the meta', async () => {
    const p = project(JSON.stringify({ key: 'hero', name: 'Hero', description: '', tags: [], emotes: { happy: 'assets/a.png' }, properties: {} }))
    await p.session.load()
    expect(p.session.state.dirty).toBe(false)
    p.session.state.doc!.variants.angry = { properties: {} }
    expect(p.session.state.dirty).toBe(true)
    expect(await p.session.save()).toBe(true)
    expect(p.file().variants).toEqual({ happy: { image: 'assets/a.png', properties: {} }, angry: { properties: {} } })
    expect(p.file()).not.toHaveProperty('emotes')
    expect(p.metaUpdates).toEqual([{ id: 'm1', path: 'assets/characters/hero.zvch', props: { key: 'hero', variants: ['happy', 'angry'] } }])
    expect(p.session.state).toMatchObject({ dirty: false, saveStatus: 'saved' })
    vi.advanceTimersByTime(2000)
    expect(p.session.state.saveStatus).toBe('idle')
    await p.session.save()
    expect(p.metaUpdates).toHaveLength(1)
  })

  test('a file that is not JSON is never written unless the author replaces it', async () => {
    const broken = '{"key": "hero", "name": '
    const p = project(broken)
    await p.session.load()
    expect(p.session.state.phase).toBe('unreadable')
    expect(p.session.state.error).not.toBe('')
    expect(await p.session.save()).toBe(false)
    expect(p.files.text(PATH)).toBe(broken)
    p.session.replaceUnreadable()
    expect(p.session.state).toMatchObject({ phase: 'ready', dirty: true })
    await p.session.save()
    expect(p.file()).toMatchObject({ key: 'hero', name: 'Hero', variants: {} })
  })

  test.each([
    ['a list', '[{"key": "hero"}]'],
    ['a number', '42'],
    ['an object of another kind', '{"nodes": [], "id": "c1"}'],
    ['variants of the wrong kind', '{"key": "hero", "name": "Hero", "variants": ["happy"]}'],
    ['a key that is not text', '{"key": 7, "name": "Hero"}'],
  ])('a file holding %s is not a character: an error, and never a blank form saved over it', async (_what, text) => {
    const p = project(text)
    await p.session.load()
    expect(p.session.state.phase).toBe('unreadable')
    expect(p.session.state.doc).toBeNull()
    expect(p.session.state.error).toMatch(/character/)
    expect(await p.session.save()).toBe(false)
    expect(p.files.text(PATH)).toBe(text)
  })

  test('an edit typed while the save is being written stays unsaved and is written by the next save', async () => {
    const p = project('{"key":"hero","name":"Hero"}')
    await p.session.load()
    p.session.state.doc!.name = 'First'
    p.files.holdWrites()
    const saving = p.session.save()
    await vi.advanceTimersByTimeAsync(0)
    p.session.state.doc!.name = 'Second'
    p.files.release()
    expect(await saving).toBe(true)
    expect(p.file().name).toBe('First')
    expect(p.session.state.dirty).toBe(true)
    expect(await p.session.save()).toBe(true)
    expect(p.file().name).toBe('Second')
    expect(p.session.state.dirty).toBe(false)
  })

  test('closing with unsaved changes asks Save, Discard or Cancel', async () => {
    const p = project('{"key":"hero","name":"Hero"}')
    await p.session.load()
    expect(await p.session.close()).toBe(true)
    p.session.state.doc!.name = 'Changed'
    expect(await p.session.close()).toBe(false)
    expect(p.asked).toEqual(['close'])
  })

  test('an empty file opens as a fresh character named after the file', async () => {
    const p = project('')
    await p.session.load()
    expect(p.session.state.doc).toMatchObject({ key: 'hero', name: 'Hero' })
  })

  test('a failed save keeps the unsaved flag and reports the error', async () => {
    const p = project('{"key":"hero"}', { failWrite: true })
    await p.session.load()
    p.session.state.doc!.name = 'X'
    expect(await p.session.save()).toBe(false)
    expect(p.session.state).toMatchObject({ dirty: true, saveStatus: 'error', saveError: 'disk full' })
  })

  test('undo restores the whole document as it was before the last pause in editing', async () => {
    const p = project('{"key":"hero","name":"Hero"}')
    await p.session.load()
    p.session.state.doc!.name = 'Hero 2'
    vi.advanceTimersByTime(500)
    p.session.state.doc!.tags.push('main')
    p.session.state.doc!.variants.sad = { image: 'assets/s.png', properties: {} }
    vi.advanceTimersByTime(500)
    p.session.undo()
    expect(p.session.state.doc).toMatchObject({ name: 'Hero 2', tags: [], variants: {} })
    p.session.undo()
    expect(p.session.state.doc!.name).toBe('Hero')
    expect(p.session.history.entries).toHaveLength(3)
    p.session.redo()
    p.session.redo()
    expect(p.session.state.doc).toMatchObject({ tags: ['main'], variants: { sad: { image: 'assets/s.png' } } })
    // further edits after the restore are tracked again
    p.session.state.doc!.name = 'Again'
    vi.advanceTimersByTime(500)
    expect(p.session.history.entries).toHaveLength(4)
  })
})
