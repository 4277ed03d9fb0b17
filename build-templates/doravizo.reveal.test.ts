// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { fakeGame, type FakeGame } from './test-support/fakeGame'
import type { DoravizoEvent, RevealController } from '../editor/src/narrative/doravizo'

const FLOW_EVENTS = ['NodeStart', 'SectionStart', 'SectionEnd', 'WaitingForClick', 'NodeEnd', 'OptionsReady']

interface Stage extends FakeGame {
  container: HTMLElement
  el: HTMLElement
  events: string[]
  records: DoravizoEvent[]
  start(nodes: Record<string, string>): Promise<RevealController>
  click(target?: Element): void
}

function stage(options: { speed?: number; vars?: Record<string, unknown>; chars?: boolean } = {}): Stage {
  const game = fakeGame(options.vars)
  const container = document.createElement('div')
  const el = document.createElement('div')
  container.appendChild(el)
  document.body.appendChild(container)
  game.doravizo.Init(el, { speed: options.speed ?? 10 })
  const events: string[] = []
  const records: DoravizoEvent[] = []
  const names = options.chars ? [...FLOW_EVENTS, 'OnTextCharPlace'] : FLOW_EVENTS
  for (const name of names) {
    game.doravizo.Register(name, (e) => {
      records.push(e)
      events.push(e.name === 'OnTextCharPlace' ? `char:${e.char ?? ''}` : e.name)
    })
  }
  return {
    ...game,
    container,
    el,
    events,
    records,
    async start(nodes) {
      const ids = Object.keys(nodes)
      const chapter = { nodes: ids.map((id, k) => ({ id, content: nodes[id], ...(k === 0 ? { isStartNode: true } : {}) })) }
      const ctrl = await game.doravizo.StartRevealChapter(chapter)
      if (!ctrl) throw new Error('no controller')
      return ctrl
    },
    click(target = el) {
      target.dispatchEvent(new MouseEvent('click', { bubbles: true }))
    },
  }
}

const advance = (ms: number) => vi.advanceTimersByTimeAsync(ms)
const shown = (el: Element) => {
  // What the reader sees: the text element without the hidden remainder of the word being revealed.
  const copy = el.cloneNode(true) as Element
  copy.querySelectorAll('span[style*="hidden"]').forEach((s) => s.remove())
  return copy.textContent
}

beforeEach(() => {
  vi.useFakeTimers()
  document.body.innerHTML = ''
})
afterEach(() => {
  vi.useRealTimers()
})

