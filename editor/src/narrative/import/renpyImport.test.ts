import { describe, expect, it } from 'vitest'
import { importRenpy, optionText, renpyChapterName } from './renpyImport'
import { doravizo } from '../doravizo'

const script = (...lines: string[]) => lines.join('\n')

describe('Ren\'Py import', () => {
  it('turns the example script into a chapter and a character', () => {
    const { chapter, characters } = importRenpy(
      script('define e = Character("Eileen")', '', 'label start:', '    e "Hello"', '    jump cellar', '', 'label cellar:', '    "Dark."'),
      'first_day.rpy',
    )
    expect(characters).toEqual([{ key: 'e', name: 'Eileen' }])
    expect(chapter).toMatchObject({ id: 'first_day', name: 'first day', tags: [] })
    expect(chapter.nodes[0]).toEqual({
      id: 'start',
      x: 80,
      y: 80,
      content: 'Eileen: Hello\n[ClickClear()]\n<link cellar>cellar</link>',
      connections: ['cellar'],
      brokenLinks: [],
      tags: [],
      isStartNode: true,
    })
    expect(chapter.nodes[1]).toMatchObject({ id: 'cellar', x: 300, y: 80, content: 'Dark.\n[ClickClear()]' })
    expect(chapter.nodes[1].isStartNode).toBeUndefined()
  })

  it.each([
    ['$ renpy.music_start("audio/theme.ogg")', '[Music(audio/theme)]'],
    ["$ renpy.play('door.wav')", '[SFX(door)]'],
    ['$ renpy.music_stop(fadeout=1)', '[StopMusic()]'],
    ['$ renpy.pause(2.5)', '[Pause(2.5)]'],
    ['$ renpy.pause()', '[Pause(1)]'],
    ['$ met = True', '{set($met, true)}'],
    ['$ bag = [ ]', '{set($bag, [])}'],
    ['$ x = None', '{set($x, null)}'],
    ['$ y = foo(1)', ''],
    ['return', ''],
    ['default points = 0', ''],
    ['jump nowhere', '<link nowhere>nowhere</link>'],
    ['call start', '<link start>start</link>'],
    ['play music "bgm/rain.mp3"', '[Music(bgm/rain)]'],
    ['queue sound "knock.ogg"', '[SFX(knock)]'],
    ['play ambient "wind.ogg"', '[Ambient(wind)]'],
    ['stop music fadeout 1.0', '[StopMusic()]'],
    ['stop ambient', '[StopAmbient()]'],
    ['show e happy', '[SetCharacter(e, happy)]'],
    ['show e at left', '[SetCharacter(e)]'],
    ['show bg room', '/* show bg room */'],
    ['pause 3', '[Pause(3)]'],
    ['pause', '[Pause(1)]'],
    ['scene bg */ park', '/* scene bg * / park */'],
    ['"Mysterious voice" "Who goes there?"', 'Mysterious voice: Who goes there?\n[ClickClear()]'],
    ['e "Hi \\"you\\""', 'Eileen: Hi "you"\n[ClickClear()]'],
    ['bob "Hey"', 'bob: Hey\n[ClickClear()]'],
    ['"Narration."', 'Narration.\n[ClickClear()]'],
    ['image eileen = "e.png"', ''],
  ])('%s', (line, expected) => {
    const { chapter } = importRenpy(script('define e = Character("Eileen")', 'label start:', `    ${line}`), 's.rpy')
    expect(chapter.nodes[0].content).toBe(expected)
  })

  it('records each jump target once, broken ones under their label', () => {
    const { chapter } = importRenpy(script('label start:', '  jump a', '  jump a', '  jump lost', 'label a:', '  return'), 's.rpy')
    expect(chapter.nodes[0]).toMatchObject({ connections: ['a'], brokenLinks: ['lost'] })
  })

  it('menus give link options, with and without jumps, and end where the indentation does', () => {
    const { chapter } = importRenpy(
      script(
        'label start:',
        '    menu:',
        '        "Go left":',
        '            "You turn."',
        '            jump left',
        '        "Go nowhere" if tired:',
        '            "You wait."',
        '        "Fly":',
        '            call sky',
        '    "After the menu."',
        'label left:',
        '    "Left."',
      ),
      'm.rpy',
    )
    expect(chapter.nodes[0].content).toBe(
      '[LinkOption(left, Go left)]\n[LinkOption(, Go nowhere)]\n[LinkOption(sky, Fly)]\nAfter the menu.\n[ClickClear()]',
    )
    expect(chapter.nodes[0]).toMatchObject({ connections: ['left'], brokenLinks: ['sky'] })
  })

  it('joins a string that runs over several lines', () => {
    const { chapter } = importRenpy(script('label start:', '    e "One', '       two', '       three."'), 'j.rpy')
    expect(chapter.nodes[0].content).toBe('e: One two three.\n[ClickClear()]')
  })

  it('a script without labels is one start passage; the first declaration of a name wins', () => {
    const { chapter, characters } = importRenpy(script('define a = Character("Ann")', "$ a = Character('Other')", 'a "Hi"'), 'Plain-Script.RPY')
    expect(characters).toEqual([{ key: 'a', name: 'Ann' }])
    expect(chapter.name).toBe('Plain Script')
    expect(chapter.nodes).toMatchObject([{ id: 'start', isStartNode: true, content: 'Ann: Hi\n[ClickClear()]' }])
  })

  it('labels that slug alike keep separate nodes, and jumps reach the one they name', () => {
    const { chapter } = importRenpy(script('label intro:', '  jump Intro', 'label Intro:', '  "b"'), 'x.rpy')
    expect(chapter.nodes.map((n) => n.id)).toEqual(['intro', 'intro_2'])
    expect(chapter.nodes[0]).toMatchObject({ content: '<link intro_2>Intro</link>', connections: ['intro_2'], isStartNode: true })
  })

  it.each([
    'Yes, please',
    'Run (fast)',
    'Run) away',
    'Wait (no',
    'A "quoted", word',
    'It\'s "fine", really',
    'x=5',
    'Go [back] there',
    '  padded  ',
  ])('the choice text %j survives as the option text', (text) => {
    const action = doravizo.ParseAction(`[LinkOption(next, ${optionText(text)})]`)
    expect(action.name).toBe('LinkOption')
    expect(action.kwargs).toEqual({})
    expect(action.args).toHaveLength(2)
    expect(action.args[0]).toBe('next')
    // the words stay; only characters the markup cannot carry are swapped for their look-alikes
    const comparable = (s: string) => s.replace(/[（(]/g, '(').replace(/[）)\]]/g, ')').replace(/\[/g, '[').replace(/[”"]/g, '"')
    expect(comparable(action.args[1])).toBe(comparable(text))
  })

  it('a choice text with a comma in a script stays one option', () => {
    const { chapter } = importRenpy(script('label start:', '  menu:', '    "Yes, and then (maybe) no":', '      jump start'), 'c.rpy')
    const action = doravizo.ParseAction(chapter.nodes[0].content)
    expect(action.args).toEqual(['start', 'Yes, and then (maybe) no'])
  })

  it('chapter names come from the file name', () => {
    expect(renpyChapterName('the_long-road.rpy')).toBe('the long road')
  })
})
