import { describe, expect, test } from 'vitest'
import { bootTokens, moduleTokens } from './bootTokens'

describe('boot tokens', () => {
  test('scene names that are not identifiers are written as strings, URL segments and bracketed keys', () => {
    const t = bootTokens({
      bootScenes: ['2nd-act', 'intro'],
      splashScenes: ['2nd-act'],
      startScene: 'intro',
      autoAdvance: { '2nd-act': 4 },
    })
    expect(t.SCENE_LIST).toBe(
      '<script src="assets/scenes/2nd-act.js"></script>\n<script src="assets/scenes/intro.js"></script>',
    )
    expect(t.SCENE_REGISTRY).toBe(
      'SceneManager.Register("2nd-act", scenes["2nd-act"]);\nSceneManager.Register("intro", scenes["intro"]);',
    )
    expect(JSON.parse(t.SPLASH_SCENES_STACK)).toEqual(['2nd-act'])
    expect(JSON.parse(t.FIRST_SCENE)).toBe('intro')
    expect(JSON.parse(t.SPLASH_AUTO_ADVANCE)).toEqual({ '2nd-act': 4 })
  })

  test('names with quotes or markup stay inert', () => {
    const name = `a"b</script><x>`
    const t = bootTokens({ bootScenes: [name], splashScenes: [], startScene: name, autoAdvance: {} })
    expect(t.SCENE_LIST).toBe('<script src="assets/scenes/a%22b%3C%2Fscript%3E%3Cx%3E.js"></script>')
    const registered: [string, unknown][] = []
    new Function('SceneManager', 'scenes', t.SCENE_REGISTRY)(
      { Register: (n: string, s: unknown) => registered.push([n, s]) },
      { [name]: 'the scene' },
    )
    expect(registered).toEqual([[name, 'the scene']])
  })
})

describe('module tokens', () => {
  test.each([
    [{ narrative: true, threeD: false, spine: false }, '', true, false, false],
    [
      { narrative: false, threeD: false, spine: true },
      '<script type="importmap">\n{"imports": {"@esotericsoftware/spine-player":"./vendor/spine/spine-player.js"}}\n</script>',
      false,
      false,
      true,
    ],
    [
      { narrative: true, threeD: true, spine: false },
      '<script type="importmap">\n{"imports": {"three":"./vendor/three/three.module.js","three/addons/":"./vendor/three/examples/jsm/"}}\n</script>',
      true,
      true,
      false,
    ],
  ])('%j', (modules, importMap, doravizo, threeD, spine) => {
    const t = moduleTokens(modules)
    expect(t.IMPORT_MAP).toBe(importMap)
    expect(t.DORAVIZO_SCRIPT_TAG !== '').toBe(doravizo)
    expect(t.ZV3D_PLAYER_SCRIPT_TAG !== '').toBe(threeD)
    expect(t.SPINE_PLAYER_SCRIPT_TAG !== '').toBe(spine)
  })
})
