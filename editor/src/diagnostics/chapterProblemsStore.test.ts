import { describe, expect, it } from 'vitest'
import { brokenTargetsByNode, countByNode } from './chapterProblemsStore'
import { ChapterChecker, checkHeldChapter } from './checkProject'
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

describe('checking the held chapter as it changes', () => {
  const three = (middle: string) =>
    chapter([
      { id: 'start', isStartNode: true, content: '<link hall>Hall</link> [AutoLink(cellar)]' },
      { id: 'hall', content: middle },
      { id: 'cellar', content: 'Dark {oops' },
    ])

  it('re-checks only the node whose text changed, and the graph only when links changed', () => {
    const checker = new ChapterChecker()
    const snapshot = snapshotOf({})
    checkHeldChapter(PATH, three('Quiet.'), snapshot, checker)
    expect(checker.lastChecked).toEqual(['start', 'hall', 'cellar'])

    // an edit that adds no link: that node alone, the graph kept
    const edited = checkHeldChapter(PATH, three('Quiet, {oops'), snapshot, checker)
    expect(checker.lastChecked).toEqual(['hall'])
    expect(checker.lastCheckedGraph).toBe(false)
    expect(edited.filter((d) => d.code === 'ZV1001').map((d) => d.nodeId)).toEqual(['hall', 'cellar'])

    // a link to a node that does not exist: still that node alone, and the graph again
    const linked = checkHeldChapter(PATH, three('<link attic>Up</link>'), snapshot, checker)
    expect(checker.lastChecked).toEqual(['hall'])
    expect(checker.lastCheckedGraph).toBe(true)
    expect(linked.filter((d) => d.code === 'ZV2001').map((d) => d.args.target)).toEqual(['attic'])

    // a new node changes what every link can reach: all are judged again, and the link now holds
    const grown = three('<link attic>Up</link>')
    grown.nodes.push({ id: 'attic', x: 0, y: 0, content: 'Dust.' } as ChapterDocument['nodes'][number])
    const after = checkHeldChapter(PATH, grown, snapshot, checker)
    expect(checker.lastChecked).toEqual(['start', 'hall', 'cellar', 'attic'])
    expect(after.some((d) => d.code === 'ZV2001')).toBe(false)
    expect(after.some((d) => d.code === 'ZV2002')).toBe(false)
  })

  it('judges against the chapter alone before the project was read, then against the project', () => {
    const checker = new ChapterChecker()
    const held = chapter([{ id: 'start', isStartNode: true, content: '[SetCharacter(bob)] {oops' }])
    // the markup and the graph show at once; names and "nothing starts it" wait for the project's facts
    expect(checkHeldChapter(PATH, held, null, checker).map((d) => d.code)).toEqual(['ZV1001'])
    expect(checkHeldChapter(PATH, held, snapshotOf({}), checker).map((d) => d.code).sort()).toEqual(['ZV1001', 'ZV2006', 'ZV3001'])
    expect(checker.lastChecked).toEqual(['start'])
  })
})
