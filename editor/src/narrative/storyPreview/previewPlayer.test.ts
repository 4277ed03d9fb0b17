// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { doravizo } from '../doravizo'
import { MISSING_NODE } from '../linkGraph'
import { expandLogic, previewEngine, previewTokens, type Values } from './previewMarkup'
import { EMPTY_TEXT, MISSING_TEXT, PreviewPlayer, snapshotPosition } from './previewPlayer'

describe('the preview reads markup as the game does, except for its own link tokens and rules', () => {
  test.each([
    ['an auto link is its own token', 'a [AutoLink( cave )]', [{ type: 'autoLink', value: 'cave' }]],
    ['an option splits at its first comma', '[LinkOption(a, Go left, then right)]', [{ type: 'option', value: { target: 'a', text: 'Go left, then right' } }]],
    ['an option without a comma stays an action', '[LinkOption(a)]', [{ type: 'action', value: '[LinkOption(a)]' }]],
    ['other actions stay actions', '[Music(theme)]', [{ type: 'action', value: '[Music(theme)]' }]],
  ])('%s', (_name, source, expected) => {
    const engine = previewEngine(() => ({}))
    const picked = previewTokens(engine, source).filter((t) => t.type !== 'word' && t.type !== 'space')
    expect(picked).toEqual(expected)
    // Everything else is exactly the game's reading.
    const plain = doravizo.Tokenise(source).filter((t) => t.type !== 'action')
    expect(previewTokens(engine, source).filter((t) => t.type !== 'action' && t.type !== 'autoLink' && t.type !== 'option')).toEqual(plain)
  })

  const words = (values: Values, source: string) => {
    const engine = previewEngine(() => values)
    return expandLogic(engine, previewTokens(engine, source), values)
      .map((t) => (t.type === 'word' || t.type === 'space' ? t.value : ''))
      .join('')
  }

  test.each([
    ['a set of an unknown name changes nothing, and the fallback is printed', {}, '{set($gold, 5)}{print($gold, fallback=0)}', '0', {}],
    ['a set of a known name takes the value', { gold: 1 }, '{set($gold, $gold + 4)}{$gold}', '5', { gold: 5 }],
    ['a refused expression leaves the variable as it was', { gold: 1 }, '{set($gold, window.alert(1))}{$gold}', '1', { gold: 1 }],
    ['conditions pick their branch', { n: 2 }, '{if ($n > 1)\nmany\nelse\nfew}', 'many', { n: 2 }],
    ['each loop pass ends with a line break', { }, '{for ($i in range(1, 3))\n{$i}}', '1\n2\n', { i: 2 }],
    ['a loop over a list walks its items', { xs: ['a', 'b'] }, '{for ($x in $xs)\n{print($x, cap=true)}}', 'A\nB\n', { xs: ['a', 'b'], x: 'b' }],
  ])('%s', (_name, start, source, shown, after) => {
    const values: Values = structuredClone(start)
    expect(words(values, source)).toBe(shown)
    expect(values).toEqual(after)
  })
})

describe('variable snapshots', () => {
  test('forward keeps the values each node started with; replay and rewind go back to them', () => {
    const snaps: Values[] = []
    let pos = snapshotPosition(snaps, 0, { g: 0 }, 'forward')
    expect([pos, snaps]).toEqual([0, [{ g: 0 }]])
    pos = snapshotPosition(snaps, pos, { g: 1 }, 'forward')
    pos = snapshotPosition(snaps, pos, { g: 2 }, 'forward')
    expect([pos, snaps]).toEqual([2, [{ g: 0 }, { g: 1 }, { g: 2 }]])
    expect(snapshotPosition(snaps, pos, { g: 9 }, 'replay')).toBe(2)
    pos = snapshotPosition(snaps, pos, { g: 9 }, 'rewind')
    expect(pos).toBe(1)
    // Going forward from a rewound node forgets the path no longer taken.
    pos = snapshotPosition(snaps, pos, { g: 5 }, 'forward')
    expect([pos, snaps]).toEqual([2, [{ g: 0 }, { g: 1 }, { g: 5 }]])
    expect(snapshotPosition(snaps, 0, {}, 'rewind')).toBe(0)
  })
})

