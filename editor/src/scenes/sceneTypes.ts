// The in-memory shape of a scene document (.zvsc). Props stay open records: older files carry keys
// nothing reads any more, and those must survive a read and a write unchanged.

export type NodeType =
  | 'container'
  | 'text'
  | 'image'
  | 'video'
  | 'button'
  | 'slider'
  | 'checkbox'
  | 'textinput'
  | 'scene'
  | 'scene3d'
  | 'spine'
  | 'marker'
  | 'animator'
  | 'particles'

export type NodeProps = Record<string, unknown>

export interface SceneNode {
  name: string
  id: string
  type: string
  visible: boolean
  userSelect: boolean
  x: number
  y: number
  w: number
  h: number
  rotation: number
  scaleX?: number
  scaleY?: number
  skewX?: number
  skewY?: number
  originX?: number
  originY?: number
  opacity: number
  zIndex: number
  props: NodeProps
  children: SceneNode[]
  locked?: boolean
  xUnit?: string
  yUnit?: string
  wUnit?: string
  hUnit?: string
  [unknownField: string]: unknown
}

export interface SceneDocument {
  version: number
  name: string
  description: string
  refImage: { path: string }
  root: SceneNode
}

export interface CssGroup {
  selector: string
  css: string[]
}

export interface CssState {
  name: string
  css: string[]
}

export interface NodeEvent {
  event: string
  handler: string
}

export interface KeyedAnimation {
  key: string
  animation: string
}

export interface SceneVarDefinition {
  key: string
  type: 'string' | 'number' | 'bool' | 'file'
  fileType?: 'chapter' | 'scene' | 'image' | 'audio' | 'character'
  default?: unknown
}

export const DOM_EVENTS = [
  'click',
  'mouseenter',
  'mouseleave',
  'mousedown',
  'mouseup',
  'contextmenu',
  'focus',
  'blur',
  'keydown',
  'keyup',
] as const
