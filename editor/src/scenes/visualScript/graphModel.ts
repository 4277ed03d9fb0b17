// The visual script graph as stored in the scene root's `scriptGraph`: nodes with their ports, and
// execution and data wires between ports. Reading a stored graph keeps what is whole and drops the
// rest; wiring refuses what code generation could not turn into sound code.

import { isPlainObject } from '@/kit/plainValues'
import { ENTRY_TYPES, nodeSpec, type Category, type DataPort, type DataType } from './graphCatalogue'

export interface GraphNodeData {
  nodeType: string
  label: string
  category: Category
  execIn: boolean
  execOut: string[]
  dataIn: DataPort[]
  dataOut: DataPort[]
  varScope?: 'store' | 'scene'
  varName?: string
  targetId?: string
  action?: string
  stateName?: string
  actionArg?: string
  targetFunctionId?: string
}

export interface GraphNode {
  id: string
  position: { x: number; y: number }
  data: GraphNodeData
}

export interface GraphEdge {
  id: string
  source: string
  sourceHandle: string
  target: string
  targetHandle: string
}

export interface ScriptGraph {
  nodes: GraphNode[]
  edges: GraphEdge[]
}

// A stored graph comes from a file anyone may have edited: bounded before it is drawn.
export const MAX_NODES = 2000
export const MAX_EDGES = 6000
const MAX_TEXT = 500

const shortId = () => crypto.randomUUID().slice(0, 8)
export const newNodeId = () => `sgn-${shortId()}`
export const newEdgeId = () => `sge-${shortId()}`

export function emptyGraph(): ScriptGraph {
  return { nodes: [], edges: [] }
}

/** A new node of a catalogue type with its top-left corner at a graph position. */
export function makeNode(type: string, position: { x: number; y: number }, label?: string): GraphNode {
  const spec = nodeSpec(type)
  if (!spec) throw new Error(`unknown graph node type "${type}"`)
  const data: GraphNodeData = {
    nodeType: type,
    label: label ?? spec.label,
    category: spec.category,
    execIn: spec.execIn,
    execOut: [...spec.execOut],
    dataIn: spec.dataIn.map((p) => ({ ...p })),
    dataOut: spec.dataOut.map((p) => ({ ...p })),
  }
  if (type === 'getVar' || type === 'setVar') {
    data.varScope = 'store'
    data.varName = ''
  }
  if (type === 'sceneNode') Object.assign(data, { targetId: '', action: '', stateName: '', actionArg: '' })
  if (type === 'callFunction') data.targetFunctionId = ''
  return { id: newNodeId(), position: { x: Math.round(position.x), y: Math.round(position.y) }, data }
}

// ---- reading a stored graph --------------------------------------------------------------------

const text = (v: unknown): v is string => typeof v === 'string' && v.length <= MAX_TEXT
const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v)

export interface ReadGraph {
  graph: ScriptGraph
  /** Nodes and wires left out because they were damaged or pointed nowhere. */
  dropped: number
  /** The value was no graph at all (or was too large) and an empty one replaces it. */
  replaced: boolean
}

/**
 * The graph held in a stored value. Ports come from the catalogue, not from the file: a node's
 * wiring cannot be widened by editing its stored ports. Optional picker fields keep their text.
 */
export function readGraph(value: unknown): ReadGraph {
  if (!isPlainObject(value) || !Array.isArray(value.nodes) || !Array.isArray(value.edges) || value.nodes.length > MAX_NODES || value.edges.length > MAX_EDGES) {
    return { graph: emptyGraph(), dropped: 0, replaced: true }
  }
  let dropped = 0
  const nodes: GraphNode[] = []
  const seen = new Set<string>()
  for (const raw of value.nodes) {
    const node = readNode(raw)
    if (!node || seen.has(node.id)) {
      dropped++
      continue
    }
    seen.add(node.id)
    nodes.push(node)
  }
  const edges: GraphEdge[] = []
  const seenEdges = new Set<string>()
  const byId = new Map(nodes.map((n) => [n.id, n]))
  for (const raw of value.edges) {
    if (!isPlainObject(raw) || !text(raw.id) || !text(raw.source) || !text(raw.sourceHandle) || !text(raw.target) || !text(raw.targetHandle) || seenEdges.has(raw.id)) {
      dropped++
      continue
    }
    const edge: GraphEdge = { id: raw.id, source: raw.source, sourceHandle: raw.sourceHandle, target: raw.target, targetHandle: raw.targetHandle }
    const source = byId.get(edge.source)
    const target = byId.get(edge.target)
    if (!source || !target || !outputPort(source, edge.sourceHandle) || !inputPort(target, edge.targetHandle) || portKind(edge.sourceHandle) !== portKind(edge.targetHandle)) {
      dropped++
      continue
    }
    seenEdges.add(edge.id)
    edges.push(edge)
  }
  return { graph: { nodes, edges }, dropped, replaced: false }
}

