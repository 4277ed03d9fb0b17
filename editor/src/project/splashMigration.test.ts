import { expect, test } from 'vitest'
import { migratedSplashScreens } from './splashMigration'

test.each([
  [{}, []],
  [{ 'build.includeZarvokSplashScreen': true }, [{ builtin: 'zarvok', autoAdvanceSeconds: 4 }]],
  [{ 'build.includeMadeByHumansSplashScreen': true }, [{ builtin: 'madeByHumans' }]],
  [
    { 'build.includeZarvokSplashScreen': true, 'build.includeMadeByHumansSplashScreen': true },
    [{ builtin: 'zarvok', autoAdvanceSeconds: 4 }, { builtin: 'madeByHumans' }],
  ],
  [{ 'build.includeZarvokSplashScreen': 'yes', 'build.includeMadeByHumansSplashScreen': false }, []],
  [{ 'build.splashScreens': [], 'build.includeZarvokSplashScreen': true }, null],
  [{ 'build.splashScreens': [{ path: 'assets/scenes/logo.zvsc' }] }, null],
])('%j migrates to %j', (settings, expected) => {
  expect(migratedSplashScreens(settings)).toEqual(expected)
})
