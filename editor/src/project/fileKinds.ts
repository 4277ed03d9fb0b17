// The one table from file extension to file kind. Every part of the editor that needs a file's kind
// asks here.

export type FileKind =
  | 'chapter'
  | 'scene'
  | 'scene3d'
  | 'character'
  | 'sceneScript'
  | 'model'
  | 'spineSkeleton'
  | 'spineAtlas'
  | 'audio'
  | 'image'
  | 'video'
  | 'font'
  | 'other'

const KINDS: Record<string, FileKind> = {
  zvcp: 'chapter',
  zvsc: 'scene',
  zv3d: 'scene3d',
  zvch: 'character',
  zvss: 'sceneScript',
  glb: 'model',
  gltf: 'model',
  json: 'spineSkeleton',
  skel: 'spineSkeleton',
  atlas: 'spineAtlas',
  wav: 'audio',
  mp3: 'audio',
  ogg: 'audio',
  png: 'image',
  jpg: 'image',
  jpeg: 'image',
  webp: 'image',
  bmp: 'image',
  avif: 'image',
  svg: 'image',
  mp4: 'video',
  webm: 'video',
  ogv: 'video',
  ott: 'font',
  ttf: 'font',
  otf: 'font',
  woff: 'font',
  woff2: 'font',
}

/** Kinds that open as one shared editor window. */
const SINGLE_WINDOW: ReadonlySet<FileKind> = new Set(['chapter', 'scene', 'scene3d'])

/** Lower-cased text after the last dot of a file name; '' when there is none. */
export function fileExtension(fileName: string): string {
  const dot = fileName.lastIndexOf('.')
  return dot < 0 ? '' : fileName.slice(dot + 1).toLowerCase()
}

export function fileKindOfExtension(extension: string): FileKind {
  return KINDS[extension.toLowerCase()] ?? 'other'
}

export function fileKindOf(fileName: string): FileKind {
  return fileKindOfExtension(fileExtension(fileName))
}

/** Files of a listed kind reach builds; "other" files do not. */
export function isBuildKind(kind: FileKind): boolean {
  return kind !== 'other'
}

export function opensAsSingleWindow(kind: FileKind): boolean {
  return SINGLE_WINDOW.has(kind)
}
