// The icon of an entry by its kind.

import type { IconName } from '@/kit/widgets/icons/iconPaths'
import type { DirEntry } from '../backends/projectBackend'
import { fileExtension, fileKindOf, type FileKind } from '../fileKinds'

const KIND_ICONS: Record<FileKind, IconName> = {
  chapter: 'chapter',
  scene: 'scene',
  scene3d: 'cube',
  character: 'user',
  sceneScript: 'code',
  model: 'cube',
  spineSkeleton: 'box',
  spineAtlas: 'box',
  audio: 'music',
  image: 'image',
  video: 'film',
  font: 'type',
  other: 'file',
}

const TEXT_EXTENSIONS: ReadonlySet<string> = new Set(['txt', 'md', 'csv', 'html', 'css', 'js', 'xml', 'yml', 'yaml', 'twee', 'tw', 'rpy'])

export function entryIcon(entry: Pick<DirEntry, 'name' | 'kind'>): IconName {
  if (entry.kind === 'directory') return 'folder'
  const ext = fileExtension(entry.name)
  if (ext === 'zvcd') return 'heart'
  if (ext === 'gif') return 'image'
  const kind = fileKindOf(entry.name)
  if (kind === 'other' && TEXT_EXTENSIONS.has(ext)) return 'fileText'
  return KIND_ICONS[kind]
}

/** A tint class per kind, so the project's own file types stand out from one another. */
export function entryTone(entry: Pick<DirEntry, 'name' | 'kind'>): string {
  if (entry.kind === 'directory') return 'tone-folder'
  return `tone-${fileKindOf(entry.name)}`
}