describe('the preview player', () => {
  let text: HTMLElement
  let played: string[]
  const host = { playNode: (id: string) => void played.push(id), baseDelay: () => 30 }

  beforeEach(() => {
    vi.useFakeTimers()
    text = document.createElement('div')
    document.body.append(text)
    played = []
  })
  afterEach(() => {
    vi.useRealTimers()
    text.remove()
  })

  test('words appear one character per delay, styled by the open tags; a link plays its node', () => {
    const player = new PreviewPlayer(text, host, {})
    player.start('Hi <link cave>the cave</link>', 'forward')
    const parts = () => [...text.querySelectorAll('span > span')].map((s) => s.textContent)
    expect(parts()).toEqual(['', 'Hi'])
    vi.advanceTimersByTime(30)
    expect(parts()).toEqual(['H', 'i'])
    expect(text.querySelector('span[style*="hidden"]')?.textContent).toBe('i')
    vi.advanceTimersByTime(30 * 20)
    expect(text.textContent).toBe('Hi the cave')
    const links = [...text.querySelectorAll('.doravizo-link')]
    expect(links.map((l) => [l.textContent, l.className, l.getAttribute('data-action')])).toEqual([
      ['the', 'doravizo-base doravizo-link', 'cave'],
      ['cave', 'doravizo-base doravizo-link', 'cave'],
    ])
    expect(player.view.state).toBe('notPlaying')
    player.click(links[1])
    expect(played).toEqual(['cave'])
  })

  // The visible text, without the hidden rest of a word still being revealed.
  const visible = () => [...text.childNodes].map((n) => (n instanceof HTMLElement && n.children.length ? n.children[0].textContent : n.textContent)).join('')

  test.each([
    ['[Pause(1.5)] waits one whole second', '[Pause(1.5)]x', 1030],
    ['[TextSpeed(2)] halves the delay', '[TextSpeed(2)]x', 15],
    ['[TextSpeed(0)] divides by 0.05', '[TextSpeed(0)]x', 600],
    ['[TextSpeed(fast)] keeps the delay', '[TextSpeed(fast)]x', 30],
    ['[Music(theme)] and [ClickClear()] do nothing', '[Music(theme)][ClickClear()]x', 30],
  ])('%s', (_name, source, shownAfter) => {
    const player = new PreviewPlayer(text, host, {})
    player.start(source, 'forward')
    vi.advanceTimersByTime(shownAfter - 1)
    expect(visible()).toBe('')
    vi.advanceTimersByTime(1)
    expect(visible()).toBe('x')
    expect(player.view.state).toBe('notPlaying')
  })

  test('click waits, options and the character line', () => {
    const player = new PreviewPlayer(text, host, {})
    player.start('[SetCharacter(Ann Lee)][SetVariant(happy)]a[AwaitClickClear()]b[AwaitClick()]c [LinkOption(l, Go left)][LinkOption(r, Go right)]', 'forward')
    expect([player.view.characterName, player.view.variant]).toEqual(['Ann Lee', 'happy'])
    player.skip()
    expect([text.textContent, player.view.state]).toEqual(['a', 'awaitingClickClear'])
    player.click(text)
    expect([text.textContent, player.view.state]).toEqual(['b', 'awaitingClick'])
    player.click(text)
    expect([text.textContent, player.view.state]).toEqual(['bc ', 'awaitingOption'])
    expect(player.view.options).toEqual([
      { target: 'l', text: 'Go left' },
      { target: 'r', text: 'Go right' },
    ])
    player.click(text) // nothing awaits a click now
    expect(text.textContent).toBe('bc ')
  })

  test('Jump to End ends a pause at once and shows later words whole, but click waits still wait', () => {
    const player = new PreviewPlayer(text, host, {})
    player.start('[Pause(5)]one two[AwaitClick()]three', 'forward')
    vi.advanceTimersByTime(100)
    player.skip()
    expect([text.textContent, player.view.state]).toEqual(['one two', 'awaitingClick'])
    player.click(text)
    expect(text.textContent).toBe('one twothree')
  })

  test('an auto link plays its target; missing and empty nodes show their placeholders', () => {
    const player = new PreviewPlayer(text, host, {})
    player.start('go [AutoLink(next)] never', 'forward')
    player.skip()
    expect(played).toEqual(['next'])
    expect(text.textContent).toBe('go ')
    player.start(MISSING_NODE, 'forward')
    expect(text.textContent).toBe(MISSING_TEXT)
    player.start('  \n', 'forward')
    expect(text.textContent).toBe(EMPTY_TEXT)
    vi.advanceTimersByTime(10000)
    expect(played).toEqual(['next'])
  })

  test('a new node start cancels the reveal of the previous one', () => {
    const player = new PreviewPlayer(text, host, {})
    player.start('aaaa bbbb', 'forward')
    vi.advanceTimersByTime(30)
    player.start('c', 'forward')
    vi.advanceTimersByTime(1000)
    expect(text.textContent).toBe('c')
  })

  test('rewind and replay give a node the values it started with; the changed names are reported', () => {
    const player = new PreviewPlayer(text, host, { gold: 0 })
    player.start('{set($gold, $gold + 1)}a', 'forward')
    expect([player.view.values, player.view.changed]).toEqual([{ gold: 1 }, ['gold']])
    player.start('{set($gold, $gold + 10)}b', 'forward')
    expect(player.view.values).toEqual({ gold: 11 })
    player.start('{set($gold, $gold + 10)}b', 'replay')
    expect(player.view.values).toEqual({ gold: 11 })
    player.start('{set($gold, $gold + 1)}a', 'rewind')
    expect(player.view.values).toEqual({ gold: 1 })
    player.start('plain', 'forward')
    expect([player.view.values, player.view.changed]).toEqual([{ gold: 1 }, []])
  })
})
