// Turns a graph into scene-script text: one member per entry node, statements following the
// execution wires, values following the data wires. The text is for the author to read and copy;
// the scene's script stays what runs.

import { domKey } from '../nodeIds'
import { ROOT_ID } from '../nodeIds'
import { nodeSpec } from './graphCatalogue'
import { NUMERIC_ARGUMENT_ACTIONS, portKind, type GraphEdge, type GraphNode, type ScriptGraph } from './graphModel'

const LIFECYCLE: Record<string, { comment: string; method: string }> = {
  onEnter: { comment: '// On Enter', method: 'onEnter' },
  onStart: { comment: '// On Start', method: 'onStart' },
  onExit: { comment: '// On Exit', method: 'onExit' },
}

const IDENTIFIER = /^[A-Za-z_$][\w$]*$/

/** A Custom Function's member name: its label with everything a name cannot hold turned into "_". */
export function functionName(label: string): string {
  const name = label.trim().replace(/[^\w$]/g, '_')
  return !name ? '_' : /^\d/.test(name) ? `_${name}` : name
}

// Store variables are read and written through `vars`, scene variables through `sceneVars`; a member
// that uses them defines them first, so the text runs as it stands once pasted into the script.
const STORE_VARS = 'const vars = new Proxy({}, { get: (_, key) => Store.Get(key), set: (_, key, value) => (Store.Set(key, value), true) });'
const SCENE_VARS = 'const sceneVars = this.vars;'

function variableText(node: GraphNode): string | null {
  const name = node.data.varName ?? ''
  if (!name) return null
  const holder = node.data.varScope === 'scene' ? 'sceneVars' : 'vars'
  return IDENTIFIER.test(name) ? `${holder}.${name}` : `${holder}[${JSON.stringify(name)}]`
}

function argumentLiteral(action: string, text: string): string | null {
  if (text === '') return null
  if (!NUMERIC_ARGUMENT_ACTIONS.has(action)) return JSON.stringify(text)
  const n = Number(text.trim())
  return text.trim() !== '' && Number.isFinite(n) ? String(n) : `Number(${JSON.stringify(text)})`
}

export function generateCode(graph: ScriptGraph): string {
  const byId = new Map(graph.nodes.map((n) => [n.id, n]))
  const execFrom = new Map<string, GraphEdge>()
  const dataInto = new Map<string, GraphEdge>()
  for (const e of graph.edges) {
    if (portKind(e.sourceHandle) === 'exec') execFrom.set(`${e.source}|${e.sourceHandle}`, e)
    else dataInto.set(`${e.target}|${e.targetHandle}`, e)
  }
  const members: string[] = []
  for (const node of graph.nodes) {
    const type = node.data.nodeType
    const lifecycle = LIFECYCLE[type]
    if (!lifecycle && type !== 'customFunction') continue
    const member = new Member(byId, execFrom, dataInto)
    const body = member.chain(node, 'out', 1, new Set([node.id]))
    const head = lifecycle ? [lifecycle.comment, `async ${lifecycle.method}() {`] : [`// ${node.data.label}`, `async ${functionName(node.data.label)}() {`]
    const preamble = [member.usesStore ? `  ${STORE_VARS}` : null, member.usesScene ? `  ${SCENE_VARS}` : null].filter((l): l is string => l !== null)
    members.push([...head, ...preamble, ...body, '},'].join('\n'))
  }
  return members.join('\n\n')
}

/** The generation of one member: its statements, and the values it computed (each once). */
class Member {
  usesStore = false
  usesScene = false
  private values = new Map<string, string>()
  private loops = 0

  constructor(
    private byId: Map<string, GraphNode>,
    private execFrom: Map<string, GraphEdge>,
    private dataInto: Map<string, GraphEdge>,
  ) {}

  /** The statements that follow an execution output; a node already on the way ends the chain (no endless loops). */
  chain(from: GraphNode, output: string, depth: number, onPath: Set<string>): string[] {
    const edge = this.execFrom.get(`${from.id}|exec-out-${output}`)
    const next = edge && this.byId.get(edge.target)
    if (!next || onPath.has(next.id)) return []
    const path = new Set(onPath).add(next.id)
    return this.statement(next, depth, path)
  }

  private input(node: GraphNode, port: string, seen = new Set<string>()): string {
    const edge = this.dataInto.get(`${node.id}|data-in-${port}`)
    const source = edge && this.byId.get(edge.source)
    if (!edge || !source || seen.has(source.id)) return 'undefined'
    const key = `${edge.source}|${edge.sourceHandle}`
    const known = this.values.get(key)
    if (known !== undefined) return known
    const value = this.expression(source, edge.sourceHandle.slice('data-out-'.length), new Set(seen).add(node.id))
    this.values.set(key, value)
    return value
  }

