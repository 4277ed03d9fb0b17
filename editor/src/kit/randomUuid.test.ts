import { expect, test } from 'vitest'
import { randomUuid } from './randomUuid'

const V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/

test.each([
  ['the page crypto', globalThis],
  ['random values only (no secure context)', { crypto: { getRandomValues: (a: Uint8Array<ArrayBuffer>) => globalThis.crypto.getRandomValues(a) } }],
  ['no crypto at all', {}],
])('a version-4 UUID from %s', (_name, scope) => {
  const ids = new Set(Array.from({ length: 20 }, () => randomUuid(scope as { crypto?: Partial<Crypto> })))
  expect(ids.size).toBe(20)
  for (const id of ids) expect(id).toMatch(V4)
})
