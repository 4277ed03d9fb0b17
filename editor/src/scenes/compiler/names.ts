// Names the compiled game uses for scenes and assets, derived from project paths.

import { withoutExtension } from '@/build/buildNames'

function lastComponent(path: string): string {
  const parts = String(path).replace(/\\/g, '/').split('/')
  return parts[parts.length - 1]
}

/** The runtime name of a scene: "Main Menu.zvsc" -> "main_menu" (idempotent on its own output). */
export function sceneRuntimeName(name: string): string {
  return withoutExtension(String(name).trim().toLowerCase()).replace(/ /g, '_')
}

/** The runtime name of the scene a Scene Instance embeds: "assets/sub scenes/Settings Panel.zvsc" -> "settings_panel". */
export function subSceneName(scenePath: string): string {
  return withoutExtension(withoutExtension(lastComponent(scenePath).toLowerCase()).replace(/ /g, '_'))
}

/** Where a project file lives inside the game: lower case, "_" for spaces, "/" separators. */
export function buildPath(path: unknown): string {
  const p = typeof path === 'string' ? path : ''
  if (!p) return ''
  if (/^(https?|data):/i.test(p)) return p
  return p.toLowerCase().replace(/ /g, '_').replace(/\\/g, '/')
}

/** The manifest key of an asset; 3D scene and Spine files drop one more extension ("hero.skel.json"). */
export function assetKey(path: string, dropSecondExtension = false): string {
  const key = withoutExtension(lastComponent(path).toLowerCase()).replace(/ /g, '_')
  return dropSecondExtension ? withoutExtension(key) : key
}
