import { isSafePath } from '@/project/backends/projectPaths'

// Names and paths as they appear inside a built game: every folder and file name lower-cased with
// spaces turned into "_", scenes named after their file, and a kind per file extension.

export type BuildKind =
  | 'image'
  | 'font'
  | 'audio'
  | 'video'
  | 'chapter'
  | 'scene'
  | 'character'
  | 'sceneScript'
  | 'scene3d'
  | 'model'
  | 'spineSkeleton'
  | 'spineAtlas'
  | 'other'

const KIND_BY_EXTENSION: Record<string, BuildKind> = {
  png: 'image', jpg: 'image', jpeg: 'image', gif: 'image', bmp: 'image', avif: 'image', webp: 'image', svg: 'image',
  ttf: 'font', otf: 'font', woff: 'font', woff2: 'font',
  mp3: 'audio', ogg: 'audio', wav: 'audio',
  mp4: 'video', webm: 'video', ogv: 'video',
  zvcp: 'chapter',
  zvsc: 'scene',
  zvch: 'character',
  zvss: 'sceneScript',
  zv3d: 'scene3d',
  glb: 'model', gltf: 'model',
  json: 'spineSkeleton', skel: 'spineSkeleton',
  atlas: 'spineAtlas',
}

/** Text after the last dot, lower-cased; a name whose only dot is its first character has none. */
export function extensionOf(fileName: string): string {
  const dot = fileName.lastIndexOf('.')
  return dot > 0 ? fileName.slice(dot + 1).toLowerCase() : ''
}

/** The name without its last extension (unchanged when it has none). */
export function withoutExtension(fileName: string): string {
  const dot = fileName.lastIndexOf('.')
  return dot > 0 ? fileName.slice(0, dot) : fileName
}

export function buildKindOf(fileName: string): BuildKind {
  return Object.prototype.hasOwnProperty.call(KIND_BY_EXTENSION, extensionOf(fileName))
    ? KIND_BY_EXTENSION[extensionOf(fileName)]
    : 'other'
}

/** One folder or file name as a game knows it. */
export function normaliseSegment(name: string): string {
  return name.toLowerCase().replace(/ /g, '_')
}

/** A "/"-separated path with every segment normalised. */
export function normalisePath(path: string): string {
  return path.split('/').map(normaliseSegment).join('/')
}

/**
 * The runtime name of a scene from its file name or base name: trimmed, lower-cased, the last
 * extension dropped, spaces turned into "_". The scene compiler drops one more trailing extension
 * when one is left ("a.b.zvsc" registers as "a"), so the build does the same: the name it lists in
 * the page, the file it writes and the name the scene registers under must be one and the same.
 */
export function sceneNameOf(fileName: string): string {
  const once = withoutExtension(fileName.trim().toLowerCase())
  return withoutExtension(once).replace(/ /g, '_')
}

/**
 * The archive path of a compiled scene: "assets/scenes/<scene name>.js", the file the runtime asks
 * for (URL-encoded) when it first loads the scene.
 */
export function compiledSceneFile(sceneName: string): string {
  return `assets/scenes/${sceneName}.js`
}

export const BUILTIN_SPLASH_SCENES: Record<string, string> = {
  zarvok: 'zarvok_splash',
  madeByHumans: 'made_by_humans_splash',
}

/**
 * A stored path is used only when every segment is an ordinary name: no "", ".", ".." and no
 * separator or control character, so that neither reading the project nor writing the archive can
 * leave their folder. The rule is the backends' own.
 */
export function isSafeRelativePath(segments: readonly string[]): boolean {
  return segments.length > 0 && isSafePath(segments)
}

/**
 * The archive a build is offered or written as, "<project name>_build.zip"; in the name, path
 * separators and control characters become "_".
 */
export function archiveFileName(projectName: string): string {
  const safe = projectName.replace(/[/\\:*?"<>|\u0000-\u001f]/g, '_').trim()
  return `${safe === '' || safe === '.' || safe === '..' ? 'project' : safe}_build.zip`
}
