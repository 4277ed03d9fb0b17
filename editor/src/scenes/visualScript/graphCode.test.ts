import { describe, expect, test } from 'vitest'
import { connect, makeNode, type GraphNode, type ScriptGraph } from './graphModel'
import { generateCode } from './graphCode'

// Builds a graph from a compact description: nodes by local name, wires as "a.port -> b.port".
function graph(nodes: Record<string, [string, Partial<GraphNode['data']>?]>, wires: string[]): ScriptGraph {
  const g: ScriptGraph = { nodes: [], edges: [] }
  const ids: Record<string, string> = {}
  for (const [name, [type, data]] of Object.entries(nodes)) {
    const node = makeNode(type, { x: 0, y: 0 })
    Object.assign(node.data, data)
    ids[name] = node.id
    g.nodes.push(node)
  }
  for (const wire of wires) {
    const [from, to] = wire.split('->').map((s) => s.trim())
    const [a, out] = from!.split('.') as [string, string]
    const [b, inp] = to!.split('.') as [string, string]
    const sourceIsExec = g.nodes.find((n) => n.id === ids[a])!.data.execOut.includes(out)
    const refusal = connect(g, { node: ids[a]!, handle: sourceIsExec ? `exec-out-${out}` : `data-out-${out}` }, { node: ids[b]!, handle: inp === 'in' ? 'exec-in' : `data-in-${inp}` })
    if (refusal) throw new Error(`${wire}: ${refusal}`)
  }
  // Call Function targets name nodes by local name in the description.
  for (const n of g.nodes) if (n.data.targetFunctionId) n.data.targetFunctionId = ids[n.data.targetFunctionId] ?? ''
  return g
}

const STORE = '  const vars = new Proxy({}, { get: (_, key) => Store.Get(key), set: (_, key, value) => (Store.Set(key, value), true) });'

describe('code generation', () => {
  test.each<[string, Record<string, [string, Partial<GraphNode['data']>?]>, string[], string]>([
    ['an empty graph gives no text', {}, [], ''],
    ['an entry with nothing wired gives an empty member', { s: ['onStart'] }, [], '// On Start\nasync onStart() {\n},'],
    [
      'a chain of calls, awaited where the runtime call is asynchronous, unwired inputs undefined',
      { e: ['onEnter'], m: ['playMusic'], f: ['audioPlaySfx'], q: ['appQuit'] },
      ['e.out -> m.in', 'm.out -> f.in', 'f.out -> q.in'],
      '// On Enter\nasync onEnter() {\n  AudioManager.PlayMusic(undefined);\n  await AudioManager.PlaySFX(undefined);\n  Application.Quit();\n},',
    ],
    [
      'data wires feed values, and a value used twice is computed the same way',
      { s: ['onStart'], v: ['setVar', { varName: 'score' }], w: ['setVar', { varName: 'best', varScope: 'scene' }], max: ['mathMax'], pi: ['mathPi'], g: ['getVar', { varName: 'score' }] },
      ['s.out -> v.in', 'v.out -> w.in', 'pi.result -> max.a', 'g.value -> max.b', 'max.result -> v.value', 'max.result -> w.value'],
      ['// On Start', 'async onStart() {', STORE, '  const sceneVars = this.vars;', '  vars.score = Math.max(Math.PI, vars.score);', '  sceneVars.best = Math.max(Math.PI, vars.score);', '},'].join('\n'),
    ],
    [
      'a branch nests both chains and ends the chain',
      { x: ['onExit'], b: ['branch'], k: ['inputIsKeyDown'], t: ['utilLog'], f: ['appRestart'] },
      ['x.out -> b.in', 'k.result -> b.condition', 'b.True -> t.in', 'b.False -> f.in'],
      '// On Exit\nasync onExit() {\n  if (InputManager.IsKeyDown(undefined)) {\n    log(undefined);\n  } else {\n    Application.Restart();\n  }\n},',
    ],
    [
      'scene node actions: state, text assignment, numeric argument, and a node without target does nothing',
      {
        s: ['onStart'],
        a: ['sceneNode', { targetId: 'title', action: 'setState', stateName: 'lit' }],
        b: ['sceneNode', { targetId: 'con-1a2b3c4d-5e6f', action: 'setText', actionArg: 'Hello "you"' }],
        c: ['sceneNode', { targetId: 'vid-0f9e8d7c-6b5a', action: 'setVolume', actionArg: '0.5' }],
        d: ['sceneNode', { targetId: '', action: 'hide' }],
        e: ['sceneNode', { targetId: '__root__', action: 'hide' }],
        f: ['sceneNode', { targetId: 'ani-1', action: 'play', actionArg: '' }],
        g: ['sceneNode', { targetId: 'vid-0f9e8d7c-6b5a', action: 'mute' }],
      },
      ['s.out -> a.in', 'a.out -> b.in', 'b.out -> c.in', 'c.out -> d.in', 'd.out -> e.in', 'e.out -> f.in', 'f.out -> g.in'],
      [
        '// On Start',
        'async onStart() {',
        '  this.dom.title.setState("lit");',
        '  this.dom.con_1a2b3c4d_5e6f.textContent = "Hello \\"you\\"";',
        '  this.dom.vid_0f9e8d7c_6b5a.volume = 0.5;',
        '  this.root.hide();',
        '  this.dom.ani_1.play();',
        '  this.dom.vid_0f9e8d7c_6b5a.muted = true;',
        '},',
      ].join('\n'),
    ],
    [
      'custom functions become members that Call Function awaits; a loop exposes its index',
      { fn: ['customFunction', { label: 'give item' }], l: ['loop'], t: ['utilLog'], s: ['onStart'], c: ['callFunction', { targetFunctionId: 'fn' }], set: ['setCharacter'], after: ['appQuit'] },
      ['fn.out -> l.in', 'l.Loop Body -> t.in', 'l.index -> t.message', 's.out -> c.in', 'c.out -> set.in', 'set.out -> after.in'],
      [
        '// give item',
        'async give_item() {',
        '  for (let index1 = 0; index1 < undefined; index1++) {',
        '    log(index1);',
        '  }',
        '},',
        '',
        '// On Start',
        'async onStart() {',
        '  await this.give_item();',
        '},',
      ].join('\n'),
    ],
  ])('%s', (_name, nodes, wires, expected) => {
    expect(generateCode(graph(nodes, wires))).toBe(expected)
  })

  test('an execution wire back into its own chain ends the chain instead of repeating it', () => {
    const g = graph({ s: ['onStart'], a: ['utilLog'], b: ['utilLogWarning'] }, ['s.out -> a.in', 'a.out -> b.in', 'b.out -> a.in'])
    expect(generateCode(g)).toBe('// On Start\nasync onStart() {\n  log(undefined);\n  logWarning(undefined);\n},')
  })

  test('the generated members are a valid object body', () => {
    const g = graph(
      { s: ['onStart'], w: ['wait'], fe: ['forEach'], all: ['assetsGetAll'], l: ['utilLog'], seq: ['sequence'], a: ['appEnterFullscreen'], b: ['switchScene'] },
      ['s.out -> w.in', 'w.out -> fe.in', 'all.result -> fe.array', 'fe.Loop Body -> l.in', 'fe.element -> l.message', 'fe.Completed -> seq.in', 'seq.1 -> a.in', 'seq.2 -> b.in'],
    )
    const code = generateCode(g)
    expect(code).toContain('for (const [index1, element1] of Array.from(Assets.GetAll(undefined) ?? []).entries()) {')
    expect(() => new Function(`return ({\n${code}\n})`)).not.toThrow()
  })
})
