// The asset index kept in file-metas.json: one entry per file below "assets", keyed by a random id.

import type { ProjectPath } from './backends/projectBackend'
import { joinPath, splitPath } from './backends/projectPaths'
import { fileExtension, fileKindOfExtension, isBuildKind, type FileKind } from './fileKinds'
import { isPlainObject } from '@/kit/plainValues'

export const FILE_METAS_PATH: ProjectPath = ['file-metas.json']
export const FILE_METAS_VERSION = 1

export interface StoredFileMeta {
  /** project-relative, "/"-separated, always below "assets/" */
  path: string
  type: FileKind | string
  copyToBuild: boolean
  props: Record<string, unknown>
}

export interface FileMeta extends StoredFileMeta {
  id: string
  /** file name without its last extension */
  name: string
  /** lower-cased text after the last dot, '' when none */
  extension: string
  containingPath: string[]
}

export function fileBaseName(fileName: string): string {
  const dot = fileName.lastIndexOf('.')
  return dot < 0 ? fileName : fileName.slice(0, dot)
}

/** Only files below "assets" are indexed; the project root never is. */
export function isIndexablePath(path: readonly string[]): boolean {
  return path.length >= 2 && path[0] === 'assets'
}

export function describeMeta(id: string, stored: StoredFileMeta): FileMeta {
  const segments = splitPath(stored.path)
  const fileName = segments[segments.length - 1] ?? ''
  return {
    id,
    path: stored.path,
    type: stored.type,
    copyToBuild: stored.copyToBuild,
    props: stored.props,
    name: fileBaseName(fileName),
    extension: fileExtension(fileName),
    containingPath: segments.slice(0, -1),
  }
}

export function newFileMeta(path: ProjectPath): FileMeta {
  const fileName = path[path.length - 1] ?? ''
  const kind = fileKindOfExtension(fileExtension(fileName))
  return describeMeta(crypto.randomUUID(), {
    path: joinPath(path),
    type: kind,
    copyToBuild: isBuildKind(kind),
    props: kind === 'font' ? { fontFamily: fileBaseName(fileName) } : {},
  })
}

export function metaPathSegments(meta: Pick<FileMeta, 'path'>): ProjectPath {
  return splitPath(meta.path)
}

/** The in-memory index of a file-metas.json content, or null when the index must be rebuilt. */
export function parseFileMetas(data: unknown): FileMeta[] | null {
  if (!data || typeof data !== 'object' || Array.isArray(data)) return null
  const { version, assets } = data as { version?: unknown; assets?: unknown }
  if (version !== FILE_METAS_VERSION || !assets || typeof assets !== 'object' || Array.isArray(assets)) return null
  const metas: FileMeta[] = []
  for (const [id, raw] of Object.entries(assets as Record<string, unknown>)) {
    if (!raw || typeof raw !== 'object') continue
    const r = raw as Partial<StoredFileMeta>
    if (typeof r.path !== 'string' || r.path.length === 0) continue
    const fileName = r.path.slice(r.path.lastIndexOf('/') + 1)
    const kind = typeof r.type === 'string' ? r.type : fileKindOfExtension(fileExtension(fileName))
    metas.push(
      describeMeta(id, {
        path: r.path,
        type: kind,
        copyToBuild: typeof r.copyToBuild === 'boolean' ? r.copyToBuild : kind !== 'other',
        props: isPlainObject(r.props) ? r.props : {},
      }),
    )
  }
  return metas
}

export function serializeFileMetas(metas: readonly FileMeta[]): { version: number; assets: Record<string, StoredFileMeta> } {
  const assets: Record<string, StoredFileMeta> = {}
  for (const m of metas) assets[m.id] = { path: m.path, type: m.type, copyToBuild: m.copyToBuild, props: m.props }
  return { version: FILE_METAS_VERSION, assets }
}

function isAtOrBelow(metaPath: string, path: string): boolean {
  return metaPath === path || metaPath.startsWith(path + '/')
}

export function metasWithout(metas: readonly FileMeta[], path: readonly string[]): FileMeta[] {
  const p = joinPath(path)
  return metas.filter((m) => !isAtOrBelow(m.path, p))
}

/**
 * The index after renaming or moving `from` to `to`: the entry of that path and of everything below
 * it take the new path. A file whose extension changes takes the kind of its new extension.
 */
export function metasMoved(metas: readonly FileMeta[], from: readonly string[], to: readonly string[]): FileMeta[] {
  const f = joinPath(from)
  const t = joinPath(to)
  return metas.map((m) => {
    if (!isAtOrBelow(m.path, f)) return m
    const moved = describeMeta(m.id, { ...m, path: t + m.path.slice(f.length) })
    if (m.path === f && moved.extension !== m.extension) {
      const kind = fileKindOfExtension(moved.extension)
      if (kind !== m.type) {
        moved.type = kind
        moved.copyToBuild = isBuildKind(kind)
      }
    }
    return moved
  })
}

/**
 * A freshly built index that keeps what the author set on files that are still there: for every new
 * entry whose path the previous index knew, that entry's id, build flag and properties carry over.
 */
export function metasCarryingEntryData(fresh: readonly FileMeta[], previous: readonly FileMeta[]): FileMeta[] {
  const byPath = new Map(previous.map((m) => [m.path, m]))
  return fresh.map((m) => {
    const known = byPath.get(m.path)
    if (!known) return m
    return describeMeta(known.id, { path: m.path, type: m.type, copyToBuild: known.copyToBuild, props: { ...known.props } })
  })
}
