// @vitest-environment happy-dom
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { MemoryProjectBackend } from '@/project/backends/memoryBackend'
import { memoryFixture } from '@/project/backends/testing/backendFixtures'
import { useProjectStore } from '@/project/projectStore'
import { useProjectFilesStore } from '@/project/projectFilesStore'
import { groupByFile, useProblemsStore } from './problemsStore'
import { ProjectChecker } from './checkProject'
import { snapshotOf } from './testing'
import { BASE } from './fixtures/cases'
import type { Diagnostic, DiagnosticCode, Severity } from './codes'

const d = (path: string, code: DiagnosticCode, severity: Severity, nodeId?: string): Diagnostic => ({ path, code, severity, nodeId, line: 1, column: 1, args: {} })

describe('problems grouped by file', () => {
  it('gives files in path order, errors first within a file, otherwise the order found, with counts', () => {
    const groups = groupByFile([
      d('assets/b.zvcp', 'ZV2002', 'warning', 'x'),
      d('assets/a.zvsc', 'ZV3006', 'info'),
      d('assets/b.zvcp', 'ZV2001', 'error', 'y'),
      d('assets/b.zvcp', 'ZV1002', 'warning', 'z'),
      d('assets/b.zvcp', 'ZV1001', 'error', 'w'),
    ])
    expect(groups.map((g) => g.path)).toEqual(['assets/a.zvsc', 'assets/b.zvcp'])
    expect(groups[1].problems.map((p) => p.nodeId)).toEqual(['y', 'w', 'x', 'z'])
    expect(groups[1]).toMatchObject({ errors: 2, warnings: 2 })
  })
})

describe('the problems store', () => {
  beforeEach(() => {
    localStorage.clear()
    setActivePinia(createPinia())
  })

  it('checks the project through its backend, and again on demand after a change', async () => {
    const backend = new MemoryProjectBackend()
    expect(await backend.createProject('Checked')).toBe(true)
    const chapter = { id: 'c1', name: 'One', nodes: [{ id: 'start', isStartNode: true, x: 0, y: 0, content: 'Go <link nowhere>on</link>' }] }
    await backend.writeFile(['assets', 'chapters', 'one.zvcp'], JSON.stringify(chapter))
    const store = useProblemsStore()
    await store.refresh(backend)
    expect(store.checked).toBe(true)
    const broken = store.problems.filter((p) => p.code === 'ZV2001')
    expect(broken.map((p) => [p.path, p.nodeId, p.args.target])).toEqual([['assets/chapters/one.zvcp', 'start', 'nowhere']])

    chapter.nodes[0].content = 'Go on'
    await backend.writeFile(['assets', 'chapters', 'one.zvcp'], JSON.stringify(chapter))
    await store.refresh(backend)
    expect(store.problems.some((p) => p.code === 'ZV2001')).toBe(false)
  })

  it('keeps the answer of the latest check when an earlier one finishes after it', async () => {
    const slow = new MemoryProjectBackend()
    await slow.createProject('Slow')
    await slow.writeFile(['assets', 'chapters', 'a.zvcp'], JSON.stringify({ id: 'a', nodes: [{ id: 's', isStartNode: true, content: '<link gone>x</link>' }] }))
    const fast = new MemoryProjectBackend()
    await fast.createProject('Fast')
    const store = useProblemsStore()
    const first = store.refresh(slow)
    await store.refresh(fast)
    await first
    expect(store.problems.some((p) => p.code === 'ZV2001')).toBe(false)
    expect(store.checking).toBe(false)
  })
})

describe('checking again after changes', () => {
  beforeEach(() => {
    localStorage.clear()
    setActivePinia(createPinia())
  })

  it('re-checks only the files that changed, unless what they are judged against changed', () => {
    const checker = new ProjectChecker()
    const files: Record<string, string> = { ...BASE, 'assets/chapters/side.zvcp': BASE['assets/chapters/story.zvcp'] }
    checker.check(snapshotOf(files))
    expect(checker.lastChecked).toEqual(['assets/chapters/side.zvcp', 'assets/chapters/story.zvcp', 'assets/scenes/title.zvsc'])

    const story = JSON.parse(files['assets/chapters/story.zvcp'])
    story.nodes[0].content = 'Hello {oops'
    const found = checker.check(snapshotOf({ ...files, 'assets/chapters/story.zvcp': JSON.stringify(story) }))
    expect(checker.lastChecked).toEqual(['assets/chapters/story.zvcp'])
    expect(found.filter((d) => d.code === 'ZV1001').map((d) => d.path)).toEqual(['assets/chapters/story.zvcp'])
    // the kept results are the ones a fresh check gives
    expect(found).toEqual(new ProjectChecker().check(snapshotOf({ ...files, 'assets/chapters/story.zvcp': JSON.stringify(story) })))

    // a new variable changes how every chapter reads: all of them again, the scene kept
    checker.check(snapshotOf({ ...files, 'assets/chapters/story.zvcp': JSON.stringify(story), 'variables.json': '{"gold": 1}' }))
    expect(checker.lastChecked).toEqual(['assets/chapters/side.zvcp', 'assets/chapters/story.zvcp'])
  })

  it('follows renames and deletions in the file manager without being asked', async () => {
    const fx = memoryFixture()
    const id = await fx.makeProjectFolder('Tale')
    for (const [path, text] of Object.entries(BASE)) await fx.put(id, path.split('/'), text)
    expect(await useProjectStore().openProject(id, fx.backend)).toBe(true)
    const problems = useProblemsStore()
    await vi.waitFor(() => expect(problems.checked).toBe(true))
    expect(problems.problems).toEqual([])
    const files = useProjectFilesStore()

    // the scene's music is renamed away: the scene names a missing file, the renamed one is unused
    expect(await files.renameEntry(['assets', 'audio', 'theme.mp3'], 'song.mp3')).toBe(true)
    await vi.waitFor(() =>
      expect(problems.problems.map((d) => `${d.path} ${d.code}`).sort()).toEqual([
        'assets/audio/song.mp3 ZV3006',
        'assets/scenes/title.zvsc ZV3007',
      ]),
    )
    // and back: both problems go
    expect(await files.renameEntry(['assets', 'audio', 'song.mp3'], 'theme.mp3')).toBe(true)
    await vi.waitFor(() => expect(problems.problems).toEqual([]))

    // a deleted character: the picture it used is now used by nothing
    expect(await files.deleteEntries([['assets', 'characters', 'elara.zvch']])).toBe(true)
    await vi.waitFor(() => expect(problems.problems.map((d) => `${d.path} ${d.code}`)).toEqual(['assets/images/elara.png ZV3006']))
  })
})
