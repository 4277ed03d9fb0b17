import { projectNameProblem } from '@/project/projectName'

// A project archive (".zarvok") chosen for import is outside input: it is checked before a project
// is made from it. The entries themselves are checked again, one by one, when they are written.

export type ArchiveCheck =
  | { ok: true; name: string }
  | { ok: false; reason: 'notZip' | 'invalid' | 'badName'; detail?: string }

const entryName = (entry: { name: string; unsafeOriginalName?: string }) => entry.unsafeOriginalName ?? entry.name

/** The name an imported project takes before it is made unique: the archive's own, else the file's. */
export function importedProjectName(fileName: string, projectJson: unknown): string {
  const own = projectJson && typeof projectJson === 'object' ? (projectJson as Record<string, unknown>).name : undefined
  if (typeof own === 'string' && own.trim() !== '') return own.trim()
  return fileName.replace(/\.zarvok$/i, '').trim()
}

/** `base`, or `base (1)`, `base (2)`, … — the first that no listed project uses as its id. */
export function uniqueProjectName(base: string, takenIds: string[]): string {
  const taken = new Set(takenIds)
  if (!taken.has(base)) return base
  for (let i = 1; ; i++) {
    const candidate = `${base} (${i})`
    if (!taken.has(candidate)) return candidate
  }
}

export async function checkProjectArchive(fileName: string, data: ArrayBuffer | Uint8Array | Blob): Promise<ArchiveCheck> {
  const { default: JSZip } = await import('jszip')
  let zip: InstanceType<typeof JSZip>
  try {
    zip = await JSZip.loadAsync(data)
  } catch (err) {
    console.error('Failed to read .zarvok file - not a valid zip', err)
    return { ok: false, reason: 'notZip' }
  }
  const entries = Object.values(zip.files)
  const projectEntry = entries.find((e) => !e.dir && entryName(e) === 'project.json')
  const hasAssets = entries.some((e) => entryName(e).startsWith('assets/'))
  if (!projectEntry || !hasAssets) {
    console.error('Invalid .zarvok file: missing project.json or assets/ folder')
    return { ok: false, reason: 'invalid' }
  }
  let projectJson: unknown = null
  try {
    projectJson = JSON.parse(await projectEntry.async('string'))
  } catch {
    // An unreadable project.json names nothing; the file name serves.
  }
  const name = importedProjectName(fileName, projectJson)
  const problem = projectNameProblem(name, [])
  if (problem) {
    console.error(`Invalid .zarvok file: unusable project name "${name}":`, problem)
    return { ok: false, reason: 'badName', detail: problem }
  }
  return { ok: true, name }
}
