// The game runtime files the build writes from build-templates/: where each goes in the game folder,
// when it is written, and which tokens it receives.

export type TokenSet = 'project' | 'boot' | 'styles' | 'data' | 'page'

export interface RuntimeTemplate {
  /** File name under build-templates/. */
  template: string
  /** Path inside the game folder. */
  output: string
  /** Written only with this module on; always written when absent. */
  module?: 'narrative' | '3d' | 'spine'
  /** ES module rather than classic script (minified in module mode). */
  esModule?: boolean
  /** A library file (three.js, the Spine web player) written unchanged apart from minification. */
  vendor?: boolean
  tokenSets: TokenSet[]
}

export const PROJECT_TOKENS = [
  'PROJECT_NAME',
  'DISPLAY_WIDTH',
  'DISPLAY_HEIGHT',
  'BACKGROUND_COLOUR',
  'ASSET_MANIFEST',
  'APP_VERSION',
  'ZARVOK_VERSION',
  'DORAVIZO_SCRIPT_TAG',
  'ZV3D_PLAYER_SCRIPT_TAG',
  'SPINE_PLAYER_SCRIPT_TAG',
  'IMPORT_MAP',
] as const

export const BOOT_TOKENS = [
  'SPLASH_SCENES_STACK',
  'FIRST_SCENE',
  'SPLASH_AUTO_ADVANCE',
  'SCENE_LIST',
  'SCENE_REGISTRY',
] as const

const SET_TOKENS: Record<TokenSet, readonly string[]> = {
  project: PROJECT_TOKENS,
  boot: BOOT_TOKENS,
  styles: ['FONTS', 'CUSTOM_STYLES'],
  data: ['DEFAULT_VARIABLES', 'CHARACTER_REGISTRY'],
  page: ['PAGE_ICON'],
}

/**
 * In the order the build writes them. The library files come from npm packages rather than
 * build-templates/ and carry no tokens.
 */
export const RUNTIME_TEMPLATES: readonly RuntimeTemplate[] = [
  { template: 'index.html', output: 'index.html', tokenSets: ['project', 'boot', 'page'] },
  { template: 'style.css', output: 'style.css', tokenSets: ['project', 'styles'] },
  { template: 'store.js', output: 'store.js', tokenSets: ['project', 'data'] },
  { template: 'doravizo.js', output: 'doravizo.js', module: 'narrative', tokenSets: ['project'] },
  { template: 'sceneBase.js', output: 'sceneBase.js', tokenSets: [] },
  { template: 'audioManager.js', output: 'managers/audioManager.js', tokenSets: [] },
  { template: 'saveManager.js', output: 'managers/saveManager.js', tokenSets: ['project'] },
  { template: 'inputManager.js', output: 'managers/inputManager.js', tokenSets: [] },
  { template: 'dragDropManager.js', output: 'managers/dragDropManager.js', tokenSets: [] },
  { template: 'sceneManager.js', output: 'managers/sceneManager.js', tokenSets: ['project', 'boot'] },
  { template: 'application.js', output: 'managers/application.js', tokenSets: [] },
  { template: 'particleEngine.js', output: 'managers/particleEngine.js', esModule: true, tokenSets: [] },
  { template: 'zv3dPlayer.js', output: 'managers/zv3dPlayer.js', module: '3d', esModule: true, tokenSets: [] },
  // The construction rules the player shares with the editor's 3D viewport.
  { template: 'zv3dScene.js', output: 'managers/zv3dScene.js', module: '3d', esModule: true, tokenSets: [] },
  { template: 'zv3dDefaults.js', output: 'managers/zv3dDefaults.js', module: '3d', esModule: true, tokenSets: [] },
  ...(
    [
      ['three.module.js', 'vendor/three/three.module.js'],
      ['GLTFLoader.js', 'vendor/three/examples/jsm/loaders/GLTFLoader.js'],
      ['BufferGeometryUtils.js', 'vendor/three/examples/jsm/utils/BufferGeometryUtils.js'],
      ['SkeletonUtils.js', 'vendor/three/examples/jsm/utils/SkeletonUtils.js'],
    ] as const
  ).map(([template, output]): RuntimeTemplate => ({ template, output, module: '3d', esModule: true, vendor: true, tokenSets: [] })),
  {
    template: 'spinePlayerLoader.js',
    output: 'managers/spinePlayerLoader.js',
    module: 'spine',
    esModule: true,
    tokenSets: [],
  },
  { template: 'spineAtlas.js', output: 'managers/spineAtlas.js', module: 'spine', esModule: true, tokenSets: [] },
  {
    template: 'spine-player.mjs',
    output: 'vendor/spine/spine-player.js',
    module: 'spine',
    esModule: true,
    vendor: true,
    tokenSets: [],
  },
  { template: 'main.js', output: 'main.js', tokenSets: ['project', 'boot'] },
]

/** The tokens a template receives, picked from all the build's token values. */
export function tokensFor(template: RuntimeTemplate, all: Readonly<Record<string, string>>): Record<string, string> {
  const picked: Record<string, string> = {}
  for (const set of template.tokenSets) {
    for (const name of SET_TOKENS[set]) {
      if (Object.prototype.hasOwnProperty.call(all, name)) picked[name] = all[name]
    }
  }
  return picked
}