describe('revealing a node', () => {
  test('text appears character by character, and a finished passage is plain text nodes', async () => {
    const s = stage({ speed: 30, chars: true })
    const ctrl = await s.start({ start: 'Hi you' })
    expect(s.el.classList.contains('style-base')).toBe(true)
    await advance(0)
    expect(shown(s.el)).toBe('')
    expect(s.el.textContent).toBe('Hi') // the hidden half reserves the whole word
    await advance(30)
    expect(shown(s.el)).toBe('H')
    await advance(30)
    expect(shown(s.el)).toBe('Hi ')
    await advance(200)
    await ctrl.promise
    expect(s.el.innerHTML).toBe('Hi you')
    expect(s.el.childNodes).toHaveLength(1)
    expect(s.events).toEqual([
      'NodeStart', 'SectionStart',
      'char:H', 'char:i', 'char:',
      'char:y', 'char:o', 'char:u', 'char:',
      'SectionEnd', 'NodeEnd',
    ])
  })

  test('style tags become spans with their arguments, and closing tags close the innermost span', async () => {
    const s = stage({ speed: 0 })
    vi.useRealTimers()
    const ctrl = await s.start({ start: 'a <b>bold <shake fast  now>x</wrong> y</b></b> z' })
    await ctrl.promise
    expect(s.el.innerHTML).toBe(
      'a <span class="style-b" style="display: inline-block;">bold <span class="style-shake" style="display: inline-block;" data-args="fast  now">x</span> y</span> z',
    )
  })

  test('text and printed values reach the page as text, never as markup', async () => {
    const s = stage({ speed: 0, vars: { v: '<i>x</i>' } })
    vi.useRealTimers()
    const ctrl = await s.start({ start: 'Got {$v} and <x" onclick="alert(1)>y</x>' })
    await ctrl.promise
    expect(s.el.querySelector('i')).toBeNull()
    expect(s.el.textContent).toBe('Got <i>x</i> and y')
    const span = s.el.querySelector('span')!
    expect(span.getAttribute('onclick')).toBeNull()
    expect(span.getAttribute('data-args')).toBe('onclick="alert(1)')
  })

  test('a node holding only choices reports them after the node ends', async () => {
    const s = stage()
    const ctrl = await s.start({ start: '[LinkOption(a)]\n[LinkOption(b, "Go, now")]\n[LinkOption(a, Again)]' })
    let settledAfter = ''
    ctrl.promise.then(() => (settledAfter = s.events[s.events.length - 1]))
    await advance(0)
    await ctrl.promise
    expect(s.events).toEqual(['NodeStart', 'SectionStart', 'SectionEnd', 'NodeEnd', 'OptionsReady'])
    expect(settledAfter).toBe('OptionsReady')
    expect(s.records[4].options).toEqual([
      { id: 'a', text: 'a' },
      { id: 'b', text: 'Go, now' },
      { id: 'a', text: 'Again' },
    ])
  })

  test('logic is evaluated once, when the node starts, before actions in front of it run', async () => {
    const s = stage({ vars: { n: 1 } })
    const ctrl = await s.start({ start: '[AwaitClick()]\n{set($n, $n + 1)}{$n}' })
    expect(s.store.vars.n).toBe(2)
    await advance(0)
    s.click()
    await advance(100)
    await ctrl.promise
    expect(s.el.textContent).toBe('2')
  })
})

