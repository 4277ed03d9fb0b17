import { defineStore } from 'pinia'
import { ref } from 'vue'
import { NO_PROJECT_OPEN, type ProjectBackend, type ProjectPath } from './backends/projectBackend'
import { useProjectStore } from './projectStore'
import { joinPath } from './backends/projectPaths'
import {
  FILE_METAS_PATH,
  describeMeta,
  isIndexablePath,
  metaPathSegments,
  metasCarryingEntryData,
  newFileMeta,
  parseFileMetas,
  serializeFileMetas,
  type FileMeta,
} from './fileMetas'
import type { FileKind } from './fileKinds'
import { backUpRootFile, createRootFileWriter, readRootFileChecked, type RootFileProblem } from './rootFileWriter'
import { jsonCopy } from '@/kit/plainValues'

/** Why an index of the right JSON shape still cannot be used. */
function unusableIndex(value: unknown): string {
  if (Array.isArray(value)) return value.length === 0 ? 'the file is an empty list, not an asset index' : 'the file is a list, an older form of the asset index'
  const version = (value as { version?: unknown } | null)?.version
  return `the index has version ${JSON.stringify(version ?? null)}, expected 1`
}

/** A font of the open project: its family name and an object URL of its bytes. */
export interface ProjectFont {
  family: string
  path: string
  url: string
}

/**
 * The project's asset index (file-metas.json): one entry per project file under "assets", with its
 * id, kind, build flag and properties. Also holds the project's fonts, which the index names; the
 * shell makes them known to the page.
 */
