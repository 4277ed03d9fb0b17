// Generated scene documents for the scene editor's tests and benchmarks at scale: groups of ten nodes
// (a container holding nine texts and boxes) laid out in a grid on a 1280×720 stage, every node with an
// ID that tells where it is ("grp-<g>" for the groups, "kid-<g>-<k>" inside them).

type NodeRecord = Record<string, unknown> & { id: string; children: NodeRecord[] }

function node(id: string, name: string, type: string, x: number, y: number, w: number, h: number, props: Record<string, unknown>): NodeRecord {
  return {
    name,
    id,
    type,
    visible: true,
    userSelect: true,
    x,
    y,
    w,
    h,
    rotation: 0,
    scaleX: 1,
    scaleY: 1,
    skewX: 0,
    skewY: 0,
    originX: 50,
    originY: 50,
    opacity: 1,
    zIndex: 0,
    props,
    children: [],
  }
}

export const groupId = (g: number) => `grp-${g}`
/** The box in the middle of a group: the topmost node at the group's centre. */
export const centreKidId = (g: number) => `kid-${g}-4`

/** A scene document of `count` nodes (rounded up to whole groups of ten) under the root. */
export function generatedScene(count: number, name = 'Scale'): Record<string, unknown> {
  const groups = Math.max(1, Math.ceil(count / 10))
  const columns = Math.ceil(Math.sqrt(groups * (16 / 9)))
  const stepX = 1280 / columns
  const stepY = 720 / Math.ceil(groups / columns)
  const root = node('__root__', name, 'container', 0, 0, 1280, 720, { bgColor: '#20242c' })
  for (let g = 0; g < groups; g++) {
    const w = Math.max(8, stepX - 4)
    const h = Math.max(8, stepY - 4)
    const group = node(groupId(g), `Group ${g}`, 'container', (g % columns) * stepX, Math.floor(g / columns) * stepY, w, h, { bgColor: '#3a4150' })
    for (let k = 0; k < 9; k++) {
      const kid =
        k % 3 === 0
          ? node(`kid-${g}-${k}`, `Label ${g}.${k}`, 'text', (k % 3) * (w / 3), Math.floor(k / 3) * (h / 3), w / 3, h / 3, { content: `${g}.${k}`, fontSize: 6 })
          : node(`kid-${g}-${k}`, `Box ${g}.${k}`, 'container', (k % 3) * (w / 3), Math.floor(k / 3) * (h / 3), w / 3 - 1, h / 3 - 1, { bgColor: k % 2 ? '#5b6478' : '#47505f' })
      group.children.push(kid)
    }
    root.children.push(group)
  }
  return { version: 1, name, description: '', refImage: { path: '' }, root }
}
