// Opening the project settings window from anywhere in the editor, optionally on a given tab. The tab
// lives in the editor store, so an already open window switches to it as well.

import type { Pinia } from 'pinia'
import { useEditorStore } from '@/kit/editorStore'

export const PROJECT_SETTINGS_TABS = ['project', 'story', 'display', 'build', 'modules', 'debug'] as const
export type ProjectSettingsTab = (typeof PROJECT_SETTINGS_TABS)[number]

export const PROJECT_SETTINGS_WINDOW = 'projectSettings'

export function isProjectSettingsTab(value: unknown): value is ProjectSettingsTab {
  return PROJECT_SETTINGS_TABS.includes(value as ProjectSettingsTab)
}

/** The tab to show for whatever the editor store holds (an unknown value shows the first tab). */
export function shownTab(stored: unknown): ProjectSettingsTab {
  return isProjectSettingsTab(stored) ? stored : PROJECT_SETTINGS_TABS[0]
}

export function openProjectSettings(tab?: ProjectSettingsTab, pinia?: Pinia): void {
  if (tab) useEditorStore(pinia).projectSettingsTab = tab
  useEditorStore(pinia).openWindow(PROJECT_SETTINGS_WINDOW)
}
