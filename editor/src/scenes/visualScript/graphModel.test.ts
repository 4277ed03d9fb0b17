import { describe, expect, test } from 'vitest'
import { connect, deleteNode, emptyGraph, layoutNode, makeNode, readGraph, variableType, type ScriptGraph, type VariableTypes } from './graphModel'

function fixture() {
  const g: ScriptGraph = emptyGraph()
  const start = makeNode('onStart', { x: 0, y: 0 })
  const log = makeNode('utilLog', { x: 300, y: 0 })
  const warn = makeNode('utilLogWarning', { x: 300, y: 100 })
  const abs = makeNode('mathAbs', { x: 0, y: 200 })
  const max = makeNode('mathMax', { x: 0, y: 300 })
  const branch = makeNode('branch', { x: 0, y: 400 })
  const platform = makeNode('appGetPlatform', { x: 0, y: 500 })
  const fn = makeNode('customFunction', { x: 0, y: 600 }, 'giveItem')
  const call = makeNode('callFunction', { x: 0, y: 700 })
  call.data.targetFunctionId = fn.id
  g.nodes.push(start, log, warn, abs, max, branch, platform, fn, call)
  return { g, start, log, warn, abs, max, branch, platform, fn, call }
}

describe('wiring', () => {
  test('refuses joins that code generation could not honour', () => {
    const { g, start, log, abs, max, branch, platform } = fixture()
    connect(g, { node: abs.id, handle: 'data-out-result' }, { node: max.id, handle: 'data-in-a' })
    const cases: [string, [string, string], [string, string], string][] = [
      ['the same port', [log.id, 'exec-in'], [log.id, 'exec-in'], 'samePort'],
      ['two inputs', [log.id, 'exec-in'], [abs.id, 'data-in-x'], 'direction'],
      ['execution into data', [start.id, 'exec-out-out'], [log.id, 'data-in-message'], 'kind'],
      ['data into execution', [abs.id, 'data-out-result'], [log.id, 'exec-in'], 'kind'],
      ['text into a number', [platform.id, 'data-out-result'], [abs.id, 'data-in-x'], 'type'],
      ['a number into a condition', [abs.id, 'data-out-result'], [branch.id, 'data-in-condition'], 'type'],
      ['a value into its own input', [abs.id, 'data-out-result'], [abs.id, 'data-in-x'], 'cycle'],
      ['a value into what it is made from', [max.id, 'data-out-result'], [abs.id, 'data-in-x'], 'cycle'],
      ['a port the node lacks', [start.id, 'exec-out-True'], [log.id, 'exec-in'], 'missing'],
    ]
    for (const [name, a, b, reason] of cases) {
      const before = JSON.stringify(g.edges)
      expect(connect(g, { node: a[0], handle: a[1] }, { node: b[0], handle: b[1] }), name).toBe(reason)
      expect(JSON.stringify(g.edges), name).toBe(before)
    }
  })

  test('joins in either order of pressing; an execution output and a data input each keep one wire', () => {
    const { g, start, log, warn, abs, max } = fixture()
    expect(connect(g, { node: log.id, handle: 'exec-in' }, { node: start.id, handle: 'exec-out-out' })).toBeNull()
    expect(g.edges).toMatchObject([{ source: start.id, sourceHandle: 'exec-out-out', target: log.id, targetHandle: 'exec-in' }])
    expect(g.edges[0]!.id).toMatch(/^sge-[0-9a-f]{8}$/)
    connect(g, { node: start.id, handle: 'exec-out-out' }, { node: warn.id, handle: 'exec-in' })
    expect(g.edges.map((e) => e.target)).toEqual([warn.id])

    connect(g, { node: abs.id, handle: 'data-out-result' }, { node: log.id, handle: 'data-in-message' })
    connect(g, { node: abs.id, handle: 'data-out-result' }, { node: log.id, handle: 'data-in-message' })
    expect(g.edges).toHaveLength(2)
    connect(g, { node: max.id, handle: 'data-out-result' }, { node: log.id, handle: 'data-in-message' })
    expect(g.edges.filter((e) => e.target === log.id).map((e) => e.source)).toEqual([max.id])
    // One output may feed several inputs.
    connect(g, { node: max.id, handle: 'data-out-result' }, { node: warn.id, handle: 'data-in-message' })
    expect(g.edges.filter((e) => e.source === max.id)).toHaveLength(2)
  })

  test("a variable node's value port takes the variable's type", () => {
    const vars: VariableTypes = { store: { score: 3, seen: false, items: [], name: 'Ada', blob: null }, scene: { ready: 'bool', label: 'string', count: 'number', art: 'file' } }
    const cases: ['store' | 'scene', string, string][] = [
      ['store', 'score', 'number'], ['store', 'seen', 'boolean'], ['store', 'items', 'array'], ['store', 'name', 'string'],
      ['store', 'blob', 'any'], ['store', 'unknown', 'any'], ['store', '', 'any'],
      ['scene', 'ready', 'boolean'], ['scene', 'label', 'string'], ['scene', 'count', 'number'], ['scene', 'art', 'any'],
    ]
    for (const [scope, name, type] of cases) {
      const node = makeNode('getVar', { x: 0, y: 0 })
      Object.assign(node.data, { varScope: scope, varName: name })
      expect(variableType(node, vars), `${scope} ${name}`).toBe(type)
    }
    // A number variable cannot decide a branch; a truth value can.
    const { g, branch } = fixture()
    const get = makeNode('getVar', { x: 0, y: 0 })
    get.data.varName = 'score'
    g.nodes.push(get)
    expect(connect(g, { node: get.id, handle: 'data-out-value' }, { node: branch.id, handle: 'data-in-condition' }, vars)).toBe('type')
    get.data.varName = 'seen'
    expect(connect(g, { node: get.id, handle: 'data-out-value' }, { node: branch.id, handle: 'data-in-condition' }, vars)).toBeNull()
    expect(layoutNode(get, vars).ports.find((p) => p.handle === 'data-out-value')?.dataType).toBe('boolean')
  })

  test('deleting a node takes its wires and clears calls to it', () => {
    const { g, fn, call, log } = fixture()
    connect(g, { node: fn.id, handle: 'exec-out-out' }, { node: log.id, handle: 'exec-in' })
    deleteNode(g, fn.id)
    expect(g.nodes.some((n) => n.id === fn.id)).toBe(false)
    expect(g.edges).toEqual([])
    expect(call.data.targetFunctionId).toBe('')
  })
})

