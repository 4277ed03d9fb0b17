import { shallowReactive } from 'vue'
import type { IconName } from '../icons/iconPaths'

export interface MenuItem {
  label: string
  icon?: IconName
  action?: () => void
  danger?: boolean
  disabled?: boolean
  hidden?: boolean
  dividerBefore?: boolean
  /** Shows a check mark (true) or reserves its place (false); absent shows nothing. */
  checked?: boolean
  children?: MenuItem[]
  /** Small text on the right, e.g. a key combination. */
  hint?: string
}

export interface MenuOptions {
  /** Show a search field that filters the items. */
  search?: boolean
  searchPlaceholder?: string
}

export interface OpenMenu extends MenuOptions {
  id: number
  x: number
  y: number
  items: MenuItem[]
}

// The menu is laid out against these assumed sizes, so it lands inside the window before it is drawn.
export const MENU_WIDTH = 180
export const ITEM_HEIGHT = 34
export const MENU_PADDING = 16
export const SEARCH_HEIGHT = 44
export const SUBMENU_MARGIN = 8
export const SUBMENU_CLOSE_DELAY_MS = 100
export const BELOW_ELEMENT_GAP = 6

export const contextMenuState = shallowReactive<{ current: OpenMenu | null }>({ current: null })
let nextId = 1

export function visibleItems(items: MenuItem[]): MenuItem[] {
  return items.filter((i) => !i.hidden)
}

export function menuHeight(count: number, withSearch: boolean): number {
  return count * ITEM_HEIGHT + MENU_PADDING + (withSearch ? SEARCH_HEIGHT : 0)
}

/** Where a menu opened at (x, y) goes so that all of it stays inside the viewport. */
export function placeMenu(x: number, y: number, count: number, withSearch: boolean, vw: number, vh: number): { x: number; y: number } {
  return {
    x: Math.max(0, Math.min(x, vw - MENU_WIDTH)),
    y: Math.max(0, Math.min(y, vh - menuHeight(count, withSearch))),
  }
}

/** A submenu opens to the right of its item, or to the left when the right has too little room. */
export function placeSubmenu(item: { left: number; right: number; top: number }, count: number, vw: number, vh: number): { x: number; y: number } {
  const x = vw - item.right >= MENU_WIDTH ? item.right : item.left - MENU_WIDTH
  const height = menuHeight(count, false)
  const y = Math.max(SUBMENU_MARGIN, Math.min(item.top - MENU_PADDING / 2, vh - height - SUBMENU_MARGIN))
  return { x: Math.max(0, x), y }
}

/**
 * The items matching a search, case-insensitive: an item whose label matches stays whole; an item
 * whose children match stays with only those children.
 */
export function filterMenu(items: MenuItem[], query: string): MenuItem[] {
  const q = query.trim().toLowerCase()
  const shown = visibleItems(items)
  if (!q) return shown
  const out: MenuItem[] = []
  for (const item of shown) {
    if (item.label.toLowerCase().includes(q)) out.push({ ...item, dividerBefore: false })
    else if (item.children) {
      const children = filterMenu(item.children, q)
      if (children.length) out.push({ ...item, dividerBefore: false, children })
    }
  }
  return out
}

type Anchor = { x: number; y: number } | Element

/** Opens a menu at a point, or 6 pixels below an element and left-aligned with it. */
export function openContextMenu(at: Anchor, items: MenuItem[], options: MenuOptions = {}): void {
  let x: number
  let y: number
  if (at instanceof Element) {
    const r = at.getBoundingClientRect()
    x = r.left
    y = r.bottom + BELOW_ELEMENT_GAP
  } else {
    ;({ x, y } = at)
  }
  const placed = placeMenu(x, y, visibleItems(items).length, !!options.search, window.innerWidth, window.innerHeight)
  contextMenuState.current = { id: nextId++, ...placed, items, ...options }
}

export function closeContextMenu(): void {
  contextMenuState.current = null
}

/** Runs an enabled leaf item and closes the menu; items with children or disabled ones do nothing. */
export function chooseMenuItem(item: MenuItem): boolean {
  if (item.disabled || item.children?.length) return false
  closeContextMenu()
  item.action?.()
  return true
}
