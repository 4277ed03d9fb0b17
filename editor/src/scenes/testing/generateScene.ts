import type { SceneNode } from '../sceneTypes'
import { makeNode } from '../nodeDefaults'

// Builds large, varied scenes for benchmarks and load tests: nested containers holding text, images,
// buttons, sliders, inputs and animators with clips, so every part of the compiler is exercised.

const KINDS = ['text', 'image', 'button', 'slider', 'checkbox', 'textinput', 'container', 'animator'] as const

function uuidFor(i: number): string {
  const hex = (i * 2654435761).toString(16).padStart(8, '0').slice(-8)
  return `${hex}-${(i & 0xffff).toString(16).padStart(4, '0')}-4000-8000-000000000000`
}

export function generateScene(nodeCount: number): { root: SceneNode } {
  const root = { ...makeNode('container'), id: '__root__', name: 'Generated', props: { bgColor: '#000' } } as SceneNode
  let made = 0
  let group: SceneNode = root
  while (made < nodeCount) {
    if (made % 25 === 0) {
      group = makeNode('container', (made % 7) * 20, (made % 5) * 20, null, uuidFor(made))
      group.props.layout = made % 50 === 0 ? 'row' : 'none'
      root.children.push(group)
      made++
      continue
    }
    const kind = KINDS[made % KINDS.length]
    const n = makeNode(kind, made % 900, made % 600, null, uuidFor(made))
    n.name = `${kind} ${made}`
    if (kind === 'text') n.props.content = `Line ${made} with \`ticks\` and \${braces}`
    if (kind === 'image') n.props.src = `assets/images/Pic ${made % 10}.png`
    if (kind === 'button') Object.assign(n.props, { action: 'runAction', actionTarget: `choose(${made})`, hoverSrc: 'assets/ui/Hover.png' })
    if (kind === 'slider') n.props.action = 'setValue'
    if (kind === 'checkbox') n.props.changeAction = 'toggle'
    if (kind === 'textinput') n.props.changeAction = 'typed'
    if (kind === 'animator') {
      const child = makeNode('image', 0, 0, null, uuidFor(made + 1_000_000))
      n.children.push(child)
      n.props.animatedProperties = {
        clips: [
          {
            id: `ancl-${made}`,
            name: 'spin',
            durationMs: 800,
            iterationCount: 'infinite',
            fillMode: 'forwards',
            events: [{ id: `ane-${made}`, time: 0.5, handler: 'beat' }],
            properties: [
              { id: `anp-a${made}`, property: 'rotation', enabled: true, targetNodeId: null, keyframes: [
                { id: 'k0', time: 0, value: 0, easeOut: [0.42, 0, 0.58, 1] },
                { id: 'k1', time: 1, value: 360, easeOut: [0.42, 0, 0.58, 1] },
              ] },
              { id: `anp-b${made}`, property: 'opacity', enabled: true, targetNodeId: child.id, keyframes: [
                { id: 'k2', time: 0, value: 0.2, easeOut: [0, 0, 1, 1] },
                { id: 'k3', time: 1, value: 1, easeOut: [0, 0, 1, 1] },
              ] },
            ],
          },
        ],
        defaultClipId: `ancl-${made}`,
      }
      made++
    }
    n.props.events = [{ event: 'click', handler: `picked(${made})` }]
    group.children.push(n)
    made++
  }
  root.props.script = 'picked(n) { this.last = n; },\nchoose(n) { this.chosen = n; },\nbeat() { this.beats = (this.beats || 0) + 1; },'
  return { root }
}
