import { defineStore } from 'pinia'
import { ref, watch, type Ref } from 'vue'
import { writeAppSetting } from './appSettings'
import { APP_SETTING_DEFAULTS, readSetting, type AppSettingKey } from './settingDefaults'

// The settings that panels react to while they are open. Each field mirrors one application setting:
// read once when the store is first used, written back whenever it changes.
const FIELDS = {
  theme: 'theme',
  language: 'language',
  hubViewMode: 'hub_viewMode',
  chapterEditorShowZoom: 'chapterEditor_showZoom',
  chapterEditorShowMinimap: 'chapterEditor_showMinimap',
  fileManagerShowRootButton: 'fileManager_showRootButton',
  fileManagerShowHiddenFiles: 'fileManager_showHiddenFiles',
  gamePreviewMode: 'gamePreview_mode',
  focusModeBackground: 'focusMode_background',
  focusModeTextColour: 'focusMode_textColour',
  focusModeFont: 'focusMode_font',
  focusModeFontSize: 'focusMode_fontSize',
  focusModeLineHeight: 'focusMode_lineHeight',
} as const satisfies Record<string, AppSettingKey>

type Fields = typeof FIELDS
type SettingRefs = { -readonly [F in keyof Fields]: Ref<(typeof APP_SETTING_DEFAULTS)[Fields[F]]> }

export const useAppSettingsStore = defineStore('appSettings', () => {
  const refs = {} as Record<string, Ref<unknown>>
  for (const [field, key] of Object.entries(FIELDS)) {
    const setting = ref<unknown>(readSetting(key))
    watch(setting, (value) => writeAppSetting(key, value), { flush: 'sync' })
    refs[field] = setting
  }
  return refs as SettingRefs
})
