// The build's borrowed pieces, wired to their owners: token filling from the runtime templates'
// own rules, the scene compiler, the style CSS and the character registry records.
import type { TokenFiller } from './buildServices'
import { fillTemplate } from './templateTokens'

export const fillRuntimeTemplate: TokenFiller = (_templateName, text, tokens) => {
  const unresolved: string[] = []
  const filled = fillTemplate(text, tokens, (name) => unresolved.push(name))
  return { text: filled, unresolved }
}
