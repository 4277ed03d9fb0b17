// How a character reaches a built game. The build copies assets under lower-cased paths with spaces as
// "_", so every path a character names is rewritten the same way to keep pointing at the copied file.

import { characterFromJson, characterToJson } from './characterDocument'

/** A project path in the form the game's copied assets have: each segment lower-cased, spaces as "_". */
export function normaliseGamePath(path: string): string {
  return path
    .split('/')
    .map((segment) => segment.toLowerCase().replace(/ /g, '_'))
    .join('/')
}

function normaliseFileProperties(properties: unknown): void {
  if (typeof properties !== 'object' || properties === null) return
  for (const prop of Object.values(properties as Record<string, { type?: unknown; value?: unknown }>)) {
    if (prop && prop.type === 'file' && typeof prop.value === 'string') prop.value = normaliseGamePath(prop.value)
  }
}

/**
 * The registry record of one parsed character file: the character in its current form (older
 * `emotes`, plain-string variants, `idleImage` and bare property values converted; `variants` always
 * present), keys the editor does not know kept, and every path normalised for the game: `image`,
 * `idleSubScene`, each variant's `image` and every "file" property value, at both levels.
 * The registry stores it under its `key`; a later character with the same key replaces an earlier one.
 */
export function characterForRegistry(parsed: unknown): Record<string, unknown> & { key: string } {
  const record = characterToJson(characterFromJson(parsed)) as Record<string, unknown> & { key: string }
  if (typeof record.image === 'string') record.image = normaliseGamePath(record.image)
  if (typeof record.idleSubScene === 'string') record.idleSubScene = normaliseGamePath(record.idleSubScene)
  normaliseFileProperties(record.properties)
  for (const variant of Object.values(record.variants as Record<string, Record<string, unknown>>)) {
    if (typeof variant.image === 'string') variant.image = normaliseGamePath(variant.image)
    normaliseFileProperties(variant.properties)
  }
  return record
}
