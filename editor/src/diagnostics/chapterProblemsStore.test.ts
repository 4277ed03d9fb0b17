import { describe, expect, it } from 'vitest'
import { brokenTargetsByNode, countByNode } from './chapterProblemsStore'
import { checkHeldChapter } from './checkProject'
import { snapshotOf } from './testing'
import type { ChapterDocument } from '@/narrative/chapterDocument'

const PATH = 'assets/chapters/one.zvcp'

function chapter(nodes: Array<{ id: string; content: string; isStartNode?: boolean }>): ChapterDocument {
  return { id: 'c1', name: 'One', nodes: nodes.map((n, i) => ({ x: i * 200, y: 0, ...n })) } as ChapterDocument
}

describe('problems of the held chapter, by node', () => {
  it('counts markup and graph problems per node, with the gravest severity, leaving out file-wide ones', () => {
    const held = chapter([
      { id: 'start', isStartNode: true, content: 'Hi <link gone>on</link> {oops' },
      { id: 'lonely', content: 'Nobody links here.' },
      { id: 'fine', content: 'x' },
    ])
    // the file on disk still has the old text: the held chapter is what is judged
    const snapshot = snapshotOf({ [PATH]: JSON.stringify(chapter([{ id: 'start', isStartNode: true, content: 'ok' }])) })
    const found = checkHeldChapter(PATH, held, snapshot)
    expect(found.map((d) => d.code).sort()).toEqual(['ZV1001', 'ZV2001', 'ZV2002', 'ZV2002', 'ZV2006'])
    const counts = countByNode(found)
    expect(Object.fromEntries(counts)).toEqual({
      start: { count: 2, severity: 'error' },
      lonely: { count: 1, severity: 'warning' },
      fine: { count: 1, severity: 'warning' },
    })
    expect(Object.fromEntries(brokenTargetsByNode(found))).toEqual({ start: ['gone'] })
  })

  it('judges names against the project the snapshot holds', () => {
    const held = chapter([{ id: 'start', isStartNode: true, content: '[SetCharacter(bob)]' }])
    const without = checkHeldChapter(PATH, held, snapshotOf({}))
    const withBob = checkHeldChapter(PATH, held, snapshotOf({ 'assets/characters/bob.zvch': JSON.stringify({ key: 'bob', variants: {} }) }))
    expect(without.map((d) => d.code)).toContain('ZV3001')
    expect(withBob.map((d) => d.code)).not.toContain('ZV3001')
  })
})
