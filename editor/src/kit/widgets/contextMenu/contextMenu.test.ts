import { describe, expect, test, vi } from 'vitest'
import { chooseMenuItem, contextMenuState, filterMenu, placeMenu, placeSubmenu, type MenuItem } from './contextMenuService'

describe('context menu', () => {
  const items: MenuItem[] = [
    { label: 'Open' },
    { label: 'Hidden thing', hidden: true },
    { label: 'Create', dividerBefore: true, children: [{ label: 'Chapter' }, { label: 'Scene' }, { label: 'Character' }] },
    { label: 'Delete', danger: true },
  ]

  test('search keeps matching items and items whose children match, case-insensitive', () => {
    expect(filterMenu(items, '').map((i) => i.label)).toEqual(['Open', 'Create', 'Delete'])
    const found = filterMenu(items, 'CHA')
    expect(found.map((i) => i.label)).toEqual(['Create'])
    expect(found[0].children!.map((i) => i.label)).toEqual(['Chapter', 'Character'])
    expect(filterMenu(items, 'crea')[0].children).toHaveLength(3)
    expect(filterMenu(items, 'hidden')).toEqual([])
  })

  test('the menu is kept inside the viewport by its assumed size', () => {
    // 3 items: 3 × 34 + 16 = 118 high, 180 wide; with search 44 more.
    expect(placeMenu(10, 10, 3, false, 800, 600)).toEqual({ x: 10, y: 10 })
    expect(placeMenu(700, 550, 3, false, 800, 600)).toEqual({ x: 620, y: 482 })
    expect(placeMenu(700, 550, 3, true, 800, 600)).toEqual({ x: 620, y: 438 })
  })

  test('a submenu opens right, or left when less than 180 pixels remain, and stays 8 pixels inside', () => {
    expect(placeSubmenu({ left: 100, right: 280, top: 50 }, 2, 800, 600).x).toBe(280)
    expect(placeSubmenu({ left: 500, right: 680, top: 50 }, 2, 800, 600).x).toBe(320)
    expect(placeSubmenu({ left: 100, right: 280, top: 590 }, 4, 800, 600).y).toBe(600 - (4 * 34 + 16) - 8)
  })

  test('choosing runs enabled leaf items and closes; disabled items and parents do nothing', () => {
    const action = vi.fn()
    contextMenuState.current = { id: 1, x: 0, y: 0, items: [] }
    expect(chooseMenuItem({ label: 'Off', disabled: true, action })).toBe(false)
    expect(chooseMenuItem({ label: 'Parent', children: [{ label: 'x' }], action })).toBe(false)
    expect(contextMenuState.current).not.toBeNull()
    expect(chooseMenuItem({ label: 'On', action })).toBe(true)
    expect(action).toHaveBeenCalledTimes(1)
    expect(contextMenuState.current).toBeNull()
  })
})
