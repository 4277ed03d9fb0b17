// Live views of 3D scenes and Spine characters on the scene canvas. They run the game's own modules
// (the 3D player with its shared construction rules, the Spine loader with its atlas parser), so the
// canvas shows what the game will show. Both modules and their libraries are loaded on first use:
// a project without 3D or Spine nodes never downloads three.js or the Spine player.

import type { ProjectBackend } from '@/project/backends/projectBackend'

export interface LivePreview {
  dispose(): void
}

type Warn = (message: string) => void

const splitPath = (path: string) => path.split('/').filter((p) => p !== '')

// A 3D scene file larger than this is not a hand-made scene; it is refused rather than parsed.
const MAX_SCENE3D_BYTES = 8 * 1024 * 1024
// The skeleton's animation names are read from JSON skeletons up to this size.
const MAX_SKELETON_BYTES = 16 * 1024 * 1024

/** The document root of a .zv3d file, or null when the file is missing, too large or not a 3D scene. */
export async function readScene3dRoot(backend: ProjectBackend, path: string): Promise<Record<string, unknown> | null> {
  const text = await backend.readFileRaw(splitPath(path))
  if (text === null || text.length > MAX_SCENE3D_BYTES) return null
  try {
    const doc = JSON.parse(text) as unknown
    if (!doc || typeof doc !== 'object' || Array.isArray(doc)) return null
    const root = (doc as Record<string, unknown>).root
    return root && typeof root === 'object' && !Array.isArray(root) ? (root as Record<string, unknown>) : null
  } catch {
    return null
  }
}

/**
 * Animation names of a JSON skeleton, in the file's order; an empty list for a binary (.skel) or
 * unreadable skeleton, whose names the live player reports once it has loaded.
 */
export function animationNamesOf(skeletonText: string | null): string[] {
  if (!skeletonText || skeletonText.length > MAX_SKELETON_BYTES) return []
  try {
    const data = JSON.parse(skeletonText) as unknown
    if (!data || typeof data !== 'object') return []
    const animations = (data as Record<string, unknown>).animations
    if (!animations || typeof animations !== 'object' || Array.isArray(animations)) return []
    return Object.keys(animations).slice(0, 1000)
  } catch {
    return []
  }
}

export async function readSkeletonAnimationNames(backend: ProjectBackend, skeletonPath: string): Promise<string[]> {
  if (!/\.json$/i.test(skeletonPath)) return []
  return animationNamesOf(await backend.readFileRaw(splitPath(skeletonPath)))
}

/**
 * Starts a live 3D view of a document root (readScene3dRoot) on `canvas`; object URLs made for its
 * models are given back on dispose.
 */
export async function mountScene3dPreview(canvas: HTMLCanvasElement, root: Record<string, unknown>, backend: ProjectBackend, warn: Warn): Promise<LivePreview> {
  const { Zv3dPlayer } = await import('@runtime/managers/zv3dPlayer.js')
  const urls: string[] = []
  const player = new Zv3dPlayer(canvas, {
    resolveAssetUrl: async (modelPath: string) => {
      const url = await backend.getFileUrl(splitPath(modelPath)).catch(() => null)
      if (!url) {
        warn(`Failed to load model "${modelPath}"`)
        return null
      }
      urls.push(url)
      return url
    },
  })
  void player.mount(root)
  return {
    dispose() {
      player.dispose()
      for (const url of urls) backend.revokeFileUrl(url)
    },
  }
}

export interface SpinePreviewOptions {
  skeletonPath: string
  atlasPath: string
  animation?: string
  loop?: boolean
  backgroundColor?: string
}

/** What the live Spine player gives back: its own disposal and, once loaded, the skeleton's animation names. */
export interface SpinePreview extends LivePreview {
  animationNames(): string[]
}

interface VendorPlayer {
  dispose(): void
  skeleton?: { data?: { animations?: { name: string }[] } } | null
}

/**
 * Starts a live Spine player in `container`. The player picks JSON or binary skeletons by the URL's
 * ending, which object URLs lack, so the file name rides along as a fragment (fetching ignores it).
 */
export async function mountSpinePreview(container: HTMLElement, options: SpinePreviewOptions, backend: ProjectBackend, warn: Warn): Promise<SpinePreview | null> {
  const urls: string[] = []
  const urlFor = async (path: string): Promise<string | null> => {
    const url = await backend.getFileUrl(splitPath(path)).catch(() => null)
    if (url) urls.push(url)
    return url
  }
  const release = () => {
    for (const url of urls) backend.revokeFileUrl(url)
  }
  const skeletonUrl = await urlFor(options.skeletonPath)
  const atlasUrl = await urlFor(options.atlasPath)
  if (!skeletonUrl || !atlasUrl) {
    release()
    warn(`Spine: failed to load "${options.skeletonPath}"/"${options.atlasPath}"`)
    return null
  }
  const atlasFolder = splitPath(options.atlasPath).slice(0, -1)
  const { mountSpinePlayer } = await import('@runtime/managers/spinePlayerLoader.js')
  const settings: Record<string, unknown> = { loop: options.loop !== false }
  if (options.animation) settings.animation = options.animation
  if (options.backgroundColor) settings.backgroundColor = options.backgroundColor
  let player: VendorPlayer
  try {
    player = (await mountSpinePlayer(container, {
      skeletonUrl: `${skeletonUrl}#${fileNameOf(options.skeletonPath)}`,
      atlasUrl: `${atlasUrl}#${fileNameOf(options.atlasPath)}`,
      // Texture pages are named relative to the atlas, as the exporter wrote them next to it.
      resolveTextureUrl: (page: string) => urlFor([...atlasFolder, ...splitPath(page)].join('/')),
      ...settings,
    })) as VendorPlayer
  } catch (error) {
    release()
    warn(`Spine: failed to load "${options.skeletonPath}"/"${options.atlasPath}" (${String(error)})`)
    return null
  }
  return {
    animationNames: () => (player.skeleton?.data?.animations ?? []).map((a) => a.name),
    dispose() {
      player.dispose()
      release()
    },
  }
}

function fileNameOf(path: string): string {
  return encodeURIComponent(splitPath(path).pop() ?? '')
}
