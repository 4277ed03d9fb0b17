import { t } from '@/kit/catalogue'

export const MAX_PROJECT_NAME_LENGTH = 64

// A project has two names: the name of its folder, fixed when the project is created, and the name
// shown to the author (`name` in project.json), which renames and the settings change while the
// folder keeps its name. Only the folder name has to suit a file system.

// Letters, digits, "_", spaces, "-", "(", ")" and ".". Only space-like whitespace: a tab or line
// break would end up in a folder name.
const FOLDER_ALLOWED = /^[\p{L}\p{N}_\p{Zs}\-().]+$/u
// "." and ".." (or any run of dots) name no folder of their own.
const DOTS_ONLY = /^\.+$/
// Control characters, line and paragraph separators, and code points that show as nothing.
const UNPRINTABLE = /[\p{Cc}\p{Zl}\p{Zp}\p{Co}\p{Cn}\p{Cs}]/u

function sizeProblem(name: string): string | null {
  if (name === '') return t('hub.validation.required')
  if ([...name].length > MAX_PROJECT_NAME_LENGTH) return t('hub.validation.tooLong')
  return null
}

function takenProblem(name: string, existingNames: string[], currentName?: string): string | null {
  if (name !== currentName && existingNames.includes(name)) return t('hub.validation.exists', { name })
  return null
}

/**
 * The message for a name that cannot become a new project's folder (and first display name), or
 * null when it is fine. The name is checked trimmed.
 */
export function projectNameProblem(raw: string, existingNames: string[], currentName?: string): string | null {
  const name = raw.trim()
  const size = sizeProblem(name)
  if (size) return size
  if (!FOLDER_ALLOWED.test(name) || DOTS_ONLY.test(name)) return t('hub.validation.invalidCharacters')
  return takenProblem(name, existingNames, currentName)
}

/**
 * The message for an unacceptable display name of an existing project, or null. Any printable
 * text is allowed ("Tom's Tale", "Part 1: Dawn"); `currentName` may always be kept.
 */
export function displayNameProblem(raw: string, existingNames: string[], currentName?: string): string | null {
  const name = raw.trim()
  const size = sizeProblem(name)
  if (size) return size
  if (UNPRINTABLE.test(name)) return t('hub.validation.unprintable')
  return takenProblem(name, existingNames, currentName)
}

/** What the hub knows of a listed project for name checks. */
export interface NamedProject {
  /** what identifies the project in the list */
  key: string
  /** the display name */
  name: string
  /** its folder's name when that folder lies in the storage new projects are created in */
  storageFolder?: string
}

/**
 * Names a project may not take. A new project may take neither a listed display name nor the name
 * of a folder already in the storage it is created in. A renamed project only changes its display
 * name, so only the other projects' display names are taken; its own folder name, and the names of
 * other folders, are not.
 */
export function takenProjectNames(projects: NamedProject[], renaming?: { key: string }): string[] {
  if (renaming) return projects.filter((p) => p.key !== renaming.key).map((p) => p.name)
  return [...projects.map((p) => p.name), ...projects.flatMap((p) => (p.storageFolder === undefined ? [] : [p.storageFolder]))]
}
