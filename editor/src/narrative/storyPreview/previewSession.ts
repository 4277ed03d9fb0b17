// What the preview keeps between playthroughs of one editor session: the working values the last
// playthrough ended with, and whether the next one starts from them instead of the project's
// defaults (that choice is an application setting, so it outlives a restart).

import { ref, watch } from 'vue'
import { readAppSetting, writeAppSetting } from '@/kit/settings/appSettings'
import { isPlainObject, jsonCopy } from '@/kit/plainValues'

export const START_FROM_LAST_SETTING = 'storyPreview_startFromLastValues'

const lastValues = ref<Record<string, unknown> | null>(null)
export const startFromLastValues = ref(readAppSetting<unknown>(START_FROM_LAST_SETTING, false) === true)
watch(startFromLastValues, (on) => writeAppSetting(START_FROM_LAST_SETTING, on), { flush: 'sync' })

export function rememberLastValues(values: Record<string, unknown>): void {
  lastValues.value = jsonCopy(values)
}

/** The values a new playthrough starts from. */
export function startingValues(projectDefaults: Record<string, unknown>): Record<string, unknown> {
  const last = lastValues.value
  return jsonCopy(startFromLastValues.value && isPlainObject(last) ? last : projectDefaults)
}

export function hasLastValues(): boolean {
  return lastValues.value !== null
}
