// The build's borrowed pieces, wired to their owners: token filling from the runtime templates'
// own rules, the scene compiler, the style CSS and the character registry records.
import { list3dReferences, listSpineReferences, sceneBuilder } from '@/scenes/compiler/sceneBuilder'
import type { TextStyle } from '@/scenes/compiler/nodeCss'
import type { SceneNode } from '@/scenes/sceneTypes'
import { stylesToCss } from '@/narrative/styles/styleCss'
import type { StyleRecord } from '@/narrative/styles/styleRecord'
import { characterForRegistry } from '@/narrative/characters/characterRegistry'
import type { BuildPieces, SceneCompiler, TokenFiller } from './buildServices'
import { fillTemplate } from './templateTokens'

export const fillRuntimeTemplate: TokenFiller = (_templateName, text, tokens) => {
  const unresolved: string[] = []
  const filled = fillTemplate(text, tokens, (name) => unresolved.push(name))
  return { text: filled, unresolved }
}

export const sceneCompiler: SceneCompiler = {
  compileScene(root, sceneName, styles, enable3d, enableSpine) {
    const { script, warnings } = sceneBuilder(
      { root },
      { sceneName, styles: styles as TextStyle[], enable3d, enableSpine },
    )
    return { script, warnings }
  },
  list3dReferences: (root) => list3dReferences(root as unknown as SceneNode),
  listSpineReferences: (root) => listSpineReferences(root as unknown as SceneNode),
}

export const buildPieces: BuildPieces = {
  compiler: sceneCompiler,
  // styles.json is outside input: entries that are not style records add no CSS
  stylesToCss: (styles) =>
    stylesToCss(styles.filter((s): s is StyleRecord => !!s && typeof (s as StyleRecord).key === 'string')),
  normaliseCharacter: characterForRegistry,
  fillTemplate: fillRuntimeTemplate,
}
