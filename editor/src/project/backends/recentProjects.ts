// The desktop's memory of projects: the recent-project list and the last opened folder, kept in the
// page's local storage.

import { lastSegment } from './projectPaths'

export interface RecentProject {
  name: string
  path: string
}

export const RECENT_PROJECTS_KEY = 'desktop_recent_projects'
export const LAST_PROJECT_PATH_KEY = 'desktop_last_project_path'
export const MAX_RECENT_PROJECTS = 10

/** The list with `path` moved (or added) to the front, one entry per path, at most ten. */
export function withRecentProject(list: readonly RecentProject[], path: string): RecentProject[] {
  const rest = list.filter((e) => e.path !== path)
  return [{ name: lastSegment(path), path }, ...rest].slice(0, MAX_RECENT_PROJECTS)
}

export function readRecentProjects(storage: Storage | undefined): RecentProject[] {
  try {
    const parsed = JSON.parse(storage?.getItem(RECENT_PROJECTS_KEY) ?? '[]')
    if (!Array.isArray(parsed)) return []
    const seen = new Set<string>()
    const list: RecentProject[] = []
    for (const e of parsed) {
      if (!e || typeof e.path !== 'string' || seen.has(e.path)) continue
      seen.add(e.path)
      list.push({ name: typeof e.name === 'string' ? e.name : lastSegment(e.path), path: e.path })
    }
    return list.slice(0, MAX_RECENT_PROJECTS)
  } catch {
    return []
  }
}

export function writeRecentProjects(storage: Storage | undefined, list: readonly RecentProject[]): void {
  storage?.setItem(RECENT_PROJECTS_KEY, JSON.stringify(list))
}
