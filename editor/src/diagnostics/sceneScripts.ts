// A scene script's checks: its syntax (the check the preview runs, with the place the editor's
// JavaScript grammar finds), and the names of the members it defines, which the scene's events call.
import { javascriptLanguage } from '@codemirror/lang-javascript'
import { engineSyntaxError, wrapSceneScript } from '@/build/preview/sceneScriptCheck'
import type { DiagnosticCode } from './codes'

/** Members every scene object has from the runtime's scene base. */
const SCENE_BASE_MEMBERS = ['startAttachedScenes', 'onUnmounted', 'getLocalVar', 'setLocalVar', 'vars', 'dom']

const OPENING = wrapSceneScript('').indexOf('\n') + 1

export type ScriptReport = (code: DiagnosticCode, from: number, to: number, args: Record<string, string | number>) => void

/** Where the grammar first fails, as a range of the script text. */
function errorRange(script: string): { from: number; to: number } {
  const tree = javascriptLanguage.parser.parse(wrapSceneScript(script))
  let found: { from: number; to: number } | null = null
  tree.iterate({
    enter(node) {
      if (found) return false
      if (node.type.isError) found = { from: node.from, to: node.to }
      return found ? false : undefined
    },
  })
  if (!found) return { from: 0, to: Math.min(script.length, 1) }
  const hit = found as { from: number; to: number }
  const from = Math.max(0, Math.min(script.length, hit.from - OPENING))
  return { from, to: Math.max(from, Math.min(script.length, hit.to - OPENING)) }
}

/** The names of the members the script defines (with the scene base's), or null when it does not compile. */
export function checkSceneScript(script: string, report: ScriptReport): Set<string> | null {
  const members = new Set(SCENE_BASE_MEMBERS)
  if (script.trim() === '') return members
  const message = engineSyntaxError(script)
  if (message !== null) {
    const { from, to } = errorRange(script)
    report('ZV4001', from, to, { message })
    return null
  }
  const wrapped = wrapSceneScript(script)
  const tree = javascriptLanguage.parser.parse(wrapped)
  const cursor = tree.cursor()
  // down to the object literal the script is the body of
  let object = false
  do {
    if (cursor.name === 'ObjectExpression') {
      object = true
      break
    }
  } while (cursor.next())
  if (!object || !cursor.firstChild()) return members
  do {
    if (cursor.name !== 'Property') continue
    const property = cursor.node
    const name = property.getChild('PropertyDefinition') ?? property.getChild('String')
    if (name) members.add(wrapped.slice(name.from, name.to).replace(/^['"]|['"]$/g, ''))
  } while (cursor.nextSibling())
  return members
}
