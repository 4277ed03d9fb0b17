import { describe, expect, test } from 'vitest'
import type { ChapterDocument, ChapterNode } from '../chapterDocument'
import { updateAllConnections } from '../linkGraph'
import { addNode, deleteNodes, duplicateNode, fixBrokenLinks, setStartNode } from './chapterEdits'

function chapter(nodes: Partial<ChapterNode>[]): ChapterDocument {
  const c: ChapterDocument = { name: 'C', description: '', nodes: nodes.map((n) => ({ x: 0, y: 0, content: '', ...n }) as ChapterNode), id: 'c', tags: [] }
  updateAllConnections(c)
  return c
}
const ids = (c: ChapterDocument) => c.nodes.map((n) => n.id)

describe('creating nodes', () => {
  test.each([
    [['start'], 'node', 'node'],
    [['node'], 'node', 'node_1'],
    [['node', 'node_1'], 'node', 'node_2'],
    [['scene2'], 'scene2', 'scene3'],
    [['start'], 'start', 'start_1'],
    [['start'], '  Great Hall! ', 'great_hall'],
    [['start'], '', 'node'],
  ])('with %j, proposing %j gives %j', (existing, proposal, id) => {
    const c = chapter(existing.map((e) => ({ id: e })))
    expect(addNode(c, proposal, 10, 20)).toBe(id)
    expect(c.nodes.at(-1)).toEqual({ id, x: 10, y: 20, brokenLinks: [], content: '', connections: [] })
    expect(Object.keys(c.nodes.at(-1)!)).toEqual(['id', 'x', 'y', 'brokenLinks', 'content', 'connections'])
  })

  test('a new node mends links that were broken for want of it', () => {
    const c = chapter([{ id: 'start', content: '<link hall>Go</link>' }])
    expect(c.nodes[0].brokenLinks).toEqual(['hall'])
    addNode(c, 'hall', 0, 0)
    expect(c.nodes[0]).toMatchObject({ connections: ['hall'], brokenLinks: [] })
  })

  test('duplicating copies the content 50 units down and right, without tags or the start flag', () => {
    const c = chapter([{ id: 'start', x: 5, y: 7, isStartNode: true, tags: ['act_one'], content: 'Hello <link start>again</link>' }])
    expect(duplicateNode(c, 'start')).toBe('start_1')
    expect(c.nodes[1]).toEqual({ id: 'start_1', x: 55, y: 57, brokenLinks: [], content: 'Hello <link start>again</link>', connections: ['start'] })
    expect(duplicateNode(c, 'missing')).toBeNull()
  })
})

describe('fixing broken links', () => {
  test('one node per distinct target, stacked in a column beside the node; repeats count for the spacing', () => {
    const c = chapter([{ id: 'start', x: 100, y: 100, content: '<link cave>a</link> <link cave>b</link> [AutoLink(sea)]' }])
    expect(c.nodes[0].brokenLinks).toEqual(['cave', 'cave', 'sea'])
    expect(fixBrokenLinks(c, 'start')).toEqual(['cave', 'sea'])
    // Three broken links: rows start 1.5 rows above the node, plus half a row.
    expect(c.nodes.slice(1).map((n) => [n.id, n.x, n.y])).toEqual([
      ['cave', 300, 100 - 135 + 45],
      ['sea', 300, 100 + 90 - 135 + 45],
    ])
    expect(c.nodes[0]).toMatchObject({ connections: ['cave', 'cave', 'sea'], brokenLinks: [] })
  })

  test('a target that is not a valid id gets the normalised id and its link stays broken', () => {
    const c = chapter([{ id: 'start', content: '<link Cave>in</link>' }])
    expect(fixBrokenLinks(c, 'start')).toEqual(['cave'])
    expect(c.nodes[0]).toMatchObject({ connections: [], brokenLinks: ['Cave'] })
  })

  test('a node without broken links makes nothing', () => {
    const c = chapter([{ id: 'start', content: 'plain' }])
    expect(fixBrokenLinks(c, 'start')).toEqual([])
    expect(ids(c)).toEqual(['start'])
  })
})

describe('deleting and the start node', () => {
  const story = () =>
    chapter([
      { id: 'start', isStartNode: true, content: '<link hall>Hall</link>' },
      { id: 'hall', content: '[AutoLink(cellar)]' },
      { id: 'cellar', content: '' },
    ])

  test('deleting a node leaves links to it broken and drops it from every connection list', () => {
    const c = story()
    expect(deleteNodes(c, ['hall'])).toBe(true)
    expect(ids(c)).toEqual(['start', 'cellar'])
    expect(c.nodes[0]).toMatchObject({ connections: [], brokenLinks: ['hall'], content: '<link hall>Hall</link>' })
  })

  test.each([[['start']], [['hall', 'start']], [['nobody']]])('deleting %j deletes nothing', (doomed) => {
    const c = story()
    expect(deleteNodes(c, doomed)).toBe(false)
    expect(ids(c)).toEqual(['start', 'hall', 'cellar'])
  })

  test('setting a start node clears the flag everywhere else', () => {
    const c = story()
    expect(setStartNode(c, 'cellar')).toBe(true)
    expect(c.nodes.map((n) => n.isStartNode)).toEqual([false, undefined, true])
    expect(setStartNode(c, 'nobody')).toBe(false)
  })
})
