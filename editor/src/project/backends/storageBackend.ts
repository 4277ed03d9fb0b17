// What every backend shares: the file operations over the open project's storage, and the parts of
// the project registry (scaffolding, archive extraction, reading and renaming project.json) that
// only need files. Each backend adds where its projects live and how they are remembered.

import type { BackendKind, FileStorage, ProjectBackend, ProjectListEntry, ProjectPath } from './projectBackend'
import { ProjectFiles } from './projectFiles'
import {
  DEFAULT_ARCHIVE_LIMITS,
  extractProjectArchive,
  MAX_ROOT_FILE_BYTES,
  type ArchiveData,
  type ArchiveLimits,
  type ArchiveTarget,
  type ExtractionReport,
} from './archiveEntries'
import type { ScaffoldWriter } from './scaffold'
import { isPlainObject } from '@/kit/plainValues'

export abstract class StorageBackend extends ProjectFiles implements ProjectBackend {
  abstract readonly kind: BackendKind
  private opened: { storage: FileStorage; folderName: string } | null = null

  abstract restoreSession(): Promise<boolean>
  abstract saveSession(): Promise<void>
  abstract clearSession(): Promise<void>
  abstract listProjects(): Promise<ProjectListEntry[]>
  abstract openProject(idOrPath?: string): Promise<boolean>
  abstract createProject(name: string): Promise<boolean>
  abstract createProjectFromZip(name: string, zip: Blob | ArrayBuffer | Uint8Array): Promise<boolean>
  abstract deleteProject(id: string): Promise<void>
  abstract renameProject(id: string, newName: string): Promise<boolean>

  protected override currentStorage(): FileStorage | null {
    return this.opened?.storage ?? null
  }

  protected openStorage(storage: FileStorage, folderName: string): void {
    this.opened = { storage, folderName }
  }

  protected closeStorage(): void {
    this.opened = null
  }

  isOpen(): boolean {
    return this.opened !== null
  }

  folderName(): string | null {
    return this.opened?.folderName ?? null
  }
}

function nonEmptyString(v: unknown): string | null {
  return typeof v === 'string' && v.trim().length > 0 ? v.trim() : null
}


/** The list entry of a project folder, filled from its project.json; an unreadable one keeps the defaults. */
export async function describeProject(
  files: ProjectFiles,
  entry: ProjectListEntry,
  options: { description?: boolean; nameFallback?: string } = {},
): Promise<ProjectListEntry> {
  try {
    const stat = await files.stat(['project.json'])
    if (!stat) return entry
    entry.modified = stat.modified
    // A huge project.json is not read into memory only to name a project in a list.
    if (stat.size > MAX_ROOT_FILE_BYTES) return entry
    const settings = await files.readFile(['project.json'])
    if (!isPlainObject(settings)) return entry
    entry.name = nonEmptyString(settings.name) ?? options.nameFallback ?? entry.name
    const icon = nonEmptyString(settings['project.icon'])
    if (icon) entry.icon = icon
    if (options.description && typeof settings.description === 'string') entry.description = settings.description
  } catch {
    // a folder whose project.json cannot be read stays listed under what is known of it
  }
  return entry
}

/** The trimmed project name in a folder's project.json, or null. */
export async function projectNameIn(files: ProjectFiles): Promise<string | null> {
  try {
    const stat = await files.stat(['project.json'])
    if (!stat || stat.size > MAX_ROOT_FILE_BYTES) return null
    const settings = await files.readFile(['project.json'])
    return isPlainObject(settings) ? nonEmptyString(settings.name) : null
  } catch {
    return null
  }
}

/**
 * Sets `name` in a folder's project.json (starting from `whenMissing` when there is none). A
 * project.json that exists but does not hold an object is left alone: the rename rejects.
 */
export async function renameInProjectJson(files: ProjectFiles, newName: string, whenMissing: () => Record<string, unknown> = () => ({})): Promise<void> {
  const settings = (await files.readFile(['project.json'])) ?? whenMissing()
  if (!isPlainObject(settings)) throw new Error('project.json is not a JSON object')
  settings.name = newName
  await files.writeFile(['project.json'], settings)
}

export function scaffoldWriter(files: ProjectFiles): ScaffoldWriter {
  return { createFolder: (p: ProjectPath) => files.createFolder(p), writeText: (p, text) => files.writeFile(p, text) }
}

/** The name of the hidden folder an import is unpacked into before it takes the project's name. */
const STAGING_SUFFIX = '.zarvok-import'

export function importStagingName(name: string): string {
  return `.${name}.${Math.random().toString(16).slice(2, 10)}${STAGING_SUFFIX}`
}

/** True for the folder of an import that is still running, or that a closed page left behind. */
export function isImportStagingName(name: string): boolean {
  return name.startsWith('.') && name.endsWith(STAGING_SUFFIX)
}

/**
 * Makes the project folder `name` below `parent` from a project archive. The archive is unpacked
 * into a hidden folder beside it and renamed into place only once every entry is written, so a
 * refused archive (a passed limit) or a failed write leaves nothing behind, and no half project is
 * ever listed under the new name. The failure is passed on. The caller has checked that `name` is free.
 */
export async function importArchiveAs(
  parent: ProjectFiles,
  name: string,
  zip: ArchiveData,
  limits: ArchiveLimits = DEFAULT_ARCHIVE_LIMITS,
): Promise<ExtractionReport> {
  const staging = importStagingName(name)
  const inStaging = (p: ProjectPath) => [staging, ...p]
  const target: ArchiveTarget = {
    writeBytes: (p, bytes) => parent.writeFile(inStaging(p), bytes),
    makeFolder: (p) => parent.createFolder(inStaging(p)),
    writeText: (p, text) => parent.writeFile(inStaging(p), text),
  }
  try {
    await parent.createFolder([staging])
    const report = await extractProjectArchive(zip, target, name, limits)
    await parent.renameEntry([staging], name)
    return report
  } catch (err) {
    await parent.deleteEntry([staging], true).catch((e) => console.error('Could not remove the unfinished import:', e))
    throw err
  }
}
