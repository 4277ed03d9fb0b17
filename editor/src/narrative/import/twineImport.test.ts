// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest'
import { importTwee, importTwine, convertTwineLinks, twineLinkTargets } from './twineImport'
import { domTwineReader } from './twineHtmlReaders'
import { nodeTwineReader } from './nodeTwineReader'
import { updateConnectedNodes } from '../linkGraph'

describe('Twine links', () => {
  it.each([
    ['[[Go north->Hall]]', 'Go north'],
    ['[[Hall<-Go north]]', 'Go north'],
    ['[[Go north|Hall]]', 'Go north'],
    ['[[Hall]]', 'Hall'],
  ])('%s targets Hall and becomes a link span showing its text', (link, shown) => {
    expect(twineLinkTargets(`Before ${link} after`)).toEqual(['Hall'])
    const chapter = importTwee(`:: Start\nBefore ${link} after\n\n:: Hall\nA hall.`)
    expect(chapter.nodes[0].connections).toEqual(['hall'])
    expect(chapter.nodes[0].brokenLinks).toEqual([])
    expect(chapter.nodes[0].content).toBe(`Before <link hall>${shown}</link> after`)
  })

  it('de-duplicates targets and keeps unknown ones as broken links under their own text', () => {
    const chapter = importTwee(':: Start\n[[Hall]] [[a->Hall]] [[Nowhere Land]]\n:: Hall\nx')
    expect(chapter.nodes[0]).toMatchObject({ connections: ['hall'], brokenLinks: ['Nowhere Land'] })
    expect(chapter.nodes[0].content).toBe('<link hall>Hall</link> <link hall>a</link> <link Nowhere Land>Nowhere Land</link>')
  })

  it('converted text gives the editor the same links that the import recorded', () => {
    const chapter = importTwee(':: Start\nGo [[up->Attic]] or\n[[down\nstairs->Cellar]] or [[Lost]]\n:: Attic\n:: Cellar\n')
    const imported = structuredClone(chapter.nodes[0])
    updateConnectedNodes(chapter, 'start')
    expect(imported).toMatchObject({ connections: ['attic', 'cellar'], brokenLinks: ['Lost'] })
    expect(chapter.nodes[0]).toEqual(imported)
  })

  it.each([
    ['a target the markup cannot carry stays as written', '[[x->a{b}]]', '[[x->a{b}]]'],
    ['an empty link stays as written', '[[ ]]', '[[ ]]'],
    ['a link with nothing shown shows its target', '[[->Hall]]', '<link hall>Hall</link>'],
  ])('%s', (_case, text, expected) => {
    expect(convertTwineLinks(text, (t) => (t === 'Hall' ? 'hall' : undefined))).toBe(expected)
  })
})

describe('Twee', () => {
  it('reads the title, skips special passages and lays nodes on the grid', () => {
    const chapter = importTwee(
      [':: StoryTitle', 'My Tale', '', ':: StoryData', '{"ifid":"X"}', ':: Cellar [dark damp]', 'Down here.', ':: Start', 'Go [[Cellar]].'].join('\n'),
    )
    expect(chapter).toMatchObject({ id: 'my_tale', name: 'My Tale', tags: [] })
    expect(chapter.description).toBeUndefined()
    expect(chapter.nodes.map((n) => [n.id, n.x, n.y, n.isStartNode ?? false])).toEqual([
      ['cellar', 80, 80, false],
      ['start', 300, 80, true],
    ])
    expect(chapter.nodes[0].tags).toEqual(['dark', 'damp'])
  })

  it('takes positions from metadata and ignores metadata that does not parse', () => {
    const chapter = importTwee(':: A {"position":"500,250"}\nx\n:: B [t] {nope: 1}\ny\n:: C [t] {"position":"1,2,3"}\n')
    expect(chapter.nodes.map((n) => [n.id, n.x, n.y])).toEqual([
      ['a', 500, 250],
      ['b', 300, 80],
      ['c', 520, 80],
    ])
    expect(chapter.nodes[0].isStartNode).toBe(true)
  })

  it('names that slug alike keep separate nodes, and links reach the one they name', () => {
    const chapter = importTwee(':: Start\n[[The Hall]] [[the hall!]]\n:: The Hall\none\n:: the hall!\ntwo\n')
    expect(chapter.nodes.map((n) => n.id)).toEqual(['start', 'the_hall', 'the_hall_2'])
    expect(chapter.nodes[0].connections).toEqual(['the_hall', 'the_hall_2'])
    expect(chapter.nodes[0].content).toBe('<link the_hall>The Hall</link> <link the_hall_2>the hall!</link>')
  })

  it('a story without a title is the Imported Story', () => {
    expect(importTwee(':: Only\ntext')).toMatchObject({ id: 'imported_story', name: 'Imported Story' })
  })
})

const PUBLISHED = `<!DOCTYPE html><html><body>
<tw-storydata name="The Tower" startnode="2" ifid="A">
<style role="stylesheet" id="twine-user-stylesheet" type="text/twine-css"></style>
<tw-passagedata pid="1" name="Gate" tags="outside cold" position="400,150">The gate. [[Climb->Top &amp; Bottom]]</tw-passagedata>
<tw-passagedata pid="2" name="Courtyard" tags="" position="100,300">  Say &lt;hello&gt; [[Gate]]  </tw-passagedata>
<tw-passagedata pid="3" name="Top &amp; Bottom">Up.</tw-passagedata>
</tw-storydata></body></html>`

describe.each([
  ['the DOM reader', domTwineReader],
  ['the Node reader', nodeTwineReader],
])('published Twine through %s', (_name, reader) => {
  it('reads the story name, start passage, tags, positions and decoded text', () => {
    const chapter = importTwine(PUBLISHED, reader)
    expect(chapter).toMatchObject({ id: 'the_tower', name: 'The Tower' })
    expect(chapter.nodes.map((n) => [n.id, n.x, n.y, n.tags, n.isStartNode ?? false])).toEqual([
      ['gate', 400, 150, ['outside', 'cold'], false],
      ['courtyard', 100, 300, [], true],
      ['top__bottom', 100, 100, [], false],
    ])
    expect(chapter.nodes[1].content).toBe('Say <hello> <link gate>Gate</link>')
    expect(chapter.nodes[0]).toMatchObject({ connections: ['top__bottom'], content: 'The gate. <link top__bottom>Climb</link>' })
  })

  it('without tw-storydata the passages still import, the first one starting', () => {
    const chapter = importTwine('<div><tw-passagedata pid="7" name="Lone">alone</tw-passagedata></div>', reader)
    expect(chapter).toMatchObject({ name: 'Imported Story', nodes: [{ id: 'lone', content: 'alone', isStartNode: true }] })
  })
})
