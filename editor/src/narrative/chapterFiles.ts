import type { ProjectBackend, ProjectPath } from '@/project/backends/projectBackend'
import { parseChapter, serialiseChapter, type ChapterDocument, type ChapterParse } from './chapterDocument'
import { randomUuid } from '@/kit/randomUuid'

export const CHAPTER_EXTENSION = '.zvcp'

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
