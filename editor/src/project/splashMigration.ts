// Older projects kept two yes/no flags for the built-in splash screens; newer ones keep a list.

export type SplashEntry =
  | { builtin: 'zarvok' | 'madeByHumans'; autoAdvanceSeconds?: number }
  | { path: string; autoAdvanceSeconds?: number }

/** The list to write for a project without `build.splashScreens`, or null when it has one. */
export function migratedSplashScreens(settings: Record<string, unknown>): SplashEntry[] | null {
  if (Object.prototype.hasOwnProperty.call(settings, 'build.splashScreens')) return null
  const list: SplashEntry[] = []
  if (settings['build.includeZarvokSplashScreen'] === true) list.push({ builtin: 'zarvok', autoAdvanceSeconds: 4 })
  if (settings['build.includeMadeByHumansSplashScreen'] === true) list.push({ builtin: 'madeByHumans' })
  return list
}
