// Values of the tokens that tell the game page which scenes to load and start, and which optional
// runtime modules to load. Scene names are data here: they may be any text (a leading digit, a
// hyphen, a reserved word), so they are written only as quoted strings, URL segments and
// bracketed keys, never as bare identifiers.

import { htmlText, scriptJson } from '@/kit/gameText'

export interface BootSequence {
  /** Compiled scenes loaded with the page: the kept splash scenes and the start scene. */
  bootScenes: string[]
  /** Splash scene names in playing order. */
  splashScenes: string[]
  startScene: string
  /** Splash scene name to seconds before the next start scene follows. */
  autoAdvance: Record<string, number>
}

export function compiledScenePath(name: string): string {
  return `assets/scenes/${encodeURIComponent(name)}.js`
}

export function bootTokens(boot: BootSequence): Record<string, string> {
  return {
    SPLASH_SCENES_STACK: JSON.stringify(boot.splashScenes),
    FIRST_SCENE: JSON.stringify(boot.startScene),
    SPLASH_AUTO_ADVANCE: JSON.stringify(boot.autoAdvance),
    SCENE_LIST: boot.bootScenes
      .map((name) => `<script src="${htmlText(compiledScenePath(name))}"></script>`)
      .join('\n'),
    SCENE_REGISTRY: boot.bootScenes
      .map((name) => {
        const key = scriptJson(name)
        return `SceneManager.Register(${key}, scenes[${key}]);`
      })
      .join('\n'),
  }
}

export interface RuntimeModules {
  narrative: boolean
  threeD: boolean
  spine: boolean
}

export function moduleTokens(modules: RuntimeModules): Record<string, string> {
  const imports: Record<string, string> = {}
  if (modules.threeD) {
    imports['three'] = './vendor/three/three.module.js'
    imports['three/addons/'] = './vendor/three/examples/jsm/'
  }
  if (modules.spine) imports['@esotericsoftware/spine-player'] = './vendor/spine/spine-player.js'
  return {
    IMPORT_MAP: Object.keys(imports).length
      ? `<script type="importmap">\n{"imports": ${scriptJson(imports, 0)}}\n</script>`
      : '',
    DORAVIZO_SCRIPT_TAG: modules.narrative ? '<script src="doravizo.js"></script>' : '',
    ZV3D_PLAYER_SCRIPT_TAG: modules.threeD ? '<script type="module" src="managers/zv3dPlayer.js"></script>' : '',
    SPINE_PLAYER_SCRIPT_TAG: modules.spine
      ? '<script type="module" src="managers/spinePlayerLoader.js"></script>'
      : '',
  }
}
