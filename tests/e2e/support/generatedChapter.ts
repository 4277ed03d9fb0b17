// Chapters and node texts made up for the tests and benchmarks that need a story of a given size:
// a grid of nodes, each linking to the next two (so n nodes carry about 2n links), with markup in
// every node the way an author writes it.

export interface GeneratedNode {
  id: string
  x: number
  y: number
  isStartNode?: boolean
  brokenLinks: string[]
  content: string
  connections: string[]
}

export const GRID_COLUMNS = 50
export const GRID_STEP_X = 220
export const GRID_STEP_Y = 130

export const generatedNodeId = (k: number) => (k === 0 ? 'start' : `node_${k}`)

/** `count` nodes on a grid, node k linking to nodes k + 1 and k + GRID_COLUMNS where they exist. */
export function generatedNodes(count: number): GeneratedNode[] {
  const nodes: GeneratedNode[] = []
  for (let k = 0; k < count; k++) {
    const targets = [k + 1, k + GRID_COLUMNS].filter((t) => t < count).map(generatedNodeId)
    const node: GeneratedNode = {
      id: generatedNodeId(k),
      x: (k % GRID_COLUMNS) * GRID_STEP_X,
      y: Math.floor(k / GRID_COLUMNS) * GRID_STEP_Y,
      brokenLinks: [],
      content: `Passage ${k} of the story.\n` + targets.map((t) => `<link ${t}>Go to ${t}</link>`).join('\n'),
      connections: targets,
    }
    if (k === 0) node.isStartNode = true
    nodes.push(node)
  }
  return nodes
}

const PARAGRAPHS = [
  'The lantern <b>flickers</b> as you step into the hall. [Pause(1)]\n',
  '{set($visits, $visits + 1)}You have been here {print($visits)} times.\n',
  '/* the author keeps a note here about the next scene */\n',
  '<i>Someone</i> whispers behind the door: "Not yet." [SFX(door_creak)]\n',
  '{if($visits > 2)\nThe guard recognises you and nods.\n}else{\nThe guard eyes you with suspicion.\n}\n',
  '[SetCharacter(guard)]"Papers, please," says the guard. [AwaitClick()]\n',
  'Rain drums on the roof; the candles gutter and the shadows stretch across the floor.\n',
]

/** Markup of about `bytes` characters, ending with a link to `linkTo`. */
export function generatedMarkup(bytes: number, linkTo = 'start'): string {
  const ending = `<link ${linkTo}>Back</link>`
  let text = ''
  // Whole paragraphs only, so that no block or comment is cut open.
  for (let k = 0; text.length + PARAGRAPHS[k % PARAGRAPHS.length].length + ending.length <= bytes; k++) text += PARAGRAPHS[k % PARAGRAPHS.length]
  return text + ending
}

/** Nodes far to the right of a small chapter, linked among themselves as the small ones are. */
export function farNodes(count: number): GeneratedNode[] {
  return generatedNodes(count).map((n) => ({
    ...n,
    id: `far_${n.id}`,
    x: n.x + 40_000,
    isStartNode: undefined,
    content: n.content.replace(/<link (\w+)>/g, '<link far_$1>'),
    connections: n.connections.map((c) => `far_${c}`),
  }))
}
