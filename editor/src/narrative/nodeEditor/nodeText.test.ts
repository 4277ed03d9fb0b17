import { describe, expect, test } from 'vitest'
import { decodeEnterString } from './enterStrings'
import { nodeStats } from './nodeStats'
import { ACTION_ENTRIES, markupCompletions } from './markupCompletion'
import { doravizo } from '../doravizo'
import { addTag, normaliseTag, removeTag } from './nodeTags'
import { titleFieldText } from './nodeTitle'
import type { ChapterNode } from '../chapterDocument'

describe('statistics', () => {
  test.each([
    ['Hi [Pause(1)] <b>there</b> /* note */', { characters: 9, words: 2, lines: 1 }],
    ['', { characters: 0, words: 0, lines: 1 }],
    ['  /* only a\ncomment */ [AwaitClick()]\n', { characters: 0, words: 0, lines: 1 }],
    ['One two\nthree [Pause(\n1)] four\n\nfive', { characters: 25, words: 5, lines: 4 }],
  ])('%j', (content, stats) => {
    expect(nodeStats(content)).toEqual(stats)
  })
})

describe('Ctrl/Shift+Enter strings', () => {
  test.each([
    ['\\n[AwaitClick()]\\n', '\n[AwaitClick()]\n'],
    ['\\n[AwaitClick()]`\\n', '\n[AwaitClick()]`\n'],
    ['a\\tb\\\\n', 'a\tb\\n'],
    ['real\nbreak \\x', 'real\nbreak \\x'],
  ])('%j decodes to %j', (stored, text) => {
    expect(decodeEnterString(stored, '')).toBe(text)
  })

  test('a setting that is not text falls back to the default', () => {
    expect(decodeEnterString(42, '\\n[AwaitClickClear()]\\n')).toBe('\n[AwaitClickClear()]\n')
  })
})

describe('completion', () => {
  const lists = { variables: ['score', 'Name', 'scoreMax'], styles: ['base', 'link', 'shout', 'whisper'] }
  const labels = (before: string, explicit = false) => {
    const answer = markupCompletions(before, lists, explicit)
    return answer && { from: answer.from, labels: answer.options.map((o) => o.label) }
  }

  test.each([
    ['He [pa', { from: 3, labels: ['[Pause(2)]'] }],
    ['[s', { from: 0, labels: ['[SwitchScene(scene_name)]', '[StopMusic()]', '[StopAmbient()]', '[SFX(sfx_key)]', '[SetCharacter(name)]'] }],
    ['[Unset', { from: 0, labels: ['[UnsetCharacter(name)]', '[UnsetCharacterAll()]'] }],
    ['[AwaitClickC', { from: 0, labels: ['[AwaitClickClear()]'] }],
    ['x {i', { from: 2, labels: ['{if(true)}'] }],
    ['Gold: $sc', { from: 6, labels: ['$score', '$scoreMax'] }],
    ['$n', { from: 0, labels: ['$Name'] }],
    ['<s', { from: 0, labels: ['<s>', '<shout>'] }],
    ['<l', { from: 0, labels: ['<link>'] }],
    ['plain text', null],
    ['$zz', null],
    ['<zz', null],
  ])('%j offers %j', (before, expected) => {
    expect(labels(before)).toEqual(expected)
  })

  test('the actions offered are the runtime\'s, once each by their current names, each described', () => {
    const names = ACTION_ENTRIES.map((e) => /^\[(\w+)\(/.exec(e.label)![1])
    expect(new Set(names).size).toBe(names.length)
    expect(names).not.toContain('ClickClear')
    for (const name of doravizo.BuiltinActions) if (name !== 'ClickClear') expect(names).toContain(name)
    for (const e of ACTION_ENTRIES) expect(e.detail).toMatch(/^nodeEditor\.reference\.entries\.\w+$/)
  })

  test('actions and logic fall back to the whole list; variables and tags only when asked', () => {
    expect(labels('[Qx')!.labels).toHaveLength(ACTION_ENTRIES.length)
    expect(labels('{zz')!.labels).toHaveLength(5)
    expect(labels('$zz', true)!.labels).toEqual(['$score', '$Name', '$scoreMax'])
    expect(labels('<zz', true)!.labels).toEqual(['<b>', '<i>', '<u>', '<s>', '<link>', '<base>', '<shout>', '<whisper>'])
  })

  test('"{" completes only with lower-case letters after it', () => {
    expect(labels('{If')).toBeNull()
  })
})

describe('tags and the title field', () => {
  test('a node gains its tag list with the first tag; tags are normalised and never doubled', () => {
    const node = { id: 'n', x: 0, y: 0, content: '' } as ChapterNode
    expect(addTag(node, '  Act   One ')).toBe(true)
    expect(node.tags).toEqual(['act_one'])
    expect(addTag(node, 'act one')).toBe(false)
    expect(addTag(node, '   ')).toBe(false)
    expect(removeTag(node, 'act_one')).toBe(true)
    expect(node.tags).toEqual([])
    expect(normaliseTag('Big\tDeal')).toBe('big_deal')
  })

  test.each([
    ['My Node!', 'My_Node_'],
    ['hall-2.b', 'hall-2.b'],
    ['café', 'caf_'],
  ])('typing %j into the title shows %j', (typed, shown) => {
    expect(titleFieldText(typed)).toBe(shown)
  })
})