describe('node layout', () => {
  test.each([
    ['onStart', 26 + 22 + 8],
    ['mathPi', 26 + 22 + 8],
    ['appQuit', 26 + 22 + 8],
    ['branch', 26 + 44 + 22 + 8],
    ['setVar', 26 + 22 + 48 + 22 + 8],
    ['forEach', 26 + 44 + 22 + 44 + 8],
  ])('%s is %i units high', (type, height) => {
    expect(layoutNode(makeNode(type, { x: 0, y: 0 })).height).toBe(height)
  })

  test('a Scene Node with an argument action grows a row and an argument input there', () => {
    const node = makeNode('sceneNode', { x: 0, y: 0 })
    expect(layoutNode(node).height).toBe(26 + 22 + 48 + 8)
    node.data.action = 'setText'
    const layout = layoutNode(node)
    expect(layout.height).toBe(26 + 22 + 72 + 8)
    expect(layout.ports.find((p) => p.handle === 'data-in-actionArg')).toMatchObject({ side: 'left', y: 26 + 22 + 48 + 12, dataType: 'string' })
  })
})

describe('reading a stored graph', () => {
  test('a value without both arrays is replaced by an empty graph', () => {
    for (const value of [undefined, null, 'graph', [], { nodes: [] }, { edges: [] }, { nodes: {}, edges: [] }]) {
      expect(readGraph(value)).toEqual({ graph: { nodes: [], edges: [] }, dropped: 0, replaced: true })
    }
    expect(readGraph({ nodes: new Array(5000).fill(null), edges: [] }).replaced).toBe(true)
  })

  test('damaged nodes and wires are dropped, whole ones kept with their ports taken from the catalogue', () => {
    const start = makeNode('onStart', { x: 10, y: 20 })
    const log = makeNode('utilLog', { x: 300, y: 20 })
    const stored = JSON.parse(
      JSON.stringify({
        nodes: [
          start,
          { ...log, data: { ...log.data, execOut: ['out', 'extra'], label: 'My log' } },
          { id: 'sgn-nopos', data: { nodeType: 'utilLog' } },
          { id: 'sgn-unknown', position: { x: 0, y: 0 }, data: { nodeType: 'launchRockets' } },
          { id: 'sgn-nan', position: { x: 'a', y: 0 }, data: { nodeType: 'appQuit' } },
          { ...start },
          { id: 'sgn-var', position: { x: 0, y: 0 }, data: { nodeType: 'setVar', varScope: 'galaxy', varName: 42 } },
          'not a node',
        ],
        edges: [
          { id: 'sge-1', source: start.id, sourceHandle: 'exec-out-out', target: log.id, targetHandle: 'exec-in' },
          { id: 'sge-2', source: log.id, sourceHandle: 'exec-out-extra', target: start.id, targetHandle: 'exec-in' },
          { id: 'sge-3', source: start.id, sourceHandle: 'exec-out-out', target: 'sgn-gone', targetHandle: 'exec-in' },
          { id: 'sge-4', source: start.id, sourceHandle: 'exec-out-out', target: log.id, targetHandle: 'data-in-message' },
          { id: 'sge-1', source: start.id, sourceHandle: 'exec-out-out', target: log.id, targetHandle: 'exec-in' },
          { id: 7 },
        ],
      }),
    )
    const { graph, dropped, replaced } = readGraph(stored)
    expect(replaced).toBe(false)
    expect(graph.nodes.map((n) => n.id)).toEqual([start.id, log.id, 'sgn-var'])
    expect(graph.nodes[1]!.data).toMatchObject({ label: 'My log', execOut: ['out'] })
    expect(graph.nodes[2]!.data).toMatchObject({ varScope: 'store', varName: '' })
    expect(graph.edges.map((e) => e.id)).toEqual(['sge-1'])
    expect(dropped).toBe(5 + 5)
  })
})
