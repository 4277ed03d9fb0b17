import { readAppSetting, writeAppSetting } from '../settings/appSettings'
import { NAG_SCREEN_LAST_SHOWN_KEY } from '../settings/settingDefaults'

export const REMINDER_INTERVAL_MS = 10_800_000
export const CLOSE_LOCK_SECONDS = 10

/**
 * Whether the support reminder is due at `now`, recording the showing when it is. The very first
 * start only records its own time, so a new user is never greeted by it; an unreadable record is
 * treated the same way.
 */
export function takeSupportReminderTurn(now: number = Date.now()): boolean {
  const last = readAppSetting<unknown>(NAG_SCREEN_LAST_SHOWN_KEY, now)
  // `now` comes back for a missing entry and for one that is not JSON; both start the clock.
  if (typeof last !== 'number' || !Number.isFinite(last) || last === now) {
    writeAppSetting(NAG_SCREEN_LAST_SHOWN_KEY, now)
    return false
  }
  if (now - last < REMINDER_INTERVAL_MS) return false
  writeAppSetting(NAG_SCREEN_LAST_SHOWN_KEY, now)
  return true
}
