import { withoutExtension } from './buildNames'
import type { CollectedAsset, ManifestEntry } from './buildTypes'

/**
 * The runtime's view of one collected file. Sounds carry their bus: the folder right below
 * "audio" (audio/music/theme.mp3 plays as "music"); anything shallower is a sound effect.
 */
export function manifestEntryOf(asset: CollectedAsset): ManifestEntry {
  const entry: ManifestEntry = {
    name: asset.name,
    key: withoutExtension(asset.name),
    path: `assets/${asset.relativePath}`,
    kind: asset.kind,
  }
  if (asset.kind === 'audio') {
    const segments = asset.relativePath.split('/')
    entry.type = segments.length > 2 ? segments[1] : 'sfx'
  }
  return entry
}

export function buildAssetManifest(assets: readonly CollectedAsset[]): ManifestEntry[] {
  return assets.map(manifestEntryOf)
}
