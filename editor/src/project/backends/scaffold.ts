// The first files of a new project. The desktop writes them indented; the browser backends write
// them compact.

import type { ProjectPath } from './projectBackend'
import { defaultStyles } from '@/narrative/styles/styleRecord'

export const STANDARD_FOLDERS: ProjectPath[] = [
  ['assets', 'scenes'],
  ['assets', 'characters'],
  ['assets', 'images'],
  ['assets', 'chapters'],
  ['assets', 'audio', 'sfx'],
  ['assets', 'audio', 'music'],
  ['assets', 'audio', 'ambient'],
  ['assets', 'audio', 'voice'],
]

export const FIRST_CHAPTER_PATH: ProjectPath = ['assets', 'chapters', 'first_chapter.zvcp']

export function newProjectId(): string {
  return crypto.randomUUID().slice(0, 8)
}

function startNode() {
  return { id: 'start', x: 0, y: 0, isStartNode: true, content: 'This is the beginning', brokenLinks: [] as string[] }
}

export interface ScaffoldWriter {
  createFolder(path: ProjectPath): Promise<unknown>
  writeText(path: ProjectPath, text: string): Promise<void>
}

export async function writeDesktopScaffold(w: ScaffoldWriter, name: string, now = Date.now()): Promise<void> {
  for (const folder of STANDARD_FOLDERS) await w.createFolder(folder)
  const indent = (v: unknown) => JSON.stringify(v, null, 2)
  await w.writeText(['project.json'], indent({ name, id: newProjectId(), created: now }))
  await w.writeText(['styles.json'], indent(defaultStyles()))
  await w.writeText(
    FIRST_CHAPTER_PATH,
    indent({ id: 'first_chapter', name: 'First chapter', description: '', nodes: [startNode()], tags: [] }),
  )
}

export async function writeBrowserScaffold(w: ScaffoldWriter, name: string, now = Date.now()): Promise<void> {
  for (const folder of STANDARD_FOLDERS) await w.createFolder(folder)
  await w.writeText(
    FIRST_CHAPTER_PATH,
    JSON.stringify({ name: 'First chapter', description: '', nodes: [startNode()], id: '', tags: [] }),
  )
  await w.writeText(
    ['project.json'],
    JSON.stringify({
      name,
      id: newProjectId(),
      created: now,
      'build.splashScreens': [{ builtin: 'zarvok', autoAdvanceSeconds: 4 }],
    }),
  )
  await w.writeText(['styles.json'], JSON.stringify(defaultStyles()))
}
