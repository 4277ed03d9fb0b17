// Which runtime file goes where in the game folder, from which template, and when.

export type ModuleGate = 'always' | 'narrative' | '3d' | 'spine'
export type TokenSetName = 'projectAndBoot' | 'styleSheet' | 'store' | 'project' | 'none'

export interface RuntimeFile {
  template: string
  output: string
  gate: ModuleGate
  tokens: TokenSetName
  /** minified as an ES module */
  module: boolean
}

const f = (template: string, output: string, gate: ModuleGate, tokens: TokenSetName, module = false): RuntimeFile => ({
  template,
  output,
  gate,
  tokens,
  module,
})

/** In writing order. */
export const RUNTIME_FILES: readonly RuntimeFile[] = [
  f('index.html', 'index.html', 'always', 'projectAndBoot'),
  f('style.css', 'style.css', 'always', 'styleSheet'),
  f('store.js', 'store.js', 'always', 'store'),
  f('doravizo.js', 'doravizo.js', 'narrative', 'project'),
  f('sceneBase.js', 'sceneBase.js', 'always', 'none'),
  f('audioManager.js', 'managers/audioManager.js', 'always', 'none'),
  f('saveManager.js', 'managers/saveManager.js', 'always', 'project'),
  f('inputManager.js', 'managers/inputManager.js', 'always', 'none'),
  f('dragDropManager.js', 'managers/dragDropManager.js', 'always', 'none'),
  f('sceneManager.js', 'managers/sceneManager.js', 'always', 'projectAndBoot'),
  f('application.js', 'managers/application.js', 'always', 'none'),
  f('particleEngine.js', 'managers/particleEngine.js', 'always', 'none', true),
  f('zv3dPlayer.js', 'managers/zv3dPlayer.js', '3d', 'none', true),
  f('three.module.js', 'vendor/three/three.module.js', '3d', 'none', true),
  f('GLTFLoader.js', 'vendor/three/examples/jsm/loaders/GLTFLoader.js', '3d', 'none', true),
  f('BufferGeometryUtils.js', 'vendor/three/examples/jsm/utils/BufferGeometryUtils.js', '3d', 'none', true),
  f('SkeletonUtils.js', 'vendor/three/examples/jsm/utils/SkeletonUtils.js', '3d', 'none', true),
  f('spinePlayerLoader.js', 'managers/spinePlayerLoader.js', 'spine', 'none', true),
  f('spineAtlas.js', 'managers/spineAtlas.js', 'spine', 'none', true),
  f('spine-player.mjs', 'vendor/spine/spine-player.js', 'spine', 'none', true),
  f('main.js', 'main.js', 'always', 'projectAndBoot'),
]

/** Library files copied unchanged (apart from minification) rather than filled. */
export const VENDOR_TEMPLATES = new Set([
  'three.module.js',
  'GLTFLoader.js',
  'BufferGeometryUtils.js',
  'SkeletonUtils.js',
  'spine-player.mjs',
])

export interface ModuleFlags {
  narrative: boolean
  threeD: boolean
  spine: boolean
}

export function isWritten(file: RuntimeFile, modules: ModuleFlags): boolean {
  switch (file.gate) {
    case 'always':
      return true
    case 'narrative':
      return modules.narrative
    case '3d':
      return modules.threeD
    case 'spine':
      return modules.spine
  }
}

export function isScript(template: string): boolean {
  return /\.(m?js)$/.test(template)
}

export function isStyleSheet(template: string): boolean {
  return template.endsWith('.css')
}
