import type { BuildLogEntry, BuildLogLevel } from './buildTypes'

// Section headers carry their own rules ("── Compressing ──"), so steps take no mark of their own.
const MARKS: Record<BuildLogLevel, string> = { step: '', success: '✓', error: '✗', warn: '!', info: '' }

export const logMark = (level: BuildLogLevel): string => MARKS[level] ?? ''

/** Local time as hh:mm:ss. */
export function logTime(time: number): string {
  const d = new Date(time)
  return [d.getHours(), d.getMinutes(), d.getSeconds()].map((n) => String(n).padStart(2, '0')).join(':')
}

/** One entry as copied from the build panel: "[hh:mm:ss] mark message". */
export function logLine(entry: BuildLogEntry): string {
  return [`[${logTime(entry.time)}]`, logMark(entry.level), entry.message].filter((part) => part !== '').join(' ')
}
