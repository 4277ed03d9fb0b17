// CSS gradients as the gradient editor reads and writes them:
//   "linear-gradient(<angle>deg, <colour> <pos>%, …)" or "radial-gradient(circle, <colour> <pos>%, …)".

export interface GradientStop {
  colour: string
  /** 0 to 100 */
  position: number
}

export interface Gradient {
  type: 'linear' | 'radial'
  angle: number
  stops: GradientStop[]
}

export function defaultGradient(): Gradient {
  return {
    type: 'linear',
    angle: 90,
    stops: [
      { colour: '#ffffff', position: 0 },
      { colour: '#000000', position: 100 },
    ],
  }
}

/** Splits on commas that are not inside parentheses, so "rgba(0, 0, 0, 0.5) 20%" stays one part. */
export function splitTopLevel(text: string): string[] {
  const parts: string[] = []
  let depth = 0
  let start = 0
  for (let i = 0; i < text.length; i++) {
    const c = text[i]
    if (c === '(') depth++
    else if (c === ')') depth--
    else if (c === ',' && depth === 0) {
      parts.push(text.slice(start, i).trim())
      start = i + 1
    }
  }
  parts.push(text.slice(start).trim())
  return parts
}

const oneDecimal = (n: number) => Math.round(n * 10) / 10

function parseStop(part: string): { colour: string; position: number | null } | null {
  const m = /^(.*?)(?:\s+(-?\d*\.?\d+)%)?$/.exec(part.trim())
  if (!m || !m[1]) return null
  const colour = m[1].trim()
  // A gradient's first argument may be its direction or shape rather than a stop.
  if (/^(to\s|circle|ellipse|closest|farthest|at\s|-?\d*\.?\d+(deg|turn|rad|grad)$)/i.test(colour)) return null
  if (!/^(#[0-9a-f]+|[a-z]+|[a-z]+\([^()]*\))$/i.test(colour)) return null
  return { colour, position: m[2] === undefined ? null : parseFloat(m[2]) }
}

/** The gradient in `text`; anything that is not such a gradient, or has fewer than two stops, gives the default. */
export function parseGradient(text: string | null | undefined): Gradient {
  const m = /^\s*(linear|radial)-gradient\((.*)\)\s*$/is.exec(text ?? '')
  if (!m) return defaultGradient()
  const type = m[1].toLowerCase() as Gradient['type']
  const parts = splitTopLevel(m[2])
  let angle = type === 'linear' ? 180 : 90
  if (parts.length && !parseStop(parts[0])) {
    const head = parts.shift()!
    const deg = /^(-?\d*\.?\d+)deg$/i.exec(head)
    if (type === 'linear') {
      if (!deg) return defaultGradient()
      angle = parseFloat(deg[1])
    }
  }
  const raw = parts.map(parseStop)
  if (raw.length < 2 || raw.some((s) => s === null)) return defaultGradient()
  const stops = (raw as { colour: string; position: number | null }[]).map((s, i, all) => ({
    colour: s.colour,
    position: s.position ?? oneDecimal((i / (all.length - 1)) * 100),
  }))
  return { type, angle, stops }
}

export function formatGradient(g: Gradient): string {
  const stops = [...g.stops]
    .sort((a, b) => a.position - b.position)
    .map((s) => `${s.colour} ${oneDecimal(s.position)}%`)
    .join(', ')
  return g.type === 'radial' ? `radial-gradient(circle, ${stops})` : `linear-gradient(${g.angle}deg, ${stops})`
}

export function isGradient(text: string | null | undefined): boolean {
  return /^\s*(linear|radial)-gradient\(/i.test(text ?? '')
}

/** Solid to gradient: the same colour from edge to edge. */
export function gradientFromColour(colour: string): string {
  return `linear-gradient(90deg, ${colour} 0%, ${colour} 100%)`
}

/** Gradient to solid: its first stop's colour. */
export function colourFromGradient(text: string): string {
  return parseGradient(text).stops[0].colour
}

/** The colour a new stop at `position` takes: that of the nearest stop to its left, else the first stop's. */
export function colourForNewStop(g: Gradient, position: number): string {
  const sorted = [...g.stops].sort((a, b) => a.position - b.position)
  let colour = sorted[0].colour
  for (const s of sorted) if (s.position <= position) colour = s.colour
  return colour
}
