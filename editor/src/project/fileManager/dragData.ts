// The drag data of a file-manager entry, read by editors that accept dropped files: the entry's path
// ("/"-joined, its id) as plain text, and for files the project knows an empty item whose type names
// the file's kind ("application/x-zarvok-image", "…-scene", or "…-subscene" for sub-scenes).

import type { DirEntry } from '../backends/projectBackend'
import type { FileMeta } from '../fileMetas'

export const DRAG_MARKER_PREFIX = 'application/x-zarvok-'

/**
 * The marker type of a known file. Browsers hand drag types back in lower case, so the marker is
 * written that way ("sceneScript" arrives as "…-scenescript" whichever way it was set).
 */
export function dragMarker(meta: Pick<FileMeta, 'type' | 'props'> | undefined): string | null {
  if (!meta || typeof meta.type !== 'string' || !meta.type) return null
  const kind = meta.type === 'scene' && meta.props?.subScene ? 'subscene' : meta.type
  return DRAG_MARKER_PREFIX + kind.toLowerCase()
}

/** The (type, data) pairs put on the drag of an entry. */
export function entryDragData(entry: Pick<DirEntry, 'id' | 'kind'> & { meta?: Pick<FileMeta, 'type' | 'props'> }): [string, string][] {
  const data: [string, string][] = [['text/plain', entry.id]]
  const marker = entry.kind === 'file' ? dragMarker(entry.meta) : null
  if (marker) data.push([marker, ''])
  return data
}

/** True while files from outside the page (the desktop) are dragged. */
export function carriesOutsideFiles(types: readonly string[] | DOMStringList | undefined | null): boolean {
  if (!types) return false
  return Array.from(types as ArrayLike<string>).includes('Files')
}
