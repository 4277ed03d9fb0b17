import { describe, expect, it } from 'vitest'
import { createDocument, heldCopyDecision, type CloseChoice, type ConflictChoice, type DocumentFormat } from '@/kit/document/documentModel'
import { FakeFiles, settle } from '@/kit/document/testing/fakeFiles'
import { chapterFormat } from '@/narrative/chapterEditor/chapterFormat'
import { characterFormat } from '@/narrative/characters/characterDocument'
import { sceneFormat } from '@/scenes/editor/sceneFormat'
import { textFormat } from '@/shell/viewers/text/textFormat'
import { rootJsonFormat } from '@/project/rootJsonFile'
import { isPlainObject } from '@/kit/plainValues'
import { settingsFormat } from '@/build/projectSettings/projectSettingsStore'

// The contract every file editor's document keeps, as one table run against each editor's adapter:
// how it opens a file it cannot read or parse, counts an edit made during a save, survives a failed
// write, notices a file changed on disk and asks before a dirty document closes.

interface Adapter<T> {
  name: string
  format: DocumentFormat<T>
  path: string
  /** a valid file */
  good: string
  /** text that must not open (null: every text is acceptable to this editor) */
  broken: string | null
  /** an author's edit of the open document */
  edit(doc: T): T
  /** what the edit leaves in the written file */
  editedMark: string
}

const adapters: Adapter<unknown>[] = [
  {
    name: 'chapter',
    format: chapterFormat as DocumentFormat<unknown>,
    path: 'assets/chapters/one.zvcp',
    good: JSON.stringify({ name: 'One', description: '', nodes: [{ id: 'start', x: 0, y: 0, content: 'Hi', brokenLinks: [], connections: [] }], id: 'c1', tags: [] }),
    broken: '{"name": "One", "nodes": [',
    edit: (doc) => {
      ;(doc as { nodes: { content: string }[] }).nodes[0].content = 'EDITED'
      return doc
    },
    editedMark: 'EDITED',
  },
  {
    name: 'character',
    format: characterFormat as DocumentFormat<unknown>,
    path: 'assets/characters/hero.zvch',
    good: JSON.stringify({ key: 'hero', name: 'Hero', description: '', tags: [], variants: {}, properties: {} }),
    broken: JSON.stringify([1, 2, 3]),
    edit: (doc) => {
      ;(doc as { name: string }).name = 'EDITED'
      return doc
    },
    editedMark: 'EDITED',
  },
  {
    name: 'scene',
    format: sceneFormat as DocumentFormat<unknown>,
    path: 'assets/scenes/main.zvsc',
    good: JSON.stringify({ version: 1, name: 'main', description: '', root: { id: '__root__', name: 'main', type: 'container', x: 0, y: 0, w: 1280, h: 720, props: {}, children: [] } }),
    broken: JSON.stringify({ version: 1, name: 'main' }),
    edit: (doc) => {
      ;(doc as { description: string }).description = 'EDITED'
      return doc
    },
    editedMark: 'EDITED',
  },
  {
    name: 'text',
    format: textFormat as DocumentFormat<unknown>,
    path: 'notes/readme.txt',
    good: 'first line\n',
    broken: null,
    edit: (doc) => `${doc as string}EDITED`,
    editedMark: 'EDITED',
  },
  {
    name: 'styles',
    format: rootJsonFormat('styles', (v) => (Array.isArray(v) ? v : null), () => []) as DocumentFormat<unknown>,
    path: 'styles.json',
    good: JSON.stringify([{ key: 'base', css: ['color: white'] }]),
    broken: JSON.stringify({ key: 'base' }),
    edit: (doc) => {
      ;(doc as { key: string; css: string[] }[]).push({ key: 'EDITED', css: [] })
      return doc
    },
    editedMark: 'EDITED',
  },
  {
    name: 'variables',
    format: rootJsonFormat('variables', (v) => (isPlainObject(v) ? v : null), () => ({})) as DocumentFormat<unknown>,
    path: 'variables.json',
    good: JSON.stringify({ gold: 3 }),
    broken: '{"gold": 3,',
    edit: (doc) => {
      ;(doc as Record<string, unknown>).name = 'EDITED'
      return doc
    },
    editedMark: 'EDITED',
  },
  {
    name: 'project settings',
    format: settingsFormat(() => 'Tale') as DocumentFormat<unknown>,
    path: 'project.json',
    good: JSON.stringify({ name: 'Tale', 'project.author': 'Ada' }),
    broken: JSON.stringify([1, 2]),
    edit: (doc) => {
      ;(doc as Record<string, unknown>)['project.author'] = 'EDITED'
      return doc
    },
    editedMark: 'EDITED',
  },
]

function setUp<T>(adapter: Adapter<T>, answers: { conflict?: ConflictChoice; close?: CloseChoice } = {}) {
  const files = new FakeFiles({ [adapter.path]: adapter.good })
  const asked: string[] = []
  const doc = createDocument<T>({
    format: adapter.format,
    files: () => files,
    prompts: {
      changedOnDisk: async () => {
        asked.push('changed')
        return answers.conflict ?? 'cancel'
      },
      closeDirty: async () => {
        asked.push('close')
        return answers.close ?? 'cancel'
      },
    },
  })
  const path = adapter.path.split('/')
  const edit = () => {
    const next = adapter.edit(doc.doc as T)
    if (next !== doc.doc) doc.adopt(next, { identity: doc.state.identity, dirty: doc.isDirty() })
    doc.touch()
  }
  return { files, doc, path, asked, edit }
}

