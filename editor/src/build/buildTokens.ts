import { compiledScenePath } from './buildNames'
import type { ManifestEntry } from './buildTypes'
import type { ModuleFlags } from './runtimeFiles'

type Settings = Record<string, unknown>
export type TokenSet = Record<string, string>

function dimension(value: unknown, fallback: number): string {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN
  return String(Number.isFinite(n) && n > 0 ? n : fallback)
}

function nonEmptyText(value: unknown, fallback: string): string {
  return typeof value === 'string' && value !== '' ? value : fallback
}

export function displaySize(settings: Settings): { width: number; height: number } {
  return { width: Number(dimension(settings['display.width'], 1024)), height: Number(dimension(settings['display.height'], 768)) }
}

export function importMap(modules: ModuleFlags): string {
  const imports: Record<string, string> = {}
  if (modules.threeD) {
    imports['three'] = './vendor/three/three.module.js'
    imports['three/addons/'] = './vendor/three/examples/jsm/'
  }
  if (modules.spine) imports['@esotericsoftware/spine-player'] = './vendor/spine/spine-player.js'
  if (Object.keys(imports).length === 0) return ''
  return `<script type="importmap">\n{"imports": ${JSON.stringify(imports)}}\n</script>`
}

export function projectTokens(settings: Settings, manifest: readonly ManifestEntry[], modules: ModuleFlags): TokenSet {
  const size = displaySize(settings)
  return {
    PROJECT_NAME: nonEmptyText(settings.name, 'My Project'),
    DISPLAY_WIDTH: String(size.width),
    DISPLAY_HEIGHT: String(size.height),
    BACKGROUND_COLOUR: nonEmptyText(settings['display.backgroundColor'], '#000000'),
    ASSET_MANIFEST: JSON.stringify(manifest, null, 2),
    APP_VERSION: nonEmptyText(settings['project.version'], '0.0.0'),
    ZARVOK_VERSION: nonEmptyText(settings['project.zarvokVersion'], 'unknown'),
    DORAVIZO_SCRIPT_TAG: modules.narrative ? '<script src="doravizo.js"></script>' : '',
    ZV3D_PLAYER_SCRIPT_TAG: modules.threeD ? '<script type="module" src="managers/zv3dPlayer.js"></script>' : '',
    SPINE_PLAYER_SCRIPT_TAG: modules.spine ? '<script type="module" src="managers/spinePlayerLoader.js"></script>' : '',
    IMPORT_MAP: importMap(modules),
  }
}

const htmlAttribute = (text: string) =>
  text.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;')

/** A page-relative URL of a file in the game folder, each name percent-encoded where needed. */
const urlOf = (path: string) => path.split('/').map(encodeURIComponent).join('/')

export interface BootPlan {
  splashNames: string[]
  startScene: string
  autoAdvance: Record<string, number>
  /** compiled scenes that load with the page, in compilation order */
  bootScenes: string[]
}

/**
 * The scene names travel as JSON strings and registry lookups use brackets, so a scene called
 * "1st-intro" or "default" registers like any other.
 */
export function bootTokens(plan: BootPlan): TokenSet {
  return {
    SPLASH_SCENES_STACK: JSON.stringify(plan.splashNames),
    FIRST_SCENE: JSON.stringify(plan.startScene),
    SPLASH_AUTO_ADVANCE: JSON.stringify(plan.autoAdvance),
    SCENE_LIST: plan.bootScenes
      .map((name) => `<script src="${htmlAttribute(urlOf(compiledScenePath(name)))}"></script>`)
      .join('\n'),
    SCENE_REGISTRY: plan.bootScenes
      .map((name) => `SceneManager.Register(${JSON.stringify(name)}, scenes[${JSON.stringify(name)}]);`)
      .join('\n'),
  }
}
