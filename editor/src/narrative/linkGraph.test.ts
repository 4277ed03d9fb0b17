import { describe, expect, test } from 'vitest'
import type { ChapterDocument } from './chapterDocument'
import { appendLink, changeNodeId, getNodeContent, linkTargets, updateAllConnections, updateConnectedNodes } from './linkGraph'
import { displayName, normaliseNodeId, uniqueNodeId } from './nodeIds'

const chapterOf = (nodes: Record<string, string>): ChapterDocument => ({
  name: 'Test',
  nodes: Object.entries(nodes).map(([id, content]) => ({ id, x: 0, y: 0, content })),
  id: 'c1',
})

describe('node ids', () => {
  test.each([
    ['progress_ctd', 'Progress Ctd'],
    ['', 'New Node'],
    ['a--b__c', 'A B C'],
    ['hall.2', 'Hall.2'],
    ['x_-_y', 'X Y'],
  ])('display name of %j is %j', (id, name) => {
    expect(displayName(id)).toBe(name)
  })

  test.each([
    ['  Big Hall! ', 'big_hall'],
    ['___', 'node'],
    ['', 'node'],
    ['Café au lait', 'café_au_lait'],
    ['a.b-c', 'a.b-c'],
    ['__x__y__', 'x_y'],
  ])('a proposal %j is normalised to %j', (proposal, id) => {
    expect(normaliseNodeId(proposal)).toBe(id)
  })

  test.each([
    ['node', ['node'], 'node_1'],
    ['node', ['node', 'node_1', 'node_2'], 'node_3'],
    ['scene2', ['scene2'], 'scene3'],
    ['a007', ['a007'], 'a8'],
    ['start', ['start', 'start_1'], 'start_2'],
    ['free', ['other'], 'free'],
    ['n99999999999999999999', ['n99999999999999999999'], 'n100000000000000000000'],
  ])('unique id for %j with %j taken is %j', (proposal, taken, id) => {
    expect(uniqueNodeId(proposal, new Set(taken))).toBe(id)
  })
})

describe('link derivation', () => {
  test.each<[string, string, string[]]>([
    ['the three forms, tags first, then options, then auto links', '[AutoLink(c)] [LinkOption(b, B)] <link a>Go</link>', ['a', 'b', 'c']],
    ['nothing inside comments', '<link a>Go</link> /* <link d>x</link> [AutoLink(e)] */', ['a']],
    ['an unclosed comment hides the rest, as in the game', 'x /* <link d>x</link>', []],
    ['link text over a line break is not a link', '<link a>Go\non</link>', []],
    ['an option without text is not a link', '[LinkOption(a)]', []],
    ['an option with a keyword for its text is', '[LinkOption(a, text=Go)]', ['a']],
    ['targets are trimmed', '[AutoLink( a )] [LinkOption( b ,  B)] <link  c>x</link>', ['c', 'b', 'a']],
    ['a quoted option text may hold commas and brackets', '[LinkOption(hall, "Yes, go (now)")]', ['hall']],
    ['repeats stay', '<link a>1</link><link a>2</link>[AutoLink(a)]', ['a', 'a', 'a']],
    ['styled text inside a link', '<link a><b>bold</b> go</link>', ['a']],
    ['a link inside an if body counts, and in its else body', '{if ($x)\n<link a>A</link>\nelse\n[AutoLink(b)]}', ['a', 'b']],
    ['a link inside a for body counts', '{for ($i in 2)\n[LinkOption(loop, Loop)]}', ['loop']],
    ['a block the game drops holds no links', '{ <link a>A</link> }', []],
    ['other actions and style tags are not links', '[SwitchScene(a)] <b>x</b> [Music(a)] <linked a>x</linked>', []],
    ['a target written as a logic block is not a link', '<link {$next}>Go</link>', []],
    ['an action name is compared exactly', '[autolink(a)] [ AutoLink(b)]', ['b']],
  ])('%s', (_name, content, targets) => {
    expect(linkTargets(content)).toEqual(targets)
  })

  test('connections hold existing targets, broken links the others, both replaced on each update', () => {
    const chapter = chapterOf({
      start: '<link a>Go</link> [LinkOption(b, B)] [AutoLink(c)] /* <link d>x</link> */',
      a: '<link Hall>case matters</link>',
      c: '',
    })
    chapter.nodes[0].connections = ['stale']
    expect(updateConnectedNodes(chapter, 'start')).toEqual(['a', 'b', 'c'])
    expect(chapter.nodes[0]).toMatchObject({ connections: ['a', 'c'], brokenLinks: ['b'] })
    updateAllConnections(chapter)
    expect(chapter.nodes[1]).toMatchObject({ connections: [], brokenLinks: ['Hall'] })
    expect(updateConnectedNodes(chapter, 'nope')).toEqual([])
    expect(updateConnectedNodes(chapter, '')).toEqual([])
  })

  test('a node without link caches gets them on the first update, appended after its other keys', () => {
    const chapter: ChapterDocument = { nodes: [{ id: 'a', x: 1, y: 2, content: '<link a>me</link>' }], id: '' }
    updateAllConnections(chapter)
    expect(Object.keys(chapter.nodes[0])).toEqual(['id', 'x', 'y', 'content', 'connections', 'brokenLinks'])
    expect(chapter.nodes[0].connections).toEqual(['a'])
  })
})

