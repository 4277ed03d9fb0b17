// What a file dragged in from the file browser becomes on the canvas or in the tree. The file
// browser marks its drags "application/x-zarvok-<type>" and carries the project path as plain text.

import { DRAG_MARKER_PREFIX } from '@/project/fileManager/dragData'

const IMAGE_EXTENSIONS = new Set(['png', 'jpg', 'jpeg', 'bmp', 'avif', 'gif', 'webp', 'svg'])

export type DroppedFileKind = 'image' | 'scene' | 'scene3d' | 'spineSkeleton' | 'spineAtlas'

export function extensionOf(path: string): string {
  const name = path.split('/').pop() ?? ''
  const dot = name.lastIndexOf('.')
  return dot < 0 ? '' : name.slice(dot + 1).toLowerCase()
}

/** The node a dropped file makes, or null when it makes none (or its module is off). */
export function droppedFileKind(path: string, modules: { '3d'?: boolean; spine?: boolean }, where: 'canvas' | 'tree'): DroppedFileKind | null {
  const ext = extensionOf(path)
  if (IMAGE_EXTENSIONS.has(ext)) return 'image'
  if (ext === 'zvsc') return 'scene'
  if (where === 'tree') return null
  if (ext === 'zv3d') return modules['3d'] ? 'scene3d' : null
  if (ext === 'json' || ext === 'skel') return modules.spine ? 'spineSkeleton' : null
  if (ext === 'atlas') return modules.spine ? 'spineAtlas' : null
  return null
}

export function isImagePath(path: string): boolean {
  return IMAGE_EXTENSIONS.has(extensionOf(path))
}

/** Whether a drag comes from the file browser. */
export function isFileDrag(types: readonly string[] | undefined): boolean {
  return !!types && types.some((t) => t.startsWith(DRAG_MARKER_PREFIX))
}
