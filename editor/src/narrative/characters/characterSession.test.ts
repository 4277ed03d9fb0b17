import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { createCharacterSession, type CharacterFileMeta } from './characterSession'

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

function project(initial: string | null, opts: { failWrite?: boolean; meta?: CharacterFileMeta } = {}) {
  const files: Record<string, string | null> = { 'assets/characters/hero.zvch': initial }
  const metaUpdates: CharacterFileMeta[] = []
  let meta: CharacterFileMeta | undefined = opts.meta ?? { id: 'm1', path: 'assets/characters/hero.zvch', props: {} }
  const access = {
    readText: async (p: string[]) => files[p.join('/')] ?? null,
    writeText: async (p: string[], text: string) => {
      if (opts.failWrite) throw new Error('disk full')
      files[p.join('/')] = text
      return true
    },
    getFileMeta: () => meta,
    updateMeta: async (m: CharacterFileMeta) => {
      metaUpdates.push(m)
      meta = m
    },
  }
  const session = createCharacterSession(['assets', 'characters', 'hero.zvch'], access)
  return { session, files, metaUpdates, file: () => JSON.parse(files['assets/characters/hero.zvch']!) }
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
    expect(p.files['assets/characters/hero.zvch']).toBe(broken)
    p.session.replaceUnreadable()
    expect(p.session.state).toMatchObject({ phase: 'ready', dirty: true })
    await p.session.save()
    expect(p.file()).toMatchObject({ key: 'hero', name: 'Hero', variants: {} })
  })

  test('an empty file opens as a fresh character named after the file', async () => {
    const p = project('')
    await p.session.load()
    expect(p.session.state.doc).toMatchObject({ key: 'hero', name: 'Hero' })
  })

  test('a failed save keeps the unsaved flag and reports the error', async () => {
    const p = project('{}', { failWrite: true })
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
