import { makeNode } from '../../editor/src/scenes/nodeDefaults'
import { ROOT_ID } from '../../editor/src/scenes/nodeIds'
import { readSceneDocument, writeSceneDocument } from '../../editor/src/scenes/sceneDocument'
import type { CssGroup, CssState, KeyedAnimation, NodeEvent, NodeType, SceneDocument, SceneNode, SceneVarDefinition } from '../../editor/src/scenes/sceneTypes'
import { stableUuid } from './stableIds'

// Scenes of the templates are put together from the editor's own node factory, so they always have
// the fields, defaults and ID forms that the scene editor itself would write.

export interface NodeOptions {
  name: string
  /** A reference ID: the node becomes reachable from the script as `this.dom.<ref>`. */
  ref?: string
  x?: number
  y?: number
  w?: number
  h?: number
  visible?: boolean
  opacity?: number
  zIndex?: number
  rotation?: number
  /** Type-specific props, merged over the type's defaults. */
  props?: Record<string, unknown>
  css?: string[]
  groups?: CssGroup[]
  states?: CssState[]
  events?: NodeEvent[]
  children?: SceneNode[]
}

export interface RootOptions {
  description: string
  bgColor?: string
  css?: string[]
  animations?: KeyedAnimation[]
  sceneVars?: SceneVarDefinition[]
  subScene?: boolean
  /** Members of the scene object, as an author types them in the script editor. */
  script?: string
  children: SceneNode[]
}

export class SceneDraft {
  private made = 0

  /** `seed` names the scene within its template; node IDs are derived from it. */
  constructor(private readonly seed: string) {}

  node(type: NodeType, o: NodeOptions): SceneNode {
    const n = makeNode(type, o.x ?? 0, o.y ?? 0, null, stableUuid(`${this.seed}#${this.made++}`))
    n.name = o.name
    if (o.w !== undefined) n.w = o.w
    if (o.h !== undefined) n.h = o.h
    if (o.visible !== undefined) n.visible = o.visible
    if (o.opacity !== undefined) n.opacity = o.opacity
    if (o.zIndex !== undefined) n.zIndex = o.zIndex
    if (o.rotation !== undefined) n.rotation = o.rotation
    Object.assign(n.props, o.props ?? {})
    if (o.css?.length) n.props.css = o.css
    if (o.groups?.length) n.props.groups = o.groups
    if (o.states?.length) n.props.states = o.states
    if (o.events?.length) n.props.events = o.events
    if (o.ref) {
      n.id = o.ref
      n.props.referenceable = true
    }
    n.children = o.children ?? []
    return n
  }

  /** The scene file's text, as the scene editor saves it. */
  sceneFile(name: string, o: RootOptions): string {
    const root = makeNode('container', 0, 0, null, stableUuid(`${this.seed}#root`))
    root.id = ROOT_ID
    root.name = name
    root.w = 1280
    root.h = 720
    const props: Record<string, unknown> = { bgColor: o.bgColor ?? 'rgba(1, 1, 1, 0)' }
    if (o.subScene) props.subScene = true
    if (o.css?.length) props.css = o.css
    if (o.animations?.length) props.animations = o.animations
    if (o.sceneVars?.length) props.sceneVars = o.sceneVars
    props.script = o.script ?? ''
    props.scriptRef = ''
    root.props = props
    root.children = o.children
    const document: SceneDocument = { version: 1, name, description: o.description, refImage: { path: '' }, root }
    // Read back as the editor would, so the file holds exactly what a save from the editor holds.
    const read = readSceneDocument(writeSceneDocument(document))
    if (!read.ok) throw new Error(`scene "${name}" does not read back: ${read.error}`)
    if (read.warnings.length) throw new Error(`scene "${name}" reads back with warnings: ${read.warnings.join('; ')}`)
    return writeSceneDocument(read.document)
  }
}

/** Script text: the members as written, with the leading indentation of the template literal removed. */
export function script(text: string): string {
  const lines = text.replace(/^\n/, '').replace(/\s+$/, '').split('\n')
  const indent = Math.min(...lines.filter((l) => l.trim()).map((l) => /^\t*/.exec(l)![0].length))
  return lines.map((l) => l.slice(indent)).join('\n')
}
