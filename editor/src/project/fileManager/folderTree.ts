// The rows of the folder tree: "assets" at the top, each opened row followed by its sub-folders one
// level deeper.

export interface TreeRow {
  name: string
  path: string[]
  depth: number
  open: boolean
  loading: boolean
  /** null until the row's folder has been read */
  hasChildren: boolean | null
}

const same = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((s, i) => s === b[i])

export function rootRows(): TreeRow[] {
  return [{ name: 'assets', path: ['assets'], depth: 0, open: false, loading: false, hasChildren: null }]
}

/** Pixels of indentation of a row. */
export function rowIndent(depth: number): number {
  return 4 + 14 * depth
}

function rowIndex(rows: readonly TreeRow[], path: readonly string[]): number {
  return rows.findIndex((r) => same(r.path, path))
}

/** The end (exclusive) of the rows below `index` that are deeper than it. */
function subtreeEnd(rows: readonly TreeRow[], index: number): number {
  let end = index + 1
  while (end < rows.length && rows[end].depth > rows[index].depth) end++
  return end
}

export function patchRow(rows: readonly TreeRow[], path: readonly string[], patch: Partial<TreeRow>): TreeRow[] {
  return rows.map((r) => (same(r.path, path) ? { ...r, ...patch } : r))
}

/** The row opened with these sub-folders (sorted by name) inserted below it; deeper rows it had are replaced. */
export function openedRows(rows: readonly TreeRow[], path: readonly string[], names: readonly string[], locale?: string): TreeRow[] {
  const index = rowIndex(rows, path)
  if (index < 0) return [...rows]
  const row = rows[index]
  const children = [...names]
    .sort((a, b) => a.localeCompare(b, locale, { numeric: true }))
    .map((name) => ({ name, path: [...row.path, name], depth: row.depth + 1, open: false, loading: false, hasChildren: null }))
  return [
    ...rows.slice(0, index),
    { ...row, open: true, loading: false, hasChildren: children.length > 0 },
    ...children,
    ...rows.slice(subtreeEnd(rows, index)),
  ]
}

/** The row closed: every deeper row below it removed. */
export function closedRows(rows: readonly TreeRow[], path: readonly string[]): TreeRow[] {
  const index = rowIndex(rows, path)
  if (index < 0) return [...rows]
  return [...rows.slice(0, index), { ...rows[index], open: false, loading: false }, ...rows.slice(subtreeEnd(rows, index))]
}

/** Paths of the open rows at or below `path`, outermost first. */
export function openPathsWithin(rows: readonly TreeRow[], path: readonly string[]): string[][] {
  return rows.filter((r) => r.open && r.path.length >= path.length && path.every((s, i) => r.path[i] === s)).map((r) => [...r.path])
}
