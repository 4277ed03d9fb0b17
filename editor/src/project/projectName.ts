import { t } from '@/kit/catalogue'

export const MAX_PROJECT_NAME_LENGTH = 64

// Letters, digits, "_", spaces, "-", "(", ")" and ".". Only space-like whitespace: a tab or line
// break would end up in a folder name.
const ALLOWED = /^[\p{L}\p{N}_\p{Zs}\-().]+$/u
// "." and ".." (or any run of dots) name no folder of their own.
const DOTS_ONLY = /^\.+$/

/**
 * The message for an unacceptable project name, or null when it is fine. The name is checked
 * trimmed; `currentName` (when renaming) may be kept.
 */
export function projectNameProblem(raw: string, existingNames: string[], currentName?: string): string | null {
  const name = raw.trim()
  if (name === '') return t('hub.validation.required')
  if ([...name].length > MAX_PROJECT_NAME_LENGTH) return t('hub.validation.tooLong')
  if (!ALLOWED.test(name) || DOTS_ONLY.test(name)) return t('hub.validation.invalidCharacters')
  if (name !== currentName && existingNames.includes(name)) return t('hub.validation.exists', { name })
  return null
}
