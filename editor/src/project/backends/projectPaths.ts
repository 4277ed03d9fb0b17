import type { ProjectPath } from './projectBackend'

export function joinPath(path: readonly string[]): string {
  return path.join('/')
}

export function splitPath(text: string): ProjectPath {
  return text.split('/').filter((s) => s.length > 0)
}

/**
 * A single file or folder name that stays inside its folder: not empty, not "." or "..", and free of
 * separators and control characters. Every backend refuses paths with any other segment, so a name
 * typed by an author or taken from an archive can never reach outside the project folder.
 */
export function isSafeName(name: string): boolean {
  if (typeof name !== 'string' || name.length === 0 || name === '.' || name === '..') return false
  return !/[/\\\u0000-\u001f]/.test(name)
}

export function isSafePath(path: readonly string[]): boolean {
  return Array.isArray(path) && path.every(isSafeName)
}

export function assertSafePath(path: readonly string[]): void {
  if (!isSafePath(path)) throw new Error(`Refused path "${joinPath(path)}"`)
}

/** True when `path` equals `prefix` or lies below it. */
export function isPathWithin(path: readonly string[], prefix: readonly string[]): boolean {
  if (path.length < prefix.length) return false
  return prefix.every((s, i) => path[i] === s)
}

export function samePath(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && isPathWithin(a, b)
}

/** "intro.zvsc" → { base: "intro", ext: ".zvsc" }; names without a dot (or only a leading one) have no extension. */
export function splitExtension(fileName: string): { base: string; ext: string } {
  const dot = fileName.lastIndexOf('.')
  if (dot <= 0) return { base: fileName, ext: '' }
  return { base: fileName.slice(0, dot), ext: fileName.slice(dot) }
}

/** Last segment of an absolute path in either separator style. */
export function lastSegment(absolutePath: string): string {
  const parts = absolutePath.split(/[/\\]/).filter((s) => s.length > 0)
  return parts[parts.length - 1] ?? ''
}

/** "/home/a", "\\server\\share" and "C:\\games" are absolute; project names and ids are not. */
export function isAbsolutePath(text: string): boolean {
  return /^[/\\]/.test(text) || /^[A-Za-z]:/.test(text)
}