describe('clicks, skipping and waiting', () => {
  test('a click completes the section at once; actions in it still run; the next click wait halts it', async () => {
    const s = stage({ speed: 50, chars: true })
    const ctrl = await s.start({ start: 'one two [SFX(ding)] three\n[AwaitClick()]\nfour five' })
    await advance(60)
    s.click()
    await advance(0)
    expect(s.el.textContent).toBe('one two  three\n')
    expect(s.calls).toContainEqual({ target: 'AudioManager', method: 'PlaySFX', args: ['ding'] })
    expect(s.events.slice(-2)).toEqual(['SectionEnd', 'WaitingForClick'])
    const charsBefore = s.events.filter((e) => e.startsWith('char:')).length
    s.click()
    await advance(0)
    expect(s.events[s.events.length - 2]).toBe('SectionStart')
    await advance(50)
    expect(shown(s.el)).toBe('one two  three\nf')
    await advance(1000)
    await ctrl.promise
    expect(s.el.textContent).toBe('one two  three\nfour five')
    expect(s.events.filter((e) => e.startsWith('char:')).length).toBeGreaterThan(charsBefore)
  })

  test('a click in the same turn as the reveal starts skips nothing', async () => {
    const s = stage({ speed: 20 })
    await s.start({ start: 'slow text' })
    s.click()
    await advance(20)
    expect(shown(s.el)).toBe('s')
  })

  test('ClickClear empties the box and keeps the open styles', async () => {
    const s = stage({ speed: 0 })
    vi.useRealTimers()
    const ctrl = await s.start({ start: '<em big>before [ClickClear()]after</em> out' })
    await vi.waitFor(() => expect(s.events).toContain('WaitingForClick'))
    expect(s.el.textContent).toBe('before ')
    s.click()
    await ctrl.promise
    expect(s.el.innerHTML).toBe('<span class="style-em" style="display: inline-block;" data-args="big">after</span> out')
  })

  test('Pause waits the given seconds, 0 or nonsense means one second, and a click cuts it short', async () => {
    const s = stage({ speed: 0, chars: true })
    const ctrl = await s.start({ start: '[Pause(0)][Pause(x)][Pause(2)]a b' })
    await advance(0)
    await advance(999)
    expect(s.events).toEqual(['NodeStart', 'SectionStart'])
    await advance(1000)
    expect(s.events).toEqual(['NodeStart', 'SectionStart'])
    await advance(1)
    s.click() // during the two-second pause: ends it and skips the rest of the section
    await advance(0)
    await ctrl.promise
    expect(s.el.textContent).toBe('a b')
    expect(s.events.filter((e) => e.startsWith('char:'))).toEqual([])
  })

  test('TextSpeed divides the base delay, never the current one, and lasts only for the node', async () => {
    const s = stage({ speed: 30, chars: true })
    const times: number[] = []
    s.doravizo.Register('OnTextCharPlace', (e) => {
      if (e.char) times.push(Date.now())
    })
    const gaps = async (id: string, chars: number) => {
      times.length = 0
      const ctrl = s.doravizo.RevealNode(id)!
      await advance(5000)
      await ctrl.promise
      return times.slice(1, chars).map((t, k) => t - times[k])
    }
    await s.start({
      start: '',
      fast: '[TextSpeed(2)][TextSpeed(4)]abcd',
      slow: '[TextSpeed(0.3)]abcd',
      ignored: '[TextSpeed(0)][TextSpeed(-1)][TextSpeed(x)]abcd',
      plain: 'abcd',
    })
    await advance(10)
    const fast = await gaps('fast', 4)
    expect(fast).toHaveLength(3)
    for (const gap of fast) expect(Math.abs(gap - 7.5)).toBeLessThanOrEqual(1) // 30 / 4, not 30 / 2 / 4
    expect(await gaps('slow', 4)).toEqual([100, 100, 100])
    expect(await gaps('ignored', 4)).toEqual([30, 30, 30])
    expect(await gaps('plain', 4)).toEqual([30, 30, 30])
  })
})

describe('the speed option', () => {
  test.each([
    ['not a number', 'fast', 30],
    ['negative', -5, 30],
    ['numeric text', '12', 12],
    ['zero, which is honoured', 0, 0],
  ])('a speed that is %s gives %i ms per character', async (_what, speed, expected) => {
    const s = stage({ speed: speed as number })
    const times: number[] = []
    s.doravizo.Register('OnTextCharPlace', (e) => {
      if (e.char) times.push(Date.now())
    })
    const ctrl = await s.start({ start: 'abc' })
    await advance(200) // at speed 0 the characters follow one another without timers
    await ctrl.promise
    expect(times.slice(1).map((t, k) => t - times[k])).toEqual([expected, expected])
  })
})

