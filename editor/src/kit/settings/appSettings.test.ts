// @vitest-environment happy-dom
import { beforeEach, describe, expect, test } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { readAppSetting, removeAppSetting, writeAppSetting } from './appSettings'
import { readSetting } from './settingDefaults'
import { useAppSettingsStore } from './appSettingsStore'

beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
})

describe('application settings', () => {
  test('a missing key stores the default and returns it', () => {
    expect(readAppSetting('some_flag', true)).toBe(true)
    expect(localStorage.getItem('app_settings_some_flag')).toBe('true')
    // The stored value now wins over a different default.
    expect(readAppSetting('some_flag', false)).toBe(true)
  })

  test('values round-trip as JSON; removing forgets them', () => {
    writeAppSetting('layout', { width: 252, open: ['a'] })
    expect(readAppSetting('layout', null)).toEqual({ width: 252, open: ['a'] })
    removeAppSetting('layout')
    expect(localStorage.getItem('app_settings_layout')).toBeNull()
  })

  test('a corrupt entry reads as the default and is left alone', () => {
    localStorage.setItem('app_settings_theme', 'light')
    expect(readAppSetting('theme', 'dark')).toBe('dark')
    expect(localStorage.getItem('app_settings_theme')).toBe('light')
  })

  test('a typed read refuses a stored value of the wrong type', () => {
    localStorage.setItem('app_settings_focusMode_fontSize', '"huge"')
    expect(readSetting('focusMode_fontSize')).toBe(18)
  })

  test('a fresh profile reads the documented defaults and then holds their entries', () => {
    const settings = useAppSettingsStore()
    expect(settings.theme).toBe('dark')
    expect(settings.language).toBe('en')
    expect(settings.chapterEditorShowMinimap).toBe(true)
    expect(settings.chapterEditorShowZoom).toBe(false)
    for (const key of ['theme', 'language', 'chapterEditor_showMinimap', 'chapterEditor_showZoom']) {
      expect(localStorage.getItem('app_settings_' + key)).not.toBeNull()
    }
  })

  test('changing an observable setting stores it at once', () => {
    const settings = useAppSettingsStore()
    settings.focusModeFontSize = 24
    settings.hubViewMode = 'list'
    expect(localStorage.getItem('app_settings_focusMode_fontSize')).toBe('24')
    expect(localStorage.getItem('app_settings_hub_viewMode')).toBe('"list"')
  })
})
