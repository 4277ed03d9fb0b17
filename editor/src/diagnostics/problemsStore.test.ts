import { beforeEach, describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { MemoryProjectBackend } from '@/project/backends/memoryBackend'
import { groupByFile, useProblemsStore } from './problemsStore'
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
  beforeEach(() => setActivePinia(createPinia()))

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
