// The folders visited in the file manager and the position in that list, for Back and Forward.

export interface NavigationHistory {
  readonly paths: readonly (readonly string[])[]
  readonly position: number
}

const same = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((s, i) => s === b[i])

export function startHistory(path: readonly string[]): NavigationHistory {
  return { paths: [[...path]], position: 0 }
}

export function currentOf(h: NavigationHistory): string[] {
  return [...(h.paths[h.position] ?? [])]
}

/** Opening a folder drops everything after the current position and appends it (unless it is already current). */
export function visit(h: NavigationHistory, path: readonly string[]): NavigationHistory {
  if (same(h.paths[h.position] ?? [], path)) return h
  const paths = [...h.paths.slice(0, h.position + 1), [...path]]
  return { paths, position: paths.length - 1 }
}

export const canGoBack = (h: NavigationHistory) => h.position > 0
export const canGoForward = (h: NavigationHistory) => h.position < h.paths.length - 1

export function goBack(h: NavigationHistory): NavigationHistory {
  return canGoBack(h) ? { ...h, position: h.position - 1 } : h
}

export function goForward(h: NavigationHistory): NavigationHistory {
  return canGoForward(h) ? { ...h, position: h.position + 1 } : h
}

/** After a folder was renamed or removed, the visited paths inside it are rewritten (or dropped, `to` null). */
export function historyAfterMove(h: NavigationHistory, from: readonly string[], to: readonly string[] | null): NavigationHistory {
  const inside = (p: readonly string[]) => p.length >= from.length && from.every((s, i) => p[i] === s)
  const paths: string[][] = []
  let position = 0
  h.paths.forEach((p, i) => {
    let next: string[] | null = [...p]
    if (inside(p)) next = to ? [...to, ...p.slice(from.length)] : null
    if (next === null) {
      // a removed folder leaves its parent in its place
      next = from.slice(0, -1)
    }
    if (paths.length > 0 && same(paths[paths.length - 1], next)) {
      if (i <= h.position) position = paths.length - 1
      return
    }
    paths.push(next)
    if (i <= h.position) position = paths.length - 1
  })
  return { paths, position }
}
