// Colour values as the editor stores them: "#rrggbb", or "#rrggbbaa" when not fully opaque. Reading
// is lenient (three-, six- and eight-digit hex, rgb() and rgba()), writing is always canonical.

export interface Rgba {
  r: number
  g: number
  b: number
  /** 0 to 1 */
  a: number
}

/** What an unset colour shows as: white, fully transparent. */
export const UNSET_COLOUR: Rgba = { r: 255, g: 255, b: 255, a: 0 }

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v))

function parseHex(digits: string): Rgba | null {
  if (!/^[0-9a-f]+$/i.test(digits)) return null
  if (digits.length === 3) digits = digits.replace(/./g, (c) => c + c)
  if (digits.length !== 6 && digits.length !== 8) return null
  const byte = (i: number) => parseInt(digits.slice(i, i + 2), 16)
  return { r: byte(0), g: byte(2), b: byte(4), a: digits.length === 8 ? Math.round((byte(6) / 255) * 100) / 100 : 1 }
}

function parseChannel(text: string): number | null {
  const m = /^(-?\d*\.?\d+)(%?)$/.exec(text)
  if (!m) return null
  const n = parseFloat(m[1])
  return clamp(Math.round(m[2] ? (n * 255) / 100 : n), 0, 255)
}

function parseAlpha(text: string): number | null {
  const m = /^(-?\d*\.?\d+)(%?)$/.exec(text)
  if (!m) return null
  const n = parseFloat(m[1])
  return clamp(m[2] ? n / 100 : n, 0, 1)
}

function parseFunctional(args: string): Rgba | null {
  // Both "10, 20, 30, 0.5" and "10 20 30 / 50%".
  const parts = args.includes(',') ? args.split(',') : args.replace('/', ' ').split(/\s+/)
  const cleaned = parts.map((p) => p.trim()).filter((p) => p !== '')
  if (cleaned.length !== 3 && cleaned.length !== 4) return null
  const [r, g, b] = cleaned.slice(0, 3).map(parseChannel)
  const a = cleaned.length === 4 ? parseAlpha(cleaned[3]) : 1
  if (r === null || g === null || b === null || a === null) return null
  return { r, g, b, a }
}

/** The colour in `text`, or null when it is not one of the notations above. */
export function parseColour(text: string | null | undefined): Rgba | null {
  const s = (text ?? '').trim().toLowerCase()
  if (s.startsWith('#')) return parseHex(s.slice(1))
  const fn = /^rgba?\(([^)]*)\)$/.exec(s)
  return fn ? parseFunctional(fn[1]) : null
}

/** Like parseColour, but an unset or unreadable value shows as transparent white. */
export function readColour(text: string | null | undefined): Rgba {
  return parseColour(text) ?? { ...UNSET_COLOUR }
}

const hex2 = (n: number) => clamp(Math.round(n), 0, 255).toString(16).padStart(2, '0')

export function formatColour({ r, g, b, a }: Rgba): string {
  const base = '#' + hex2(r) + hex2(g) + hex2(b)
  return a < 1 ? base + hex2(clamp(a, 0, 1) * 255) : base
}

/** The opaque "#rrggbb" part, as the system colour chooser wants it. */
export function opaqueHex(c: Rgba): string {
  return formatColour({ ...c, a: 1 })
}