describe('characters, links and jumps', () => {
  test('a character action halts the reveal until a script unpauses it; clicks do nothing meanwhile', async () => {
    const s = stage({ speed: 0 })
    const seen: DoravizoEvent[] = []
    s.doravizo.Register('SetCharacter', (e) => {
      seen.push(e)
    })
    const ctrl = await s.start({ start: '[SetCharacter(elara, variant=smile)]Hello' })
    await advance(0)
    expect(seen[0]).toMatchObject({ name: 'SetCharacter', args: ['elara'], kwargs: { variant: 'smile' } })
    expect(s.doravizo.IsPaused()).toBe(true)
    s.click()
    await advance(0)
    expect(s.el.textContent).toBe('')
    s.doravizo.Unpause()
    vi.useRealTimers()
    await ctrl.promise
    expect(s.el.textContent).toBe('Hello')
  })

  test('a handler that unpauses before its first await lets the reveal go straight on', async () => {
    const s = stage({ speed: 0 })
    vi.useRealTimers()
    s.doravizo.Register('UnsetCharacterAll', () => s.doravizo.Unpause())
    const ctrl = await s.start({ start: '[UnsetCharacterAll]Next' })
    await ctrl.promise
    expect(s.el.textContent).toBe('Next')
  })

  test('stop() still ends a halted reveal', async () => {
    const s = stage()
    const ctrl = await s.start({ start: '[UnsetCharacter(x)]never shown' })
    await advance(0)
    ctrl.stop()
    await ctrl.promise
    expect(s.doravizo.IsPaused()).toBe(false)
    expect(s.events.filter((e) => e === 'NodeEnd')).toHaveLength(1)
    expect(s.el.textContent).toBe('')
  })

  test('clicking a link while the node waits for a click reveals the target; the left node winds down', async () => {
    const s = stage({ speed: 0 })
    vi.useRealTimers()
    const first = await s.start({ start: 'Go <link next room>there</link>\n[AwaitClick()]\nnever', 'next room': 'Arrived' })
    await vi.waitFor(() => expect(s.events).toContain('WaitingForClick'))
    s.events.length = 0
    s.click(s.el.querySelector('.style-link')!)
    await first.promise
    await vi.waitFor(() => expect(s.el.textContent).toBe('Arrived'))
    await vi.waitFor(() => expect(s.events.filter((e) => e === 'NodeEnd')).toHaveLength(2))
    expect(s.events.slice(0, 3)).toEqual(['SectionStart', 'SectionEnd', 'NodeEnd'])
  })

  test('a style-link without a target is an ordinary click', async () => {
    const s = stage({ speed: 0 })
    vi.useRealTimers()
    const ctrl = await s.start({ start: '<link>nowhere</link> [AwaitClick()] end' })
    await vi.waitFor(() => expect(s.events).toContain('WaitingForClick'))
    s.click(s.el.querySelector('.style-link')!)
    await ctrl.promise
    expect(s.el.textContent).toBe('nowhere  end')
    expect(s.messages('error')).toEqual([])
  })

  test('AutoLink leaves the node at once; choices collected before it are still reported', async () => {
    const s = stage({ speed: 0 })
    vi.useRealTimers()
    const ctrl = await s.start({ start: '[LinkOption(x, X)] before [AutoLink(next)] after', next: 'Next node' })
    await ctrl.promise
    expect(s.records.find((r) => r.name === 'OptionsReady')?.options).toEqual([{ id: 'x', text: 'X' }])
    await vi.waitFor(() => expect(s.el.textContent).toBe('Next node'))
  })

  test('a node that does not exist is reported; the reveal on screen is cancelled but keeps its text', async () => {
    const s = stage({ speed: 0 })
    vi.useRealTimers()
    const ctrl = await s.start({ start: 'Shown [AwaitClick()] hidden' })
    await vi.waitFor(() => expect(s.events).toContain('WaitingForClick'))
    expect(s.doravizo.RevealNode('ghost')).toBeUndefined()
    await ctrl.promise
    expect(s.messages('error')).toEqual(['[Doravizo] Node "ghost" not found.'])
    expect(s.el.textContent).toBe('Shown ')
  })
})

