import { describe, expect, test } from 'vitest'
import { createStyleOperations } from './styleOperations'
import { defaultStyles, type StyleRecord } from './styleRecord'

function fixture(options: { failWrites?: boolean } = {}) {
  let styles: StyleRecord[] = defaultStyles()
  const writes: string[] = []
  const ops = createStyleOperations({
    read: () => styles,
    replace: (v) => (styles = v),
    write: async (v) => {
      if (options.failWrites) return false
      writes.push(JSON.stringify(v.map((s) => s.key)))
      return true
    },
  })
  return { ops, writes, keys: () => styles.map((s) => s.key), get: () => styles }
}

describe('style operations', () => {
  test('add appends, replace keeps the place; each writes and undoes one step', async () => {
    const f = fixture()
    await f.ops.addOrReplaceStyle({ key: 'strong', css: ['font-weight: 800'] })
    await f.ops.addOrReplaceStyle({ key: 'base', css: ['color: #000'] })
    expect(f.keys()).toEqual(['base', 'link', 'strong'])
    expect(f.get()[0].css).toEqual(['color: #000'])
    expect(f.writes).toHaveLength(2)
    await f.ops.undo()
    expect(f.get()[0].css).toEqual(['color: #ffffff'])
    await f.ops.undo()
    expect(f.keys()).toEqual(['base', 'link'])
    await f.ops.redo()
    expect(f.keys()).toEqual(['base', 'link', 'strong'])
    expect(f.writes).toHaveLength(5)
  })

  test('an unwritten add neither writes nor enters the history', async () => {
    const f = fixture()
    await f.ops.addOrReplaceStyle({ key: 'draft', css: [] }, { write: false })
    expect(f.keys()).toEqual(['base', 'link', 'draft'])
    expect(f.writes).toEqual([])
    expect(f.ops.history.canUndo).toBe(false)
  })

  test('remove, undo brings the style back in its place', async () => {
    const f = fixture()
    await f.ops.removeStyle('base')
    expect(f.keys()).toEqual(['link'])
    await f.ops.undo()
    expect(f.keys()).toEqual(['base', 'link'])
    expect(await f.ops.removeStyle('missing')).toBe(false)
  })

  test('rename keeps the place and is one undo step; a taken key is refused', async () => {
    const f = fixture()
    expect(await f.ops.renameStyle('base', 'link')).toBe(false)
    expect(await f.ops.renameStyle('base', 'plain')).toBe(true)
    expect(f.keys()).toEqual(['plain', 'link'])
    await f.ops.undo()
    expect(f.keys()).toEqual(['base', 'link'])
  })

  test('duplicate copies deeply under the next free key', async () => {
    const f = fixture()
    expect(await f.ops.duplicateStyle('link')).toBe('link_copy')
    expect(await f.ops.duplicateStyle('link')).toBe('link_copy2')
    f.get()[2].css.push('x: y')
    expect(f.get()[1].css).toEqual(['color: #f50057', 'font-weight: bold'])
  })

  test('a failed write leaves the styles and the history as they were', async () => {
    const f = fixture({ failWrites: true })
    expect(await f.ops.addOrReplaceStyle({ key: 'x', css: [] })).toBe(false)
    expect(f.keys()).toEqual(['base', 'link'])
    expect(f.ops.history.canUndo).toBe(false)
  })
})
