import { moduleTokens, type RuntimeModules } from './bootTokens'
import type { ManifestEntry } from './buildTypes'

type Settings = Record<string, unknown>

function dimension(value: unknown, fallback: number): number {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN
  return Number.isFinite(n) && n > 0 ? n : fallback
}

function nonEmptyText(value: unknown, fallback: string): string {
  return typeof value === 'string' && value !== '' ? value : fallback
}

/** The stage size; a value that is not a positive number counts as absent. */
export function displaySize(settings: Settings): { width: number; height: number } {
  return { width: dimension(settings['display.width'], 1024), height: dimension(settings['display.height'], 768) }
}

/** The project tokens, as plain values: where each lands decides its escaping when it is filled in. */
export function projectTokens(
  settings: Settings,
  manifest: readonly ManifestEntry[],
  modules: RuntimeModules,
): Record<string, string> {
  const size = displaySize(settings)
  return {
    PROJECT_NAME: nonEmptyText(settings.name, 'My Project'),
    DISPLAY_WIDTH: String(size.width),
    DISPLAY_HEIGHT: String(size.height),
    BACKGROUND_COLOUR: nonEmptyText(settings['display.backgroundColor'], '#000000'),
    ASSET_MANIFEST: JSON.stringify(manifest, null, 2),
    APP_VERSION: nonEmptyText(settings['project.version'], '0.0.0'),
    ZARVOK_VERSION: nonEmptyText(settings['project.zarvokVersion'], 'unknown'),
    ...moduleTokens(modules),
  }
}