  private expression(node: GraphNode, output: string, seen: Set<string>): string {
    const d = node.data
    if (d.nodeType === 'getVar') return this.variable(node) ?? 'undefined'
    if (d.nodeType === 'loop' || d.nodeType === 'forEach') return this.values.get(`${node.id}|data-out-${output}`) ?? 'undefined'
    const runtime = nodeSpec(d.nodeType)?.runtime
    if (!runtime) return 'undefined'
    if (runtime.constant) return runtime.call
    const args = d.dataIn.map((p) => this.input(node, p.id, seen))
    return `${runtime.call}(${args.join(', ')})`
  }

  private variable(node: GraphNode): string | null {
    const text = variableText(node)
    if (text && node.data.varScope === 'scene') this.usesScene = true
    else if (text) this.usesStore = true
    return text
  }

  private statement(node: GraphNode, depth: number, onPath: Set<string>): string[] {
    const pad = '  '.repeat(depth)
    const d = node.data
    const rest = () => this.chain(node, 'out', depth, onPath)
    switch (d.nodeType) {
      case 'setVar': {
        const target = this.variable(node)
        return target ? [`${pad}${target} = ${this.input(node, 'value')};`, ...rest()] : rest()
      }
      case 'branch':
        return [
          `${pad}if (${this.input(node, 'condition')}) {`,
          ...this.chain(node, 'True', depth + 1, onPath),
          `${pad}} else {`,
          ...this.chain(node, 'False', depth + 1, onPath),
          `${pad}}`,
        ]
      case 'sequence':
        return [...this.chain(node, '1', depth, onPath), ...this.chain(node, '2', depth, onPath)]
      case 'wait':
        return [`${pad}await delay(${this.input(node, 'seconds')} * 1000);`, ...rest()]
      case 'loop':
      case 'forEach':
        return this.loop(node, depth, onPath)
      case 'callFunction': {
        const fn = d.targetFunctionId ? this.byId.get(d.targetFunctionId) : undefined
        const call = fn?.data.nodeType === 'customFunction' ? [`${pad}await this.${functionName(fn.data.label)}();`] : []
        return [...call, ...rest()]
      }
      case 'sceneNode':
        return [...this.sceneNode(node, pad), ...rest()]
    }
    const runtime = nodeSpec(d.nodeType)?.runtime
    // A node without a generator ends the chain.
    if (!runtime || d.dataOut.length > 0) return []
    const args = d.dataIn.map((p) => this.input(node, p.id))
    return [`${pad}${runtime.awaited ? 'await ' : ''}${runtime.call}(${args.join(', ')});`, ...rest()]
  }

  private loop(node: GraphNode, depth: number, onPath: Set<string>): string[] {
    const pad = '  '.repeat(depth)
    const n = ++this.loops
    const index = `index${n}`
    this.values.set(`${node.id}|data-out-index`, index)
    let head: string
    if (node.data.nodeType === 'loop') {
      head = `${pad}for (let ${index} = 0; ${index} < ${this.input(node, 'count')}; ${index}++) {`
    } else {
      const element = `element${n}`
      this.values.set(`${node.id}|data-out-element`, element)
      head = `${pad}for (const [${index}, ${element}] of Array.from(${this.input(node, 'array')} ?? []).entries()) {`
    }
    return [head, ...this.chain(node, 'Loop Body', depth + 1, onPath), `${pad}}`, ...this.chain(node, 'Completed', depth, onPath)]
  }

  private sceneNode(node: GraphNode, pad: string): string[] {
    const { targetId = '', action = '', stateName = '', actionArg = '' } = node.data
    if (!targetId || !action) return []
    const element = targetId === ROOT_ID ? 'this.root' : `this.dom.${domKey(targetId)}`
    const wired = this.dataInto.has(`${node.id}|data-in-actionArg`)
    const arg = wired ? this.input(node, 'actionArg') : argumentLiteral(action, actionArg)
    const assign = (field: string, value: string) => [`${pad}${element}.${field} = ${value};`]
    switch (action) {
      case 'setState':
        return [`${pad}${element}.setState(${JSON.stringify(stateName)});`]
      case 'setCurrentTime':
        return assign('currentTime', arg ?? 'undefined')
      case 'setVolume':
        return assign('volume', arg ?? 'undefined')
      case 'setValue':
        return assign('value', arg ?? 'undefined')
      case 'setSrc':
        return assign('src', arg ?? 'undefined')
      case 'setText':
        return assign('textContent', arg ?? 'undefined')
      case 'mute':
      case 'unmute':
        return assign('muted', String(action === 'mute'))
      case 'disable':
      case 'enable':
        return assign('disabled', String(action === 'disable'))
      case 'playVideo':
        return [`${pad}${element}.play();`]
      case 'pauseVideo':
        return [`${pad}${element}.pause();`]
      default:
        return [`${pad}${element}.${action}(${arg ?? ''});`]
    }
  }
}
