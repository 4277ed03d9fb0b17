// The node editor's panel toggles, each an application setting written as soon as it changes. One
// shared object, so the window's view menu and the panel always agree.

import { reactive, watch } from 'vue'
import { writeAppSetting } from '@/kit/settings/appSettings'
import { readSetting } from '@/kit/settings/settingDefaults'
import type { ToolbarGroup } from './snippets'

const KEYS = {
  format: 'nodeEditor_showStyleButtons',
  actions: 'nodeEditor_showActionButtons',
  audio: 'nodeEditor_showAudioButtons',
  logic: 'nodeEditor_showLogicButtons',
  other: 'nodeEditor_showOtherButtons',
  tagBar: 'nodeEditor_showTagBar',
  stats: 'nodeEditor_showStatsBar',
  focusMode: 'nodeEditor_focusMode',
  gutter: 'nodeEditor_showGutter',
} as const

export type NodeEditorPref = keyof typeof KEYS
export type NodeEditorPrefs = Record<NodeEditorPref, boolean>

let prefs: NodeEditorPrefs | null = null

export function useNodeEditorPrefs(): NodeEditorPrefs {
  if (prefs) return prefs
  const state = {} as NodeEditorPrefs
  for (const [pref, key] of Object.entries(KEYS) as [NodeEditorPref, (typeof KEYS)[NodeEditorPref]][]) state[pref] = readSetting(key)
  prefs = reactive(state) as NodeEditorPrefs
  for (const [pref, key] of Object.entries(KEYS) as [NodeEditorPref, string][]) {
    watch(
      () => prefs![pref],
      (value) => writeAppSetting(key, value),
      { flush: 'sync' },
    )
  }
  return prefs
}

export const TOOLBAR_GROUPS: ToolbarGroup[] = ['format', 'actions', 'audio', 'logic', 'other']
