// How the game's doravizo.js is made from its two sources in build-templates/: the language
// (doravizoLanguage.js) and the runtime (doravizoRuntime.js). Both run inside one closure, so that a
// game page gains one global, `Doravizo`, exactly as when the two were one file. The build, the
// editor's own engines and the benchmarks all join them here, so there is one way of doing it.

/** The files doravizo.js is made of, in the order they are joined. */
export const DORAVIZO_PARTS = ['doravizoLanguage.js', 'doravizoRuntime.js'] as const

/** The name under which the build writes the joined script. */
export const DORAVIZO_SCRIPT = 'doravizo.js'

export function composeDoravizo(language: string, runtime: string): string {
  return `var Doravizo = (function () {\n${language}\n${runtime}\nreturn Doravizo;\n})();\n`
}
