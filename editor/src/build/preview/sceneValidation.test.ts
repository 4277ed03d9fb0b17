import { describe, expect, test } from 'vitest'
import { checkSceneScript } from './sceneScriptCheck'
import { validateSceneScripts, validationReport } from './sceneValidation'

describe('scene script check', () => {
  test.each([
    ['onStart(){ }'],
    ['onStart(){ },'],
    ['// Called when scene is ready\nonStart(){\n\n},\n\n// Called when scene is unmounted\nonExit(){\n\n},'],
    ['async onEnter() { await delay(10) },\nscore: 3,\nhandler(a, b) { return a + b }'],
  ])('%j compiles', async (script) => {
    expect(await checkSceneScript(script)).toBeNull()
  })

  test('an unbalanced brace gives the engine message and the place the grammar found', async () => {
    const error = await checkSceneScript('onStart(){\n  log("x")\n},\nonExit(){\n  if (a) {\n},')
    expect(error?.message).toBe("Unexpected token ','")
    expect(error).toMatchObject({ line: 6, column: 2 })
  })

  test('an error the grammar places past the script covers the first line', async () => {
    const error = await checkSceneScript('onStart(){ \n  log(1)')
    expect(error?.message).toBe("Unexpected token ')'")
    expect(error).toMatchObject({ line: 1, column: 1, from: 0, to: 11 })
  })
})

describe('validation of all scenes', () => {
  const scene = (props: Record<string, unknown>) => JSON.stringify({ version: 1, name: 'x', root: { id: '__root__', props } })
  const files: Record<string, string> = {
    'assets/scenes/Intro.zvsc': scene({ script: 'onStart(){ },' }),
    'assets/scenes/Broken.zvsc': scene({ script: 'onStart(){\n  log("x"\n},' }),
    'assets/scenes/Blank.zvsc': scene({ script: '   ' }),
    'assets/scenes/NoScript.zvsc': scene({}),
    'assets/scenes/Shared.zvsc': scene({ scriptRef: 'assets/scripts/menu.zvss', script: 'ignored }{' }),
    'assets/scenes/Lost.zvsc': scene({ scriptRef: 'assets/scripts/gone.zvss' }),
    'assets/scenes/Panel.zvsc': scene({ subScene: true, script: 'not ( valid' }),
    'assets/scenes/Garbled.zvsc': '{ not json',
    'assets/scripts/menu.zvss': 'onStart(){ log("menu") },',
  }
  const read = async (path: string) => files[path] ?? null
  const ref = (name: string) => ({ path: `assets/scenes/${name}.zvsc`, name })

  test('reports broken scripts and missing shared scripts, one line per scene, in order', async () => {
    const failures = await validateSceneScripts(
      ['Intro', 'Broken', 'Blank', 'NoScript', 'Shared', 'Lost', 'Garbled', 'Missing'].map(ref),
      read,
    )
    expect(failures.map((f) => f.path)).toEqual(['assets/scenes/Broken.zvsc', 'assets/scenes/Lost.zvsc'])
    expect(validationReport(failures)).toBe(
      'Broken: missing ) after argument list (line 3, column 1)\nLost: Shared script "assets/scripts/gone.zvss" not found',
    )
  })

  test('a scene passed in is checked even when its root calls it a sub-scene: the file index decides', async () => {
    const failures = await validateSceneScripts([ref('Panel')], read)
    expect(failures.map((f) => f.name)).toEqual(['Panel'])
  })

  test('a shared script replaces the inline one', async () => {
    const broken: Record<string, string> = { ...files, 'assets/scripts/menu.zvss': 'onStart( {' }
    const failures = await validateSceneScripts([ref('Shared')], async (p) => broken[p] ?? null)
    expect(failures).toHaveLength(1)
    expect(failures[0].name).toBe('Shared')
  })
})