function readNode(raw: unknown): GraphNode | null {
  if (!isPlainObject(raw) || !text(raw.id) || !raw.id || !isPlainObject(raw.position) || !isPlainObject(raw.data)) return null
  const { x, y } = raw.position
  const data = raw.data
  if (!finite(x) || !finite(y) || !text(data.nodeType) || !nodeSpec(data.nodeType)) return null
  const node = makeNode(data.nodeType, { x, y })
  node.id = raw.id
  node.position = { x, y }
  if (text(data.label) && data.label.trim()) node.data.label = data.label
  if (data.nodeType === 'getVar' || data.nodeType === 'setVar') {
    node.data.varScope = data.varScope === 'scene' ? 'scene' : 'store'
    node.data.varName = text(data.varName) ? data.varName : ''
  }
  if (data.nodeType === 'sceneNode') {
    for (const key of ['targetId', 'action', 'stateName', 'actionArg'] as const) node.data[key] = text(data[key]) ? data[key] : ''
  }
  if (data.nodeType === 'callFunction') node.data.targetFunctionId = text(data.targetFunctionId) ? data.targetFunctionId : ''
  return node
}

// ---- ports -------------------------------------------------------------------------------------

export type PortKind = 'exec' | 'data'

export const portKind = (handle: string): PortKind => (handle.startsWith('exec-') ? 'exec' : 'data')

/** Scene Node actions whose argument is a number rather than a text. */
export const NUMERIC_ARGUMENT_ACTIONS = new Set(['setCurrentTime', 'setVolume', 'burst'])
/** Scene Node actions that take an argument (field and data input). */
export const ARGUMENT_ACTIONS = new Set(['play', 'restart', 'burst', 'setCurrentTime', 'setVolume', 'setValue', 'setSrc', 'setText'])

/** The data inputs a node has now: its catalogue inputs, plus a Scene Node's argument. */
export function dataInputs(node: GraphNode): DataPort[] {
  if (node.data.nodeType === 'sceneNode' && ARGUMENT_ACTIONS.has(node.data.action ?? '')) {
    return [{ id: 'actionArg', label: 'argument', dataType: NUMERIC_ARGUMENT_ACTIONS.has(node.data.action ?? '') ? 'number' : 'string' }]
  }
  return node.data.dataIn
}

export function inputPort(node: GraphNode, handle: string): { kind: PortKind; port?: DataPort } | null {
  if (handle === 'exec-in') return node.data.execIn ? { kind: 'exec' } : null
  if (!handle.startsWith('data-in-')) return null
  const port = dataInputs(node).find((p) => `data-in-${p.id}` === handle)
  return port ? { kind: 'data', port } : null
}

export function outputPort(node: GraphNode, handle: string): { kind: PortKind; port?: DataPort } | null {
  if (handle.startsWith('exec-out-')) return node.data.execOut.some((o) => `exec-out-${o}` === handle) ? { kind: 'exec' } : null
  if (!handle.startsWith('data-out-')) return null
  const port = node.data.dataOut.find((p) => `data-out-${p.id}` === handle)
  return port ? { kind: 'data', port } : null
}

/** The variables a Get/Set Variable node can name, with the types their values have. */
export interface VariableTypes {
  /** Project (Store) variables by name, with their starting values. */
  store: Record<string, unknown>
  /** Scene variables by key, with their declared type ("string", "number", "bool", "file"). */
  scene: Record<string, string>
}

/** The type of a variable: scene variables by their declared type, project variables by their value. */
export function variableType(node: GraphNode, vars: VariableTypes | undefined): DataType {
  const name = node.data.varName ?? ''
  if (!vars || !name) return 'any'
  if (node.data.varScope === 'scene') {
    const declared = vars.scene[name]
    return declared === 'bool' ? 'boolean' : declared === 'number' ? 'number' : declared === 'string' ? 'string' : 'any'
  }
  if (!(name in vars.store)) return 'any'
  const value = vars.store[name]
  if (Array.isArray(value)) return 'array'
  return typeof value === 'boolean' ? 'boolean' : typeof value === 'number' ? 'number' : typeof value === 'string' ? 'string' : 'any'
}

