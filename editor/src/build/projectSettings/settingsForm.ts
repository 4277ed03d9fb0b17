// The form copy of project.json: read key by key with its default, and turned back into the one
// record the save writes.

import { AUTO_LINK_TYPES, FORM_KEYS, UNSHOWN_KEYS, defaultForm, type AutoLinkType, type FormKey, type SettingsForm } from './settingsSchema'
import { readSplashList } from './splashList'
import { jsonCopy } from '@/kit/plainValues'

/** Reads one project.json key, giving `fallback` when it is absent (the project store's reader). */
export type SettingReader = <T>(key: string, fallback: T) => Promise<T>

function asText(value: unknown, fallback: string): string {
  if (typeof value === 'string') return value
  if (typeof value === 'number' && Number.isFinite(value)) return String(value)
  return fallback
}

function asNumber(value: unknown, fallback: number): number {
  if (typeof value === 'number' && Number.isFinite(value)) return value
  if (typeof value === 'string' && value.trim() !== '' && Number.isFinite(Number(value))) return Number(value)
  return fallback
}

/** A stored value in the shape of the key's default; values of the wrong shape read as the default. */
export function coerceSetting(key: FormKey, value: unknown, fallback: unknown): unknown {
  if (key === 'build.splashScreens') return readSplashList(value)
  if (key === 'story.autoLinkType') return AUTO_LINK_TYPES.includes(value as AutoLinkType) ? value : fallback
  if (typeof fallback === 'boolean') return typeof value === 'boolean' ? value : fallback
  if (typeof fallback === 'number') return asNumber(value, fallback)
  if (typeof fallback === 'string') return asText(value, fallback)
  return value
}

/** The form as project.json holds it; `projectName` stands in for a missing or empty name. */
export async function loadForm(read: SettingReader, projectName: string): Promise<SettingsForm> {
  const form = defaultForm()
  const values = form as unknown as Record<string, unknown>
  for (const key of FORM_KEYS) {
    const stored = await read<unknown>(key, undefined)
    if (stored !== undefined) values[key] = coerceSetting(key, stored, values[key])
  }
  if (!form.name) form.name = projectName
  return form
}

/** The form from the settings record project.json holds (see `loadForm`). */
export function formFromRecord(record: Record<string, unknown>, projectName: string): SettingsForm {
  const form = defaultForm()
  const values = form as unknown as Record<string, unknown>
  for (const key of FORM_KEYS) {
    if (Object.prototype.hasOwnProperty.call(record, key) && record[key] !== undefined) values[key] = coerceSetting(key, jsonCopy(record[key]), values[key])
  }
  if (!form.name) form.name = projectName
  return form
}

/**
 * The record one save writes: every form key in order, the shown ones from the form, the unshown
 * ones as project.json holds them now (their defaults when absent).
 */
export async function recordToWrite(form: SettingsForm, read: SettingReader): Promise<Record<string, unknown>> {
  const defaults = defaultForm() as unknown as Record<string, unknown>
  const values = form as unknown as Record<string, unknown>
  const record: Record<string, unknown> = {}
  for (const key of FORM_KEYS) {
    record[key] = UNSHOWN_KEYS.includes(key) ? await read<unknown>(key, defaults[key]) : structuredCloneOf(values[key])
  }
  record.name = form.name.trim()
  return record
}

function structuredCloneOf<T>(value: T): T {
  return value !== null && typeof value === 'object' ? jsonCopy(value) : value
}

/** A text of the form with every value, to tell whether it changed. */
export function formSnapshot(form: SettingsForm): string {
  return JSON.stringify(FORM_KEYS.map((k) => (form as unknown as Record<string, unknown>)[k]))
}
