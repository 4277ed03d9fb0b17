import { readdirSync, readFileSync, statSync } from 'node:fs'
import { dirname, join, normalize, relative, sep } from 'node:path'
import { fileURLToPath } from 'node:url'
import { describe, expect, it } from 'vitest'

// The editor's rooms and the only directions their imports may run: the kit is used by everyone and
// uses nobody, the subsystems use the kit, and the shell on top uses them all. A newcomer who adds an
// import against these arrows ties two rooms together in both directions; this test says where.

const SRC = dirname(fileURLToPath(import.meta.url))
// diagnostics reads every subsystem's files and is read by them (the node editor marks problems)
const SUBSYSTEMS = ['project', 'narrative', 'scenes', 'build', 'diagnostics']

/** Rooms each room may import from (besides itself and packages). */
const ALLOWED: Record<string, readonly string[]> = {
  platform: [],
  kit: ['platform'],
  project: ['kit', 'platform', ...SUBSYSTEMS],
  narrative: ['kit', 'platform', ...SUBSYSTEMS],
  scenes: ['kit', 'platform', ...SUBSYSTEMS],
  build: ['kit', 'platform', ...SUBSYSTEMS],
  diagnostics: ['kit', 'platform', ...SUBSYSTEMS],
  shell: ['kit', 'platform', ...SUBSYSTEMS],
}

const SPECIFIER = /(?:\bfrom|\bimport|\bimport\s*\(|vi\.mock\()\s*['"]([^'"\n]+)['"]/g

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name)
    if (statSync(path).isDirectory()) return sourceFiles(path)
    return /\.(ts|vue)$/.test(name) ? [path] : []
  })
}

/** The room a specifier points into, or null for packages and files outside the editor's source. */
function targetRoom(file: string, specifier: string): string | null {
  let target: string
  if (specifier.startsWith('@/')) target = join(SRC, specifier.slice(2))
  else if (specifier.startsWith('.')) target = normalize(join(dirname(file), specifier))
  else return null
  const rel = relative(SRC, target)
  if (rel.startsWith('..')) return null
  return rel.split(sep)[0]
}

/** Every import that runs against the arrows, as "file -> specifier". */
export function wrongWayImports(files: { path: string; text: string }[]): string[] {
  const wrong: string[] = []
  for (const { path, text } of files) {
    const room = relative(SRC, path).split(sep)[0]
    const allowed = ALLOWED[room]
    if (!allowed) continue
    for (const match of text.matchAll(SPECIFIER)) {
      const target = targetRoom(path, match[1])
      if (target === null || target === room) continue
      if (!allowed.includes(target)) wrong.push(`${relative(SRC, path)} -> ${match[1]}`)
    }
  }
  return wrong
}

describe('import directions between the editor rooms', () => {
  it('every top-level folder of the editor source is a known room', () => {
    const folders = readdirSync(SRC).filter((name) => statSync(join(SRC, name)).isDirectory())
    expect(folders.sort()).toEqual(Object.keys(ALLOWED).sort())
  })

  it('the kit imports no subsystem, and no subsystem imports the shell', () => {
    const files = sourceFiles(SRC).map((path) => ({ path, text: readFileSync(path, 'utf8') }))
    expect(files.length).toBeGreaterThan(100)
    expect(wrongWayImports(files)).toEqual([])
  })

  it('catches imports against the arrows, by alias and by relative path', () => {
    const at = (room: string, file: string) => join(SRC, room, file)
    const cases = [
      { path: at('kit', 'widgets/x.ts'), text: `import { useProjectStore } from '@/project/projectStore'`, wrong: true },
      { path: at('kit', 'widgets/x.ts'), text: `import y from '../../scenes/sceneTypes'`, wrong: true },
      { path: at('narrative', 'x.ts'), text: `const m = await import('@/shell/startup')`, wrong: true },
      { path: at('scenes', 'editor/x.vue'), text: `import T from '../../shell/workspace/TitleBar.vue'`, wrong: true },
      { path: at('platform', 'x.ts'), text: `import { t } from '@/kit/catalogue'`, wrong: true },
      { path: at('kit', 'widgets/x.ts'), text: `import { hostBridge } from '@/platform/hostBridge'`, wrong: false },
      { path: at('scenes', 'x.ts'), text: `import { t } from '@/kit/catalogue'\nimport { a } from './a'`, wrong: false },
      { path: at('shell', 'x.ts'), text: `import { useStoryStore } from '@/narrative/storyStore'`, wrong: false },
      { path: at('kit', 'x.ts'), text: `import { ref } from 'vue'`, wrong: false },
    ]
    for (const { path, text, wrong } of cases) {
      expect(wrongWayImports([{ path, text }]).length > 0, text).toBe(wrong)
    }
  })
})