describe('renaming a node', () => {
  const story = () => {
    const chapter = chapterOf({
      old_room: 'Back to [AutoLink(old_room)]',
      hall: [
        '<link old_room>Old Room</link>',
        '<link old_room>the door</link>',
        '[LinkOption(old_room, Leave)]',
        '[LinkOption(old_room,Stay)]',
        '[AutoLink(old_room)]',
        '[AutoLink( old_room )]',
        '<link old_room_2>Other</link>',
      ].join('\n'),
      broken_only: 'no connection yet',
    })
    updateAllConnections(chapter)
    // A node whose cache does not list old_room is left alone, even if its text mentions it.
    chapter.nodes[2].content = '<link old_room>stale cache</link>'
    return chapter
  }

  test('the new id is normalised and every link form that names the old id is rewritten', () => {
    const chapter = story()
    expect(changeNodeId(chapter, 'old_room', 'New Room')).toBe('new_room')
    expect(chapter.nodes[1].content.split('\n')).toEqual([
      '<link new_room>New Room</link>',
      '<link new_room>the door</link>',
      '[LinkOption(new_room,Leave)]',
      '[LinkOption(new_room,Stay)]',
      '[AutoLink(new_room)]',
      '[AutoLink( old_room )]',
      '<link old_room_2>Other</link>',
    ])
    expect(chapter.nodes[0].content).toBe('Back to [AutoLink(new_room)]')
    expect(chapter.nodes[2].content).toBe('<link old_room>stale cache</link>')
    expect(chapter.nodes[1].brokenLinks).toEqual(['old_room_2', 'old_room'])
  })

  test.each([
    ['onto an existing id gives a numbered variant', 'hall', 'hall_1'],
    ['to symbols only gives "node"', '@@@', 'node'],
    ['keeps the id when it normalises to itself', ' OLD_ROOM ', 'old_room'],
    ['strips separators at the ends', '__x__', 'x'],
  ])('renaming %s', (_name, requested, expected) => {
    const chapter = story()
    expect(changeNodeId(chapter, 'old_room', requested)).toBe(expected)
  })

  test('an id containing "." is matched literally', () => {
    const chapter = chapterOf({ 'a.b': '', axb: '', src: '<link a.b>A.b</link> <link axb>Axb</link> [AutoLink(axb)]' })
    updateAllConnections(chapter)
    changeNodeId(chapter, 'a.b', 'c')
    expect(chapter.nodes[2].content).toBe('<link c>C</link> <link axb>Axb</link> [AutoLink(axb)]')
  })

  test('renaming an id that no node has does nothing', () => {
    const chapter = story()
    const before = JSON.stringify(chapter)
    expect(changeNodeId(chapter, 'ghost', 'x')).toBeNull()
    expect(JSON.stringify(chapter)).toBe(before)
  })
})

describe('appending links and reading content', () => {
  test.each([
    ['option', '\n[LinkOption(great_hall, Great Hall)]'],
    ['autolink', '\n[AutoLink(great_hall)]'],
    ['link', '\n<link great_hall>Great Hall</link>'],
    ['anything else', '\n<link great_hall>Great Hall</link>'],
  ])('in the %s form', (form, appended) => {
    const chapter = chapterOf({ start: 'Hi', great_hall: '' })
    expect(appendLink(chapter, 'start', 'great_hall', form)).toBe(true)
    expect(chapter.nodes[0].content).toBe(`Hi${appended}`)
    expect(chapter.nodes[0].connections).toEqual(['great_hall'])
  })

  test('only an existing link tag to the target stops an append', () => {
    const chapter = chapterOf({ start: '', hall: '' })
    expect(appendLink(chapter, 'start', 'hall', 'option')).toBe(true)
    expect(appendLink(chapter, 'start', 'hall', 'autolink')).toBe(true)
    expect(appendLink(chapter, 'start', 'hall', 'link')).toBe(true)
    expect(appendLink(chapter, 'start', 'hall', 'link')).toBe(false)
    expect(appendLink(chapter, 'start', 'hall', 'option')).toBe(false)
    expect(chapter.nodes[0].content).toBe('\n[LinkOption(hall, Hall)]\n[AutoLink(hall)]\n<link hall>Hall</link>')
    expect(appendLink(chapter, 'ghost', 'hall', 'link')).toBe(false)
  })

  test('content of a missing node reads as "missing node"', () => {
    const chapter = chapterOf({ a: 'text' })
    expect(getNodeContent(chapter, 'a')).toBe('text')
    expect(getNodeContent(chapter, 'b')).toBe('missing node')
    expect(getNodeContent(null, 'a')).toBe('missing node')
  })
})
