// Filling the @@TOKENS@@ of the game runtime templates. Every token value is escaped for the place
// it lands in, so that project data (a project name with "<", a version with a quote) can never
// change what the page or a script does.

import { htmlText, jsStringContent, scriptJson } from '@/kit/gameText'

/** Where a token's value lands, and so how it is escaped or checked. */
export type TokenContext =
  /** HTML text content: `&`, `<`, `>`, `"` and `'` become character references. */
  | 'html-text'
  /** Markup the build generates from already escaped parts (script elements, the import map). */
  | 'html-markup'
  /** Inside a double-quoted script string literal. */
  | 'js-string'
  /** Statements the build generates from already escaped parts. */
  | 'js-code'
  /** A JSON value used as a script expression: must parse; written back as JSON. */
  | 'json'
  /** A plain decimal number (CSS pixel sizes, script numbers). */
  | 'number'
  /** A single CSS value, such as a colour: must not be able to end the declaration or rule. */
  | 'css-value'
  /** Rules the build generates from already escaped parts (font faces, text styles). */
  | 'css-code'

/**
 * Which token lives where. A token has the same context in every template that carries it.
 *
 * | token                   | template(s)                     | context     |
 * |-------------------------|---------------------------------|-------------|
 * | PROJECT_NAME            | index.html (page title)         | html-text   |
 * | IMPORT_MAP              | index.html                      | html-markup |
 * | ZV3D_PLAYER_SCRIPT_TAG  | index.html                      | html-markup |
 * | SPINE_PLAYER_SCRIPT_TAG | index.html                      | html-markup |
 * | DORAVIZO_SCRIPT_TAG     | index.html                      | html-markup |
 * | SCENE_LIST              | index.html                      | html-markup |
 * | DISPLAY_WIDTH/HEIGHT    | style.css (px), main.js         | number      |
 * | BACKGROUND_COLOUR       | style.css                       | css-value   |
 * | FONTS, CUSTOM_STYLES    | style.css                       | css-code    |
 * | ASSET_MANIFEST          | store.js                        | json        |
 * | CHARACTER_REGISTRY      | store.js                        | json        |
 * | DEFAULT_VARIABLES       | store.js                        | json        |
 * | APP_VERSION             | main.js (string literal)        | js-string   |
 * | ZARVOK_VERSION          | main.js (string literal)        | js-string   |
 * | SCENE_REGISTRY          | main.js                         | js-code     |
 * | SPLASH_SCENES_STACK     | sceneManager.js                 | json        |
 * | FIRST_SCENE             | sceneManager.js                 | json        |
 * | SPLASH_AUTO_ADVANCE     | sceneManager.js                 | json        |
 */
export const TOKEN_CONTEXTS: Readonly<Record<string, TokenContext>> = Object.freeze({
  PROJECT_NAME: 'html-text',
  IMPORT_MAP: 'html-markup',
  ZV3D_PLAYER_SCRIPT_TAG: 'html-markup',
  SPINE_PLAYER_SCRIPT_TAG: 'html-markup',
  DORAVIZO_SCRIPT_TAG: 'html-markup',
  SCENE_LIST: 'html-markup',
  PAGE_ICON: 'html-markup',
  DISPLAY_WIDTH: 'number',
  DISPLAY_HEIGHT: 'number',
  BACKGROUND_COLOUR: 'css-value',
  FONTS: 'css-code',
  CUSTOM_STYLES: 'css-code',
  ASSET_MANIFEST: 'json',
  CHARACTER_REGISTRY: 'json',
  DEFAULT_VARIABLES: 'json',
  APP_VERSION: 'js-string',
  ZARVOK_VERSION: 'js-string',
  SCENE_REGISTRY: 'js-code',
  SPLASH_SCENES_STACK: 'json',
  FIRST_SCENE: 'json',
  SPLASH_AUTO_ADVANCE: 'json',
})

const TOKEN = /@@([A-Z0-9_]+)@@/g

const NUMBER = /^-?\d+(\.\d+)?$/
// Colours, keywords and colour functions; nothing that can end a declaration, open a block or a
// comment, or start a string.
const CSS_VALUE = /^[#%(),.\-+/ \w]*$/

function escapeFor(name: string, context: TokenContext, value: string): string {
  switch (context) {
    case 'html-text':
      return htmlText(value)
    case 'js-string':
      return jsStringContent(value)
    case 'json': {
      let parsed: unknown
      try {
        parsed = JSON.parse(value)
      } catch {
        throw new Error(`Token @@${name}@@ must hold JSON`)
      }
      return scriptJson(parsed)
    }
    case 'number':
      if (!NUMBER.test(value.trim())) throw new Error(`Token @@${name}@@ must hold a number, got "${value}"`)
      return value.trim()
    case 'css-value':
      if (!CSS_VALUE.test(value) || value.includes('/*')) {
        throw new Error(`Token @@${name}@@ must hold a single CSS value, got "${value}"`)
      }
      return value
    case 'html-markup':
    case 'js-code':
    case 'css-code':
      return value
  }
}

/**
 * Replaces every @@NAME@@ in `text` with its value from `tokens`, escaped for its context.
 * A token with no value becomes empty text (`null` in a JSON slot) and is reported through
 * `onUnresolved`. Values are
 * not searched for tokens again. Throws when a value does not fit its context (not JSON, not a
 * number) or when a value is given for a token whose context is not declared.
 */
export function fillTemplate(
  text: string,
  tokens: Readonly<Record<string, string>>,
  onUnresolved?: (name: string) => void,
): string {
  return text.replace(TOKEN, (_match, name: string) => {
    if (!Object.prototype.hasOwnProperty.call(tokens, name)) {
      onUnresolved?.(name)
      // In a JSON slot empty text would be a syntax error that stops the whole script.
      return TOKEN_CONTEXTS[name] === 'json' ? 'null' : ''
    }
    const context = TOKEN_CONTEXTS[name]
    if (!context) throw new Error(`Token @@${name}@@ has no declared context`)
    return escapeFor(name, context, String(tokens[name]))
  })
}

/** The token names that occur in a template, in order of first appearance. */
export function templateTokenNames(text: string): string[] {
  const names: string[] = []
  for (const m of text.matchAll(TOKEN)) if (!names.includes(m[1])) names.push(m[1])
  return names
}