/** A data port's type now: a variable node's value port takes the variable's type. */
export function portType(node: GraphNode, port: DataPort, vars?: VariableTypes): DataType {
  return (node.data.nodeType === 'getVar' || node.data.nodeType === 'setVar') && port.id === 'value' ? variableType(node, vars) : port.dataType
}

/** Whether a value of one type may feed an input of another: "any" fits everything, numbers and truth values read as text. */
export function typesFit(from: DataType, to: DataType): boolean {
  if (from === 'any' || to === 'any' || from === to) return true
  return to === 'string' && (from === 'number' || from === 'boolean')
}

// ---- wiring ------------------------------------------------------------------------------------

export interface PortRef {
  node: string
  handle: string
}

export type WireRefusal = 'samePort' | 'direction' | 'kind' | 'type' | 'cycle' | 'missing'
export type WireCheck = { ok: true; edge: Omit<GraphEdge, 'id'> } | { ok: false; reason: WireRefusal }

const isOutput = (handle: string) => handle.startsWith('exec-out-') || handle.startsWith('data-out-')

/** Whether a wire may join two ports (in either order of pressing); the wire runs output → input. */
export function checkWire(graph: ScriptGraph, a: PortRef, b: PortRef, vars?: VariableTypes): WireCheck {
  if (a.node === b.node && a.handle === b.handle) return { ok: false, reason: 'samePort' }
  if (isOutput(a.handle) === isOutput(b.handle)) return { ok: false, reason: 'direction' }
  const [from, to] = isOutput(a.handle) ? [a, b] : [b, a]
  const source = graph.nodes.find((n) => n.id === from.node)
  const target = graph.nodes.find((n) => n.id === to.node)
  const out = source && outputPort(source, from.handle)
  const inp = target && inputPort(target, to.handle)
  if (!out || !inp) return { ok: false, reason: 'missing' }
  if (out.kind !== inp.kind) return { ok: false, reason: 'kind' }
  if (out.kind === 'data') {
    if (out.port && inp.port && !typesFit(portType(source, out.port, vars), portType(target, inp.port, vars))) return { ok: false, reason: 'type' }
    if (dependsOn(graph, from.node, to.node)) return { ok: false, reason: 'cycle' }
  }
  return { ok: true, edge: { source: from.node, sourceHandle: from.handle, target: to.node, targetHandle: to.handle } }
}

/** Whether a node's value is computed from another's, following data wires back from its inputs (itself included). */
function dependsOn(graph: ScriptGraph, nodeId: string, on: string): boolean {
  const seen = new Set<string>()
  const stack = [nodeId]
  while (stack.length) {
    const id = stack.pop()!
    if (id === on) return true
    if (seen.has(id)) continue
    seen.add(id)
    for (const e of graph.edges) if (e.target === id && portKind(e.targetHandle) === 'data') stack.push(e.source)
  }
  return false
}

/**
 * Joins two ports. A new wire from an execution output replaces that output's wire, a data input
 * takes one wire (the newest), and a wire already present is left alone. Returns the refusal, if any.
 */
export function connect(graph: ScriptGraph, a: PortRef, b: PortRef, vars?: VariableTypes): WireRefusal | null {
  const check = checkWire(graph, a, b, vars)
  if (!check.ok) return check.reason
  const e = check.edge
  if (graph.edges.some((x) => x.source === e.source && x.sourceHandle === e.sourceHandle && x.target === e.target && x.targetHandle === e.targetHandle)) return null
  const replaced = (x: GraphEdge) =>
    portKind(e.sourceHandle) === 'exec' ? x.source === e.source && x.sourceHandle === e.sourceHandle : x.target === e.target && x.targetHandle === e.targetHandle
  graph.edges = graph.edges.filter((x) => !replaced(x))
  graph.edges.push({ id: newEdgeId(), ...e })
  return null
}

/** Deletes a node, its wires, and Call Function targets that named it. */
export function deleteNode(graph: ScriptGraph, id: string): void {
  graph.nodes = graph.nodes.filter((n) => n.id !== id)
  graph.edges = graph.edges.filter((e) => e.source !== id && e.target !== id)
  for (const n of graph.nodes) if (n.data.nodeType === 'callFunction' && n.data.targetFunctionId === id) n.data.targetFunctionId = ''
}