describe('actions handed to the game', () => {
  test('audio and scene actions call the managers, with unusable numbers left to their defaults', async () => {
    const s = stage({ speed: 0 })
    vi.useRealTimers()
    const ctrl = await s.start({
      start:
        '[Music(theme, 2)][Music(theme2, loud)][StopMusic][StopMusic(0.5)][Ambient(rain)][StopAmbient(x)]' +
        '[SFX(boom)][Voice(line1)][SwitchScene(menu, 0.5, x)][SwitchScene(end)]' +
        '[Music][Ambient()][SFX][Voice][SwitchScene]',
    })
    await ctrl.promise
    expect(s.calls.map((c) => [c.target, c.method, ...c.args])).toEqual([
      ['AudioManager', 'PlayMusic', 'theme', 2],
      ['AudioManager', 'PlayMusic', 'theme2', undefined],
      ['AudioManager', 'StopMusic', undefined],
      ['AudioManager', 'StopMusic', 0.5],
      ['AudioManager', 'PlayAmbient', 'rain', undefined],
      ['AudioManager', 'StopAmbient', undefined],
      ['AudioManager', 'PlaySFX', 'boom'],
      ['AudioManager', 'PlayVoice', 'line1'],
      ['SceneManager', 'SwitchScene', 'menu', 0.5, undefined],
      ['SceneManager', 'SwitchScene', 'end', undefined, undefined],
    ])
    expect(s.messages('error')).toEqual([
      'No audio key provided for Music action.',
      'No audio key provided for Ambient action.',
      'No audio key provided for SFX action.',
      'No audio key provided for Voice action.',
      'No scene name provided for SwitchScene action.',
    ])
  })

  test('any other action is an event with its arguments, not awaited', async () => {
    const s = stage({ speed: 0 })
    vi.useRealTimers()
    let release: () => void = () => {}
    const got: DoravizoEvent[] = []
    s.doravizo.Register('SetVariant', (e) => {
      got.push(e)
      return new Promise<void>((r) => (release = r))
    })
    const ctrl = await s.start({ start: '[SetVariant(elara, mood = "sad")]text' })
    await ctrl.promise
    expect(got[0]).toMatchObject({ name: 'SetVariant', args: ['elara'], kwargs: { mood: 'sad' } })
    expect(s.el.textContent).toBe('text')
    release()
  })
})

describe('faults that must not strand the story', () => {
  test('a handler that throws is logged and the story goes on', async () => {
    const s = stage({ speed: 0 })
    vi.useRealTimers()
    s.doravizo.Register('NodeStart', () => {
      throw new Error('scene script bug')
    })
    s.doravizo.Register('OnTextCharPlace', async () => {
      throw new Error('async bug')
    })
    const ctrl = await s.start({ start: 'ab' })
    await ctrl.promise
    expect(s.el.textContent).toBe('ab')
    expect(s.events).toContain('NodeEnd')
    expect(s.messages('error')[0]).toMatch(/^\[Doravizo\] Handler for "NodeStart" failed: Error: scene script bug/)
  })

  test('a reveal replaced while it awaits a slow handler does not disarm the new reveal\'s skip', async () => {
    const s = stage({ speed: 50 })
    let releaseOld: () => void = () => {}
    let calls = 0
    s.doravizo.Register('NodeStart', () => {
      calls++
      if (calls === 1) return new Promise<void>((r) => (releaseOld = r))
    })
    const old = await s.start({ start: 'old', next: 'a long line of text to skip' })
    await advance(0) // the old reveal now waits on its slow NodeStart handler
    const next = s.doravizo.RevealNode('next')!
    await advance(0) // the new reveal runs and arms its skip
    releaseOld() // the old one resumes, sees it was cancelled, and finishes
    await old.promise
    s.click()
    await advance(0)
    expect(s.el.textContent).toBe('a long line of text to skip')
    await next.promise
  })

  test('calling Init twice keeps one click listener', async () => {
    const s = stage({ speed: 0 })
    // Again, now with the whole page as the clickable surface: a click must still count once.
    s.doravizo.Init(s.el, { speed: 0, container: document.body })
    vi.useRealTimers()
    await s.start({ start: '<link next>Go</link>', next: 'There' })
    await vi.waitFor(() => expect(s.events).toContain('NodeEnd'))
    s.events.length = 0
    s.click(s.el.querySelector('.style-link')!)
    await vi.waitFor(() => expect(s.el.textContent).toBe('There'))
    await vi.waitFor(() => expect(s.events).toContain('NodeEnd'))
    expect(s.events.filter((e) => e === 'NodeStart')).toHaveLength(1)
  })

  test('Init on another element moves the click listener there', async () => {
    const s = stage({ speed: 40 })
    const otherBox = document.createElement('div')
    const other = document.createElement('p')
    otherBox.appendChild(other)
    s.doravizo.Init(other, { speed: 40 })
    await s.start({ start: '[AwaitClick()]x' })
    await advance(0)
    s.click(s.el)
    await advance(0)
    expect(s.events).not.toContain('NodeEnd')
    other.dispatchEvent(new MouseEvent('click', { bubbles: true }))
    await advance(100)
    expect(other.textContent).toBe('x')
  })

  test('stopping an old controller leaves the paused flag of the reveal on screen alone', async () => {
    const s = stage()
    const old = await s.start({ start: 'old', next: '[SetCharacter(a)]x' })
    await advance(0)
    s.doravizo.RevealNode('next')
    await advance(0)
    expect(s.doravizo.IsPaused()).toBe(true)
    old.stop()
    expect(s.doravizo.IsPaused()).toBe(true)
  })
})