export const useFileIndexStore = defineStore('projectFileIndex', () => {
  const fileMetas = ref<FileMeta[]>([])
  /**
   * What is wrong with file-metas.json when it could not be used. While set, the index is held in
   * memory only (built from the folder) and the file is never written: the author decides whether it
   * is rebuilt.
   */
  const problem = ref<RootFileProblem | null>(null)
  const writer = createRootFileWriter()
  /** One entry per font family, the first file of a family in index order. */
  const projectFonts = ref<ProjectFont[]>([])
  /** The backend that made the fonts' URLs, which releases them again. */
  let fontUrlsFrom: ProjectBackend | null = null

  function requireBackend(): ProjectBackend {
    const backend = useProjectStore().activeBackend
    if (!backend) throw new Error(NO_PROJECT_OPEN)
    return backend
  }

  function metaByPath(path: string): FileMeta | undefined {
    return fileMetas.value.find((m) => m.path === path)
  }

  async function writeFileMetas(): Promise<void> {
    if (problem.value) {
      console.warn('file-metas.json is left as it is until it is rebuilt; the index change is kept in memory only')
      return
    }
    await writer.write(requireBackend(), FILE_METAS_PATH, () => JSON.stringify(serializeFileMetas(fileMetas.value), null, 2))
  }

  /** Replaces the whole index (after files were moved or deleted) and writes it. */
  async function replaceFileMetas(metas: FileMeta[]): Promise<void> {
    fileMetas.value = metas
    await writeFileMetas()
  }

  async function collectFiles(path: ProjectPath, out: ProjectPath[]): Promise<void> {
    for (const entry of await requireBackend().readDir(path)) {
      if (entry.kind === 'directory') await collectFiles(entry.fullPath, out)
      else out.push(entry.fullPath)
    }
  }

  /**
   * Rebuilds the whole index from the folder. With `keepEntryData`, files that are still where the
   * index knew them keep their id, build flag and properties; otherwise every entry starts afresh.
   */
  async function rebuildFileMetas(options: { keepEntryData?: boolean } = {}): Promise<void> {
    await indexFromFolder(options)
    await writeFileMetas()
    await loadFonts()
  }

  async function indexFromFolder(options: { keepEntryData?: boolean } = {}): Promise<void> {
    const files: ProjectPath[] = []
    await collectFiles(['assets'], files)
    const fresh = files.filter(isIndexablePath).map(newFileMeta)
    fileMetas.value = options.keepEntryData ? metasCarryingEntryData(fresh, fileMetas.value) : fresh
  }

  /**
   * Reads the index of the open project. A missing one is built from the folder and written; one that
   * cannot be used (unreadable, not JSON, the wrong shape, an older form or version) is left as it is
   * and reported in `problem`, and the session works on an index built in memory.
   */
  async function loadFileMetas(): Promise<void> {
    const from = requireBackend()
    problem.value = null
    const read = await readRootFileChecked(from, FILE_METAS_PATH, 'fileMetas')
    if (read.status === 'absent') {
      await rebuildFileMetas()
      return
    }
    const parsed = read.status === 'ok' ? parseFileMetas(read.value) : null
    if (parsed) {
      fileMetas.value = parsed
      return
    }
    problem.value = { file: joinPath(FILE_METAS_PATH), problem: read.status === 'problem' ? read.problem : unusableIndex(read.value) }
    await indexFromFolder()
  }

  /** The author's choice for an unusable index: a backup copy beside it first, then a fresh index. */
  async function rebuildAfterProblem(): Promise<void> {
    const from = requireBackend()
    await backUpRootFile(from, FILE_METAS_PATH)
    problem.value = null
    await rebuildFileMetas()
  }

  function clearFileMetas(): void {
    fileMetas.value = []
    problem.value = null
    writer.clear()
    releaseFonts(projectFonts.value)
    projectFonts.value = []
    fontUrlsFrom = null
  }

  /** Adds index entries for files that have none; root files are never indexed. Returns the new entries. */
  async function indexFiles(paths: ProjectPath[]): Promise<FileMeta[]> {
    const added: FileMeta[] = []
    for (const path of paths) {
      if (!isIndexablePath(path)) continue
      const text = joinPath(path)
      if (metaByPath(text) || added.some((m) => m.path === text)) continue
      added.push(newFileMeta(path))
    }
    if (added.length === 0) return added
    fileMetas.value = [...fileMetas.value, ...added]
    await writeFileMetas()
    if (added.some((m) => m.type === 'font')) await loadFonts()
    return added
  }

  async function addFileMeta(path: ProjectPath): Promise<FileMeta | null> {
    const [added] = await indexFiles([path])
    return added ?? metaByPath(joinPath(path)) ?? null
  }

  function getFileMeta(path: ProjectPath | string): FileMeta | undefined {
    return metaByPath(typeof path === 'string' ? path : joinPath(path))
  }

  async function updateMeta(meta: FileMeta): Promise<void> {
    const next = describeMeta(meta.id, jsonCopy({ path: meta.path, type: meta.type, copyToBuild: meta.copyToBuild, props: meta.props }))
    const index = fileMetas.value.findIndex((m) => m.id === meta.id)
    const list = [...fileMetas.value]
    if (index >= 0) list[index] = next
    else list.push(next)
    fileMetas.value = list
    await writeFileMetas()
  }

  /** Index entries of a kind; "scene" means scenes that are not sub-scenes, "subscene" those that are. */
  function getFilesOfType(kind: FileKind | 'subscene'): FileMeta[] {
    if (kind === 'scene') return fileMetas.value.filter((m) => m.type === 'scene' && !m.props.subScene)
    if (kind === 'subscene') return fileMetas.value.filter((m) => m.type === 'scene' && !!m.props.subScene)
    return fileMetas.value.filter((m) => m.type === kind)
  }

  function releaseFonts(fonts: readonly ProjectFont[]): void {
    for (const font of fonts) fontUrlsFrom?.revokeFileUrl(font.url)
  }

  /**
   * Gives every font in the index a family name (its file name unless the author chose one) and
   * brings `projectFonts` in line with the index: a family already loaded from the same file keeps
   * its URL, files are read only for new families, and families gone from the index are released.
   */
  async function loadFonts(): Promise<void> {
    const from = requireBackend()
    let named = false
    const fonts = fileMetas.value.filter((m) => m.type === 'font')
    for (const meta of fonts) {
      if (typeof meta.props.fontFamily !== 'string' || !meta.props.fontFamily) {
        meta.props = { ...meta.props, fontFamily: meta.name }
        named = true
      }
    }
    if (named) await writeFileMetas()
    if (fontUrlsFrom !== from) {
      releaseFonts(projectFonts.value)
      projectFonts.value = []
      fontUrlsFrom = from
    }
    const previous = new Map(projectFonts.value.map((f) => [f.family, f]))
    const next: ProjectFont[] = []
    const made: string[] = []
    for (const meta of fonts) {
      const family = String(meta.props.fontFamily)
      if (next.some((f) => f.family === family)) continue
      const known = previous.get(family)
      if (known && known.path === meta.path) {
        next.push(known)
        previous.delete(family)
        continue
      }
      const url = await from.getFileUrl(metaPathSegments(meta))
      if (url) {
        next.push({ family, path: meta.path, url })
        made.push(url)
      }
    }
    if (fontUrlsFrom !== from) {
      // The project was closed while its fonts were read.
      for (const url of made) from.revokeFileUrl(url)
      return
    }
    releaseFonts([...previous.values()])
    projectFonts.value = next
  }

  return {
    fileMetas,
    problem,
    rebuildAfterProblem,
    loadFileMetas,
    clearFileMetas,
    rebuildFileMetas,
    replaceFileMetas,
    indexFiles,
    addFileMeta,
    getFileMeta,
    updateMeta,
    getFilesOfType,
    projectFonts,
    loadFonts,
  }
})

export type FileIndexStore = ReturnType<typeof useFileIndexStore>
