/**
 * Whether `candidate` is newer than `running`: both split on ".", compared numerically part by part,
 * missing parts counting as 0. The first differing part decides; reaching a part that is not a plain
 * number before any difference means "not newer".
 */
export function isNewerVersion(candidate: string, running: string): boolean {
  const a = candidate.trim().split('.')
  const b = running.trim().split('.')
  for (let i = 0; i < Math.max(a.length, b.length); i++) {
    const x = a[i] ?? '0'
    const y = b[i] ?? '0'
    if (!/^\d+$/.test(x) || !/^\d+$/.test(y)) return false
    const diff = Number(x) - Number(y)
    if (diff !== 0) return diff > 0
  }
  return false
}