describe('chapters and the handler registry', () => {
  test('a chapter key missing from the game logs two errors and leaves no chapter current', async () => {
    const s = stage()
    expect(await s.doravizo.StartRevealChapterByID('nope')).toBeUndefined()
    expect(s.messages('error')).toEqual([
      '[Doravizo] Chapter "nope" failed to load: Error: Asset "nope" (chapter) not found in manifest',
      '[Doravizo] Chapter "null" not provided.',
    ])
    expect(s.doravizo.RevealNode('start')).toBeUndefined()
    expect(s.messages('error')[2]).toBe('[Doravizo] Node "start" not found.')
  })

  test('chapters load by key or by path and start at their start node', async () => {
    const s = stage({ speed: 0 })
    vi.useRealTimers()
    s.chapters.intro = { nodes: [{ id: 'a', content: 'A' }, { id: 'b', content: 'B', isStartNode: true }] }
    s.chapters['assets/chapters/my_story.zvcp'] = { nodes: [{ id: 's', content: 'S', isStartNode: true }] }
    await (await s.doravizo.StartRevealChapterByID('intro'))!.promise
    expect(s.el.textContent).toBe('B')
    await (await s.doravizo.StartRevealChapterByPath('assets/chapters/My Story.zvcp'))!.promise
    expect(s.el.textContent).toBe('S')
  })

  test.each([
    [undefined, '[Doravizo] Chapter "undefined" not provided.'],
    [{ name: 'Lost', nodes: [{ id: 'a' }] }, '[Doravizo] Chapter "Lost" has no start node.'],
    [{ nodes: 'not a list' }, '[Doravizo] Chapter "(unnamed chapter)" has no start node.'],
  ])('StartRevealChapter(%j) reports and returns nothing', async (chapter, message) => {
    const s = stage()
    expect(await s.doravizo.StartRevealChapter(chapter as never)).toBeUndefined()
    expect(s.messages('error')).toEqual([message])
  })

  test('handlers: duplicates run twice, Unregister without a handler removes nothing, null entries warn', async () => {
    const s = stage({ speed: 0 })
    vi.useRealTimers()
    const ran: string[] = []
    const h = () => {
      ran.push('h')
    }
    s.doravizo.Register('Custom', h)
    s.doravizo.Register('Custom', h)
    s.doravizo.Register('Custom', null)
    s.doravizo.Unregister('Custom')
    await (await s.start({ start: '[Custom]' })).promise
    expect(ran).toEqual(['h', 'h'])
    expect(s.messages('warn')).toEqual(['Doravizo: null handler for Custom'])
    s.doravizo.Unregister('Custom', h)
    s.doravizo.Register('Custom', h)
    s.doravizo.unregisterAll('Custom')
    await s.doravizo.RevealNode('start')!.promise
    expect(ran).toEqual(['h', 'h'])
  })
})
