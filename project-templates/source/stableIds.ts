import { createHash } from 'node:crypto'

// The generated templates must come out byte for byte the same on every run, so the IDs that the
// editor would draw at random are derived from a name instead.

/** A version-4-shaped UUID that depends only on `seed`. */
export function stableUuid(seed: string): string {
  const hex = createHash('sha256').update(seed).digest('hex')
  const variant = ((parseInt(hex[16], 16) & 0x3) | 0x8).toString(16)
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-4${hex.slice(13, 16)}-${variant}${hex.slice(17, 20)}-${hex.slice(20, 32)}`
}
