// The pieces the build pipeline calls but does not own, each behind a narrow signature so that
// the editor, the command line and the tests can hand in their own.
import type { Minifier } from './minifier'
import type { ShellSource } from './standaloneShell'
import type { TemplateLoader } from './templateSource'

export type SceneRoot = Record<string, unknown> & { props?: Record<string, unknown> }

export interface SceneCompiler {
  /**
   * The runtime script of one scene, with the author values it had to leave out; throws when the
   * scene cannot be compiled.
   */
  compileScene(
    root: SceneRoot,
    sceneName: string,
    styles: unknown[],
    enable3d: boolean,
    enableSpine: boolean,
  ): { script: string; warnings: string[] }
  list3dReferences(root: SceneRoot): string[]
  listSpineReferences(root: SceneRoot): string[]
}

/** The CSS of all text styles, one rule block per style, separated by blank lines. */
export type StylesToCss = (styles: unknown[]) => string

/** A character document in its current form, with every file path normalised for the game. */
export type CharacterNormaliser = (document: unknown) => { key: string } & Record<string, unknown>

/**
 * Replaces every @@NAME@@ of a template with its value, escaped for the place it lands in; names
 * missing from the set become empty and are reported back.
 */
export type TokenFiller = (
  templateName: string,
  text: string,
  tokens: Readonly<Record<string, string>>,
) => { text: string; unresolved: string[] }

/** The bytes of a built-in splash archive, or null when the editor has none of that name. */
export type BuiltinSplashSource = (builtin: string) => Promise<Uint8Array | null>

export interface BuildServices {
  compiler: SceneCompiler
  stylesToCss: StylesToCss
  normaliseCharacter: CharacterNormaliser
  fillTemplate: TokenFiller
  loadTemplate: TemplateLoader
  builtinSplash: BuiltinSplashSource
  shell: ShellSource
  minify: Minifier
  now?: () => Date
  consoleWarn?: (message: string) => void
}

/** The pieces the build borrows from the scene, style and runtime code; the rest are file sources. */
export type BuildPieces = Pick<BuildServices, 'compiler' | 'stylesToCss' | 'normaliseCharacter' | 'fillTemplate'>
