import JSZip from 'jszip'
import { buildKindOf, isSafeRelativePath, normalisePath, normaliseSegment } from './buildNames'
import type { CollectedAsset } from './buildTypes'

export interface BuiltinSplash {
  scene: CollectedAsset
  assets: CollectedAsset[]
}

const fileNameOf = (path: string) => path.slice(path.lastIndexOf('/') + 1)

/**
 * Unpacks a built-in splash archive: its one scene file (".zvsc", any case) and the files the scene
 * shows. Folders, macOS resource forks and the pack's credits file stay out. null when the archive
 * holds no scene.
 */
export async function unpackSplashArchive(bytes: Uint8Array, builtin: string): Promise<BuiltinSplash | null> {
  const zip = await JSZip.loadAsync(bytes)
  let scene: CollectedAsset | null = null
  const assets: CollectedAsset[] = []
  for (const entry of Object.values(zip.files)) {
    if (entry.dir) continue
    const path = entry.name
    const fileName = fileNameOf(path)
    if (path.includes('__MACOSX/') || fileName.startsWith('._') || fileName === 'credits.zvcd') continue
    // The archive ships with the editor, but its names still become paths inside the game.
    if (!isSafeRelativePath(path.split('/'))) continue
    const data = await entry.async('uint8array')
    const name = normaliseSegment(fileName)
    const source = `built-in splash "${builtin}" (${path})`
    if (fileName.toLowerCase().endsWith('.zvsc')) {
      if (!scene) scene = { name, originalName: fileName, kind: 'scene', relativePath: `scenes/${name}`, bytes: data, source }
      continue
    }
    assets.push({ name, originalName: fileName, kind: buildKindOf(fileName), relativePath: normalisePath(path), bytes: data, source })
  }
  return scene ? { scene, assets } : null
}

/** A built-in splash ready to collect, or null when it is missing or its archive is unreadable. */
export async function builtinSplashAssets(
  source: (builtin: string) => Promise<Uint8Array | null>,
  builtin: string,
): Promise<BuiltinSplash | null> {
  try {
    const bytes = await source(builtin)
    return bytes ? await unpackSplashArchive(bytes, builtin) : null
  } catch {
    return null
  }
}
