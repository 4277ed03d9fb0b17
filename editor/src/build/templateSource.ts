// The texts the build writes games from: the runtime files of build-templates/ and the library
// files of three.js and the Spine web player, each loaded only when a build needs it, so neither
// weighs on the editor's start. The same module serves the editor, the tests and the command line.

import { composeDoravizo, DORAVIZO_PARTS, DORAVIZO_SCRIPT } from '../narrative/doravizoScript'

type Loader = () => Promise<string>

const runtimeFiles = import.meta.glob<string>('@runtime/**/*.{html,css,js}', { query: '?raw', import: 'default' })
// Runtime files are found by file name wherever they sit below build-templates/; test helpers are not templates.
const runtime = Object.fromEntries(
  Object.entries(runtimeFiles).filter(([key]) => !/\/(testing|test-support)\/|\.test\./.test(key)),
)

// three.js stays at 0.170.0: later releases split three.module.js into a second file that games
// would then have to carry as well.
const vendor: Record<string, Loader> = {
  'three.module.js': () =>
    import('../../../node_modules/three/build/three.module.js?raw').then((m) => m.default as string),
  'GLTFLoader.js': () =>
    import('../../../node_modules/three/examples/jsm/loaders/GLTFLoader.js?raw').then((m) => m.default as string),
  'BufferGeometryUtils.js': () =>
    import('../../../node_modules/three/examples/jsm/utils/BufferGeometryUtils.js?raw').then(
      (m) => m.default as string,
    ),
  'SkeletonUtils.js': () =>
    import('../../../node_modules/three/examples/jsm/utils/SkeletonUtils.js?raw').then((m) => m.default as string),
  'spine-player.mjs': () =>
    import('../../../node_modules/@esotericsoftware/spine-player/dist/esm/spine-player.mjs?raw').then(
      (m) => m.default as string,
    ),
}

function runtimeLoader(name: string): Loader | undefined {
  if (name === DORAVIZO_SCRIPT) {
    const parts = DORAVIZO_PARTS.map(runtimeLoader)
    if (parts.some((p) => p === undefined)) return undefined
    return async () => {
      const [language, runtime] = await Promise.all(parts.map((load) => load!()))
      return composeDoravizo(language, runtime)
    }
  }
  const key = Object.keys(runtime).find((k) => k.slice(k.lastIndexOf('/') + 1) === name)
  return key ? runtime[key] : undefined
}

export type TemplateLoader = (name: string) => Promise<string | null>

/** The text of a template by its file name, or null when there is no such template. */
export const loadTemplate: TemplateLoader = async (name) => {
  const load = vendor[name] ?? runtimeLoader(name)
  return load ? load() : null
}