describe.each(adapters)('document contract: $name', (adapter) => {
  it('shows an unreadable file as an error with its reason and never writes it', async () => {
    const { files, doc, path } = setUp(adapter)
    files.failRead = 'permission denied'
    expect(await doc.open(path)).toBe(false)
    expect(doc.state.phase).toBe('failed')
    expect(doc.state.error).toContain('permission denied')
    expect(doc.doc).toBeNull()
    expect(await doc.save()).toEqual({ ok: false, reason: 'notReady' })
    // A file that could not be read may be fine on disk: it is not offered for replacing.
    expect(doc.replaceFailed((adapter.format.parse(adapter.good, path) as { ok: true; doc: never }).doc)).toBe(false)
    expect(files.writes).toBe(0)
  })

  it('shows an unparsable or wrongly shaped file as an error and writes it only when the author replaces it', async () => {
    if (adapter.broken === null) return
    const { files, doc, path } = setUp(adapter)
    files.put(adapter.path, adapter.broken)
    expect(await doc.open(path)).toBe(false)
    expect(doc.state.failure).toBe('unparsable')
    expect(doc.state.error).not.toBe('')
    expect(await doc.save()).toEqual({ ok: false, reason: 'notReady' })
    expect(files.text(adapter.path)).toBe(adapter.broken)
    const fresh = (adapter.format.parse(adapter.good, path) as { ok: true; doc: unknown }).doc
    expect(doc.replaceFailed(fresh as never)).toBe(true)
    expect(doc.isDirty()).toBe(true)
    expect((await doc.save()).ok).toBe(true)
    expect(files.text(adapter.path)).not.toBe(adapter.broken)
  })

  it('refuses to save while the file is still loading', async () => {
    const { files, doc, path } = setUp(adapter)
    const opening = doc.open(path)
    expect(doc.state.phase).toBe('loading')
    expect(await doc.save()).toEqual({ ok: false, reason: 'notReady' })
    await opening
    expect(files.writes).toBe(0)
    expect(files.text(adapter.path)).toBe(adapter.good)
  })

  it('keeps an edit typed while a save is in flight unsaved, and saves it next', async () => {
    const { files, doc, path, edit } = setUp(adapter)
    await doc.open(path)
    edit()
    files.holdWrites()
    const saving = doc.save()
    await settle()
    expect(doc.state.saving).toBe(true)
    edit()
    files.release()
    expect((await saving).ok).toBe(true)
    expect(doc.isDirty()).toBe(true)
    expect((await doc.save()).ok).toBe(true)
    expect(doc.isDirty()).toBe(false)
    expect(files.text(adapter.path)).toContain(adapter.editedMark)
  })

  it('leaves the document dirty with the reason when the write fails', async () => {
    const { files, doc, path, edit } = setUp(adapter)
    await doc.open(path)
    edit()
    files.failWrite = 'disk full'
    const result = await doc.save()
    expect(result).toEqual({ ok: false, reason: 'failed', error: 'disk full' })
    expect(doc.isDirty()).toBe(true)
    expect(doc.state.saveError).toBe('disk full')
    expect(files.text(adapter.path)).toBe(adapter.good)
    files.failWrite = null
    expect((await doc.save()).ok).toBe(true)
    expect(doc.state.saveError).toBe('')
  })

  it.each([
    ['cancel', 'the file on disk stays', false],
    ['overwrite', 'the edit replaces it', true],
    ['reload', 'the disk version is opened', false],
  ] as const)('asks before saving over a file changed on disk: %s (%s)', async (choice, _what, written) => {
    const { files, doc, path, asked, edit } = setUp(adapter, { conflict: choice })
    await doc.open(path)
    edit()
    const theirs = adapter.broken === null ? 'changed elsewhere\n' : adapter.good.replace(/\}$/, ', "theirs": true}')
    files.put(adapter.path, theirs)
    const result = await doc.save()
    expect(asked).toEqual(['changed'])
    expect(result.ok).toBe(written)
    expect(files.text(adapter.path) === theirs).toBe(!written)
    if (choice === 'reload') {
      expect(doc.isDirty()).toBe(false)
      expect(adapter.format.serialise(doc.doc as never)).not.toContain(adapter.editedMark)
    }
    // After its own save the document does not take its own write for someone else's.
    if (written) {
      edit()
      expect((await doc.save()).ok).toBe(true)
      expect(asked).toEqual(['changed'])
    }
  })

  it.each([
    ['cancel', false, false],
    ['discard', true, false],
    ['save', true, true],
  ] as const)('asks before a dirty document closes: %s', async (choice, closes, written) => {
    const { files, doc, path, asked, edit } = setUp(adapter, { close: choice })
    await doc.open(path)
    expect(await doc.close()).toBe(true)
    expect(asked).toEqual([])
    edit()
    expect(await doc.close()).toBe(closes)
    expect(asked).toEqual(['close'])
    expect(files.text(adapter.path)!.includes(adapter.editedMark)).toBe(written)
  })
})

describe('a copy held from an earlier session', () => {
  const identity = { size: 10, modified: 5 }
  it.each([
    ['clean copy, file unchanged', false, identity, 'held'],
    ['clean copy, file changed since (a pull)', false, { size: 12, modified: 9 }, 'disk'],
    ['unsaved copy, file unchanged', true, identity, 'held'],
    ['unsaved copy, file changed since', true, { size: 12, modified: 9 }, 'ask'],
    ['unsaved copy, file gone', true, null, 'ask'],
  ] as const)('%s', (_case, dirty, disk, decision) => {
    expect(heldCopyDecision({ dirty, identity }, disk)).toBe(decision)
  })
})
