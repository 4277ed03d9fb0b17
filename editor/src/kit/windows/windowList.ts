// The workspace's list of open windows and the operations on it. The list order is the order the
// workspace keeps entries in; `order` is the stacking order (highest in front).

export type EditorType = 'chapter' | 'scene' | 'scene3d' | 'character' | 'audio' | 'image' | 'video' | 'font' | 'text' | 'other'

export interface WindowEntry {
  /** A random UUID for file editors, the tool's name for tool windows, the joined path for text views. */
  id: string
  path: string[]
  extension: string
  editorType: EditorType
  singleton: boolean
  order: number
  /** Cascade slot 0…4, given at opening. */
  openPosition: number
}

export const CASCADE_SLOTS = 5
/** Stacking orders grow by one per raise; at this front order they are packed down again. */
export const RENUMBER_AT = 40
export const RENUMBER_FROM = 10

export function frontOrder(list: WindowEntry[]): number {
  return list.reduce((max, w) => Math.max(max, w.order), 0)
}

export function isInFront(list: WindowEntry[], id: string): boolean {
  const entry = list.find((w) => w.id === id)
  if (!entry) return false
  const front = frontOrder(list)
  return entry.order === front && list.filter((w) => w.order === front).length === 1
}

/** Raises a window above all others, packing the orders down from 10 once the front reaches 40. */
export function moveWindowToFront(list: WindowEntry[], id: string): void {
  const entry = list.find((w) => w.id === id)
  if (!entry || isInFront(list, id)) return
  if (frontOrder(list) >= RENUMBER_AT) {
    const byStacking = [...list].sort((a, b) => a.order - b.order)
    byStacking.forEach((w, i) => (w.order = RENUMBER_FROM + i))
  }
  entry.order = frontOrder(list) + 1
}

export function closeWindow(list: WindowEntry[], id: string): void {
  const i = list.findIndex((w) => w.id === id)
  if (i >= 0) list.splice(i, 1)
}

export function setFileToTop(list: WindowEntry[], id: string): void {
  const i = list.findIndex((w) => w.id === id)
  if (i > 0) list.unshift(...list.splice(i, 1))
}

export function setFileToBottom(list: WindowEntry[], id: string): void {
  const i = list.findIndex((w) => w.id === id)
  if (i >= 0 && i < list.length - 1) list.push(...list.splice(i, 1))
}

/** Brings a tool window to front, or adds it on top. */
export function openToolWindow(list: WindowEntry[], tool: string, slot: number): boolean {
  if (list.some((w) => w.id === tool)) {
    moveWindowToFront(list, tool)
    return false
  }
  list.push({ id: tool, path: [], extension: '', editorType: 'other', singleton: true, order: frontOrder(list) + 1, openPosition: slot })
  return true
}

export interface FileWindowRequest {
  path: string[]
  extension: string
  editorType: EditorType
  singleton: boolean
}

/**
 * Opens a file's window: a text view is keyed by its path; a singleton editor that is already open
 * is pointed at the new file; a window already showing the path comes to front; otherwise a new
 * window is added with `newId`. Returns whether a window was added (and so used up a cascade slot).
 */
export function openFileWindow(list: WindowEntry[], request: FileWindowRequest, newId: string, slot: number): boolean {
  const joined = request.path.join('/')
  const add = (id: string) => {
    list.push({ id, ...request, path: [...request.path], order: frontOrder(list) + 1, openPosition: slot })
    return true
  }
  if (request.editorType === 'text') {
    if (list.some((w) => w.id === joined)) {
      moveWindowToFront(list, joined)
      return false
    }
    return add(joined)
  }
  if (request.singleton) {
    const same = list.find((w) => w.editorType === request.editorType)
    if (same) {
      same.path = [...request.path]
      same.extension = request.extension
      moveWindowToFront(list, same.id)
      return false
    }
  }
  const existing = list.find((w) => w.editorType !== 'text' && w.path.join('/') === joined && w.path.length > 0)
  if (existing) {
    moveWindowToFront(list, existing.id)
    return false
  }
  return add(newId)
}
