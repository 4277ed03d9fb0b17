import { propertyDefinition } from './animatableProperties'
import { DEFAULT_EASING, type Bezier, type Track } from './clipModel'
import { parseColour } from '@/kit/widgets/colour/colour'

const EPSILON = 0.000001

/** CSS-style cubic Bézier timing: y at the curve point whose x equals u. */
export function cubicBezierEase(curve: readonly number[], u: number): number {
  const [x1, y1, x2, y2] = curve.map(Number)
  const x = Math.min(1, Math.max(0, Number.isFinite(u) ? u : 0))
  const cx = 3 * x1
  const bx = 3 * (x2 - x1) - cx
  const ax = 1 - cx - bx
  const cy = 3 * y1
  const by = 3 * (y2 - y1) - cy
  const ay = 1 - cy - by
  const curveX = (t: number) => ((ax * t + bx) * t + cx) * t
  const curveY = (t: number) => ((ay * t + by) * t + cy) * t
  const slopeX = (t: number) => (3 * ax * t + 2 * bx) * t + cx

  let t = x
  for (let i = 0; i < 8; i++) {
    const err = curveX(t) - x
    if (Math.abs(err) < EPSILON) return curveY(t)
    const d = slopeX(t)
    if (Math.abs(d) < EPSILON) break
    t -= err / d
  }
  let lo = 0
  let hi = 1
  t = x
  for (let i = 0; i < 20; i++) {
    const cur = curveX(t)
    if (Math.abs(cur - x) < EPSILON) break
    if (cur < x) lo = t
    else hi = t
    t = (lo + hi) / 2
  }
  return curveY(t)
}

function hexByte(v: number): string {
  return Math.min(255, Math.max(0, Math.round(v))).toString(16).padStart(2, '0')
}

/** Linear mix of two CSS colours; unreadable colours switch over at the middle. */
export function mixColours(a: unknown, b: unknown, p: number): string {
  const ca = typeof a === 'string' ? parseColour(a) : null
  const cb = typeof b === 'string' ? parseColour(b) : null
  if (!ca || !cb) return String(p < 0.5 ? a : b)
  const lerp = (x: number, y: number) => x + (y - x) * p
  const alpha = lerp(ca.a, cb.a)
  const rgb = hexByte(lerp(ca.r, cb.r)) + hexByte(lerp(ca.g, cb.g)) + hexByte(lerp(ca.b, cb.b))
  return alpha >= 1 ? `#${rgb}` : `#${rgb}${hexByte(alpha * 255)}`
}

function asNumber(v: unknown): number {
  if (typeof v === 'number') return v
  const n = parseFloat(String(v))
  return Number.isFinite(n) ? n : 0
}

/** The value a track has at time t (0..1), as a new keyframe placed there would get it. */
export function sampleTrack(track: Track, t: number): number | string {
  const def = propertyDefinition(track.property)
  const keys = [...(track.keyframes ?? [])].sort((a, b) => a.time - b.time)
  if (keys.length === 0) return def.defaultValue
  if (keys.length === 1 || t <= keys[0].time) return keys[0].value
  const last = keys[keys.length - 1]
  if (t >= last.time) return last.value
  let s = 0
  while (s < keys.length - 2 && keys[s + 1].time < t) s++
  const a = keys[s]
  const b = keys[s + 1]
  const span = b.time - a.time
  const u = span === 0 ? 0 : (t - a.time) / span
  const p = cubicBezierEase((Array.isArray(a.easeOut) ? a.easeOut : DEFAULT_EASING) as Bezier, u)
  if (def.kind === 'color') return mixColours(a.value, b.value, p)
  const va = asNumber(a.value)
  return va + (asNumber(b.value) - va) * p
}
