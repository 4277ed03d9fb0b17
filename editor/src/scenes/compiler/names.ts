// Names the compiled game uses for scenes and assets, derived from project paths.

function lastComponent(path: string): string {
  const parts = String(path).replace(/\\/g, '/').split('/')
  return parts[parts.length - 1]
}

function dropExtension(name: string): string {
  const dot = name.lastIndexOf('.')
  return dot > 0 ? name.slice(0, dot) : name
}

/** The runtime name of a scene: "Main Menu.zvsc" -> "main_menu" (idempotent on its own output). */
export function sceneRuntimeName(name: string): string {
  return dropExtension(String(name).trim().toLowerCase()).replace(/ /g, '_')
}

/** The runtime name of the scene a Scene Instance embeds: "assets/sub scenes/Settings Panel.zvsc" -> "settings_panel". */
export function subSceneName(scenePath: string): string {
  return dropExtension(dropExtension(lastComponent(scenePath).toLowerCase()).replace(/ /g, '_'))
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
  const key = dropExtension(lastComponent(path).toLowerCase()).replace(/ /g, '_')
  return dropSecondExtension ? dropExtension(key) : key
}
