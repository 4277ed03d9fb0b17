// Helpers for build tests: a project held in memory behind the backend interface, stand-ins for the
// pieces the build calls, and unzipping of the result.
import JSZip from 'jszip'
import { MemoryProjectBackend } from '@/project/backends/memoryBackend'
import type { BuildServices, SceneRoot } from '../buildServices'
import type { BuildLogEntry, BuildOptions, BuildResult } from '../buildTypes'
import { createBuildManager } from '../buildPipeline'
import { fillRuntimeTemplate } from '../buildPieces'

export type FileTree = Record<string, string | Uint8Array | object>

/**
 * An open in-memory project holding exactly these files. Paths the backend refuses (tests of
 * hostile index entries use some) are left out.
 */
export async function memoryProject(files: FileTree): Promise<MemoryProjectBackend> {
  const backend = new MemoryProjectBackend()
  if (!(await backend.createProject('fixture'))) throw new Error('could not create the in-memory project')
  for (const entry of await backend.readDir([])) await backend.deleteEntry(entry.fullPath)
  for (const [path, value] of Object.entries(files)) {
    const data = value instanceof Uint8Array || typeof value === 'string' ? value : JSON.stringify(value, null, 2)
    await backend.writeFile(path.split('/'), data).catch(() => undefined)
  }
  return backend
}

/** The versioned asset index for a list of project paths, every one flagged for the build. */
export function metasFor(paths: string[], unflagged: string[] = []): object {
  const assets: Record<string, object> = {}
  paths.forEach((p, i) => (assets[`id-${i}`] = { path: p, type: 'x', copyToBuild: true, props: {} }))
  unflagged.forEach((p, i) => (assets[`off-${i}`] = { path: p, type: 'other', copyToBuild: false, props: {} }))
  return { version: 1, assets }
}

export function sceneFile(root: Partial<SceneRoot> = {}): object {
  return { version: 1, name: 'Scene', description: '', root: { id: '__root__', type: 'container', props: {}, children: [], ...root } }
}

/** Every token the runtime knows, one per line, so a test can see which ones a template was given. */
export const ALL_TOKENS = [
  'PROJECT_NAME', 'DISPLAY_WIDTH', 'DISPLAY_HEIGHT', 'BACKGROUND_COLOUR', 'ASSET_MANIFEST', 'APP_VERSION',
  'ZARVOK_VERSION', 'DORAVIZO_SCRIPT_TAG', 'ZV3D_PLAYER_SCRIPT_TAG', 'SPINE_PLAYER_SCRIPT_TAG', 'IMPORT_MAP',
  'FONTS', 'CUSTOM_STYLES', 'DEFAULT_VARIABLES', 'CHARACTER_REGISTRY', 'SPLASH_SCENES_STACK', 'FIRST_SCENE',
  'SPLASH_AUTO_ADVANCE', 'SCENE_LIST', 'SCENE_REGISTRY', 'PAGE_ICON',
]

export const probeTemplate = (name: string) =>
  `/* ${name} */\n` + ALL_TOKENS.map((t) => `${t}=@@${t}@@`).join('\n<<\n') + '\n<<\n'

/** Reads back what a probe template was filled with: token name → value. */
export function readProbe(text: string): Record<string, string> {
  const out: Record<string, string> = {}
  for (const part of text.split('\n<<\n')) {
    const m = /(?:^|\n)([A-Z0-9_]+)=([\s\S]*)$/.exec(part)
    if (m) out[m[1]] = m[2]
  }
  return out
}

export interface ServiceCalls {
  compiled: { sceneName: string; root: SceneRoot; enable3d: boolean; enableSpine: boolean }[]
  consoleWarnings: string[]
}

/**
 * Stand-ins: the compiler writes a small script naming its scene (and throws for a root marked
 * `failWith`, warns for one marked `warnWith`), templates are probes. Tokens are filled for real.
 */
export function fakeServices(overrides: Partial<BuildServices> = {}): { services: BuildServices; calls: ServiceCalls } {
  const calls: ServiceCalls = { compiled: [], consoleWarnings: [] }
  const listNodes = (root: SceneRoot, type: string): string[] => {
    const out: string[] = []
    const walk = (n: Record<string, unknown>) => {
      if (n.type === type) out.push(String(n.id))
      for (const c of (n.children as Record<string, unknown>[] | undefined) ?? []) walk(c)
    }
    walk(root)
    return out
  }
  const services: BuildServices = {
    compiler: {
      compileScene(root, sceneName, _styles, enable3d, enableSpine) {
        if (root.props?.failWith) throw new Error(String(root.props.failWith))
        calls.compiled.push({ sceneName, root, enable3d, enableSpine })
        const key = JSON.stringify(sceneName)
        return {
          script: `window.scenes[${key}] = { script: ${JSON.stringify(String(root.props?.script ?? ''))} };\nSceneManager.Register(${key}, window.scenes[${key}]);\n`,
          warnings: root.props?.warnWith ? [String(root.props.warnWith)] : [],
        }
      },
      list3dReferences: (root) => listNodes(root, 'scene3d'),
      listSpineReferences: (root) => listNodes(root, 'spine'),
    },
    stylesToCss: (styles) =>
      (styles as { key: string; css?: string[] }[]).map((s) => `.style-${s.key} { ${(s.css ?? []).join('; ')} }`).join('\n\n'),
    normaliseCharacter: (doc) => {
      const d = doc as Record<string, unknown>
      return { ...d, key: String(d.key ?? ''), image: typeof d.image === 'string' ? d.image.toLowerCase().replace(/ /g, '_') : d.image }
    },
    fillTemplate: fillRuntimeTemplate,
    loadTemplate: async (name) => probeTemplate(name),
    builtinSplash: async () => null,
    shell: async () => null,
    minify: async (code) => `/*min*/${code.replace(/\s+/g, ' ')}`,
    now: () => new Date('2025-01-02T03:04:05.000Z'),
    consoleWarn: (m) => calls.consoleWarnings.push(m),
    ...overrides,
  }
  return { services, calls }
}

export interface BuildRecord {
  result: BuildResult
  log: BuildLogEntry[]
  progress: number[]
  zip: JSZip | null
  lines: string[]
}

export async function runBuild(
  services: BuildServices,
  files: FileTree,
  options: Partial<BuildOptions> = {},
): Promise<BuildRecord> {
  const log: BuildLogEntry[] = []
  const progress: number[] = []
  const result = await createBuildManager(services).build({
    targetId: 'html-basic',
    backend: await memoryProject(files),
    projectName: 'Test Game',
    onLog: (e) => log.push(e),
    onProgress: (p) => progress.push(p),
    ...options,
  })
  const zip = result.ok ? await JSZip.loadAsync(await result.zipBlob.arrayBuffer()) : null
  return { result, log, progress, zip, lines: log.map((e) => `${e.level}: ${e.message}`) }
}

export async function textOf(zip: JSZip | null, path: string): Promise<string> {
  const file = zip?.file(path)
  if (!file) throw new Error(`no ${path} in the archive`)
  return file.async('string')
}

export function fileNames(zip: JSZip | null): string[] {
  return Object.values(zip?.files ?? {})
    .filter((f) => !f.dir)
    .map((f) => f.name)
    .sort()
}
