import type { ProjectBackend, ProjectPath } from '@/project/backends/projectBackend'
import { chapterFromTemplate, namedChapter, parseChapter, randomUuid, serialiseChapter, type ChapterDocument, type ChapterParse } from './chapterDocument'

export const CHAPTER_EXTENSION = '.zvcp'
export const CHAPTERS_FOLDER: ProjectPath = ['assets', 'chapters']

export type WriteResult = { ok: true } | { ok: false; error: string }

const samePath = (a: ProjectPath | null | undefined, b: ProjectPath | null | undefined) =>
  !!a && !!b && a.length === b.length && a.every((part, k) => part === b[k])

export { samePath }

export async function readChapterFile(backend: ProjectBackend, path: ProjectPath): Promise<ChapterParse> {
  try {
    return parseChapter(await backend.readFileRaw(path))
  } catch (err) {
    return { ok: false, error: err instanceof Error ? err.message : String(err), reason: 'unreadable' }
  }
}

export async function writeChapterFile(backend: ProjectBackend, path: ProjectPath, chapter: ChapterDocument): Promise<WriteResult> {
  try {
    await backend.writeFile(path, serialiseChapter(chapter))
    return { ok: true }
  } catch (err) {
    console.error('writeChapterFile failed:', path.join('/'), err)
    return { ok: false, error: err instanceof Error ? err.message : String(err) }
  }
}

/** Every chapter file below "assets", found through the backend's listing. */
export async function listChapterFiles(backend: ProjectBackend, root: ProjectPath = ['assets']): Promise<ProjectPath[]> {
  const found: ProjectPath[] = []
  const walk = async (folder: ProjectPath, depth: number) => {
    if (depth > 32) return
    let entries: Awaited<ReturnType<ProjectBackend['readDir']>> = []
    try {
      entries = await backend.readDir(folder)
    } catch {
      entries = []
    }
    for (const entry of entries) {
      const path = entry.fullPath?.length ? entry.fullPath : [...folder, entry.name]
      if (entry.kind === 'directory') await walk(path, depth + 1)
      else if (entry.name.toLowerCase().endsWith(CHAPTER_EXTENSION)) found.push(path)
    }
  }
  await walk(root, 0)
  return found
}

/** The ids held by the chapter files other than `except`. Unreadable files are passed over. */
export async function chapterIdsElsewhere(backend: ProjectBackend, except: ProjectPath): Promise<Set<string>> {
  const ids = new Set<string>()
  for (const path of await listChapterFiles(backend)) {
    if (samePath(path, except)) continue
    const parsed = await readChapterFile(backend, path)
    if (parsed.ok && parsed.chapter.id) ids.add(parsed.chapter.id)
  }
  return ids
}

/**
 * Gives a chapter a fresh id when it has none or shares it with another chapter file (templates ship
 * with "" and a duplicated file keeps its original's id). Returns whether the id changed.
 */
export function repairChapterId(chapter: ChapterDocument, idsElsewhere: ReadonlySet<string>): boolean {
  if (chapter.id.trim() !== '' && !idsElsewhere.has(chapter.id)) return false
  let fresh = randomUuid()
  while (idsElsewhere.has(fresh)) fresh = randomUuid()
  chapter.id = fresh
  return true
}

/** File names typed by authors name one file in the folder; nothing that could reach another folder. */
export function isSafeFileName(name: string): boolean {
  return (
    name.trim() !== '' &&
    name !== '.' &&
    name !== '..' &&
    !/[/\\]/.test(name) &&
    // eslint-disable-next-line no-control-regex
    !/[\u0000-\u001f\u007f]/.test(name)
  )
}

const baseName = (fileName: string) => fileName.replace(/\.[^.]*$/, '')

/**
 * Writes a new chapter at `path` from the chapter template: named after the file, with a fresh id.
 * An existing file is never replaced. Returns the chapter written, or null.
 */
export async function createChapterFile(backend: ProjectBackend, path: ProjectPath, templateText?: string): Promise<ChapterDocument | null> {
  const fileName = path[path.length - 1] ?? ''
  if (!isSafeFileName(fileName)) {
    console.error('createChapterFile failed:', `unusable file name "${fileName}"`)
    return null
  }
  if (await backend.fileExists(path)) {
    console.error('createChapterFile failed:', `${path.join('/')} already exists`)
    return null
  }
  const chapter = chapterFromTemplate(baseName(fileName), templateText)
  const written = await writeChapterFile(backend, path, chapter)
  return written.ok ? chapter : null
}

/**
 * Writes "<name>.zvcp" into the folder holding a chapter whose id and name are the name, with one empty
 * start node. No index entry is added. An existing file is never replaced. Returns the path, or null.
 */
export async function addChapter(backend: ProjectBackend, name: string, folder: ProjectPath = CHAPTERS_FOLDER): Promise<ProjectPath | null> {
  if (!isSafeFileName(name)) {
    console.error('addChapter failed:', `unusable chapter name "${name}"`)
    return null
  }
  const path = [...folder, `${name}${CHAPTER_EXTENSION}`]
  if (await backend.fileExists(path)) {
    console.error('addChapter failed:', `${path.join('/')} already exists`)
    return null
  }
  const written = await writeChapterFile(backend, path, namedChapter(name))
  return written.ok ? path : null
}