export function deleteEdge(graph: ScriptGraph, id: string): void {
  graph.edges = graph.edges.filter((e) => e.id !== id)
}

/** Drops wires into a Scene Node's argument that its new action no longer has. */
export function pruneDanglingWires(graph: ScriptGraph): void {
  const byId = new Map(graph.nodes.map((n) => [n.id, n]))
  graph.edges = graph.edges.filter((e) => {
    const s = byId.get(e.source)
    const t = byId.get(e.target)
    return !!s && !!t && !!outputPort(s, e.sourceHandle) && !!inputPort(t, e.targetHandle)
  })
}

export const isEntry = (node: GraphNode) => ENTRY_TYPES.has(node.data.nodeType)

// ---- layout (graph units) ------------------------------------------------------------------------

export const NODE_WIDTH = 190
const HEADER = 26
const EXEC_ROW = 22
const PICKER_ROW = 24
const DATA_ROW = 22

export interface NodeLayout {
  height: number
  execBlock: { top: number; rows: number }
  pickerTop: number
  pickerRows: number
  ports: { handle: string; side: 'left' | 'right'; y: number; label: string; kind: PortKind; dataType?: DataType }[]
}

export function pickerRows(node: GraphNode): number {
  const d = node.data
  if (d.nodeType === 'getVar' || d.nodeType === 'setVar') return 2
  if (d.nodeType === 'callFunction') return 1
  if (d.nodeType === 'sceneNode') return 2 + (d.action === 'setState' || ARGUMENT_ACTIONS.has(d.action ?? '') ? 1 : 0)
  return 0
}

export function layoutNode(node: GraphNode, vars?: VariableTypes): NodeLayout {
  const d = node.data
  const hasExec = d.execIn || d.execOut.length > 0
  const execRows = hasExec ? Math.max(1, d.execOut.length) : 0
  const ports: NodeLayout['ports'] = []
  let y = HEADER
  if (d.execIn) ports.push({ handle: 'exec-in', side: 'left', y: y + (execRows * EXEC_ROW) / 2, label: '', kind: 'exec' })
  d.execOut.forEach((o, i) => ports.push({ handle: `exec-out-${o}`, side: 'right', y: y + i * EXEC_ROW + EXEC_ROW / 2, label: d.execOut.length > 1 ? o : '', kind: 'exec' }))
  y += execRows * EXEC_ROW
  const pickerTop = y
  const rows = pickerRows(node)
  y += rows * PICKER_ROW
  const argumentRow = d.nodeType === 'sceneNode' && ARGUMENT_ACTIONS.has(d.action ?? '')
  for (const p of dataInputs(node)) {
    if (argumentRow) {
      ports.push({ handle: `data-in-${p.id}`, side: 'left', y: pickerTop + 2 * PICKER_ROW + PICKER_ROW / 2, label: '', kind: 'data', dataType: p.dataType })
      continue
    }
    ports.push({ handle: `data-in-${p.id}`, side: 'left', y: y + DATA_ROW / 2, label: p.label, kind: 'data', dataType: portType(node, p, vars) })
    y += DATA_ROW
  }
  for (const p of d.dataOut) {
    ports.push({ handle: `data-out-${p.id}`, side: 'right', y: y + DATA_ROW / 2, label: p.label, kind: 'data', dataType: portType(node, p, vars) })
    y += DATA_ROW
  }
  return { height: Math.max(34, y + 8), execBlock: { top: HEADER, rows: execRows }, pickerTop, pickerRows: rows, ports }
}

/** Where a port sits in graph units. */
export function portPosition(node: GraphNode, handle: string): { x: number; y: number } | null {
  const port = layoutNode(node).ports.find((p) => p.handle === handle)
  if (!port) return null
  return { x: node.position.x + (port.side === 'left' ? 0 : NODE_WIDTH), y: node.position.y + port.y }
}

/** The SVG path of a wire: a horizontal cubic curve, handles half the horizontal distance, at most 120. */
export function wirePath(a: { x: number; y: number }, b: { x: number; y: number }): string {
  const h = Math.min(120, Math.abs(b.x - a.x) / 2)
  return `M ${a.x} ${a.y} C ${a.x + h} ${a.y}, ${b.x - h} ${b.y}, ${b.x} ${b.y}`
}
