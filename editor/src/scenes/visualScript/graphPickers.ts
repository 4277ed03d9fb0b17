// What the pickers inside graph nodes offer: the scene's nodes a Scene Node can act on, the actions
// each kind of node has, and the states and variables to choose from.

import { ROOT_ID } from '../nodeIds'
import type { CssState, SceneNode, SceneVarDefinition } from '../sceneTypes'
import type { GraphNode, ScriptGraph } from './graphModel'

export interface TargetChoice {
  id: string
  name: string
  type: string
}

/** The scene root, then every animator, particles or referenceable node (Scene Instances are not entered). */
export function sceneTargets(root: SceneNode): TargetChoice[] {
  const out: TargetChoice[] = [{ id: ROOT_ID, name: '', type: 'container' }]
  const visit = (node: SceneNode) => {
    for (const child of node.children ?? []) {
      if (child.type === 'animator' || child.type === 'particles' || child.props?.referenceable === true) out.push({ id: child.id, name: child.name, type: child.type })
      if (child.type !== 'scene') visit(child)
    }
  }
  visit(root)
  return out
}

const COMMON = ['hide', 'show', 'toggleVisibility', 'disableEvents', 'enableEvents', 'setState']
const BY_TYPE: Record<string, string[]> = {
  animator: ['play', 'pause', 'resume', 'stop', 'restart'],
  particles: ['start', 'stop', 'pause', 'resume', 'burst'],
  video: ['playVideo', 'pauseVideo', 'setCurrentTime', 'setVolume', 'mute', 'unmute'],
  slider: ['setValue'],
  textinput: ['setValue', 'focus', 'blur'],
  button: ['click', 'disable', 'enable'],
  image: ['setSrc'],
  text: ['setText'],
}

export function actionsFor(type: string): string[] {
  return [...COMMON, ...(BY_TYPE[type] ?? [])]
}

/** The catalogue key of an argument field's placeholder. */
export function argumentPlaceholder(action: string): string {
  const keys: Record<string, string> = { burst: 'count', setCurrentTime: 'seconds', setVolume: 'volume', setValue: 'value', setSrc: 'imagePath', setText: 'text' }
  return `visualScript.argument.${keys[action] ?? 'clipName'}`
}

export function statesOf(node: SceneNode | null): string[] {
  const states = node?.props?.states
  return Array.isArray(states) ? (states as CssState[]).map((s) => s?.name).filter((n): n is string => typeof n === 'string' && n !== '') : []
}

export function sceneVariableDefinitions(root: SceneNode): SceneVarDefinition[] {
  const vars = root.props.sceneVars
  return Array.isArray(vars) ? (vars as SceneVarDefinition[]).filter((v) => !!v && typeof v.key === 'string' && v.key !== '') : []
}

export function sceneVariableNames(root: SceneNode): string[] {
  return sceneVariableDefinitions(root).map((v) => v.key)
}

export function customFunctions(graph: ScriptGraph): GraphNode[] {
  return graph.nodes.filter((n) => n.data.nodeType === 'customFunction')
}
