import { readAppSetting } from './appSettings'

// Every application setting the editor reads, with the default a fresh profile starts from. Code that
// reads a setting takes its default from here, so the two can never drift apart.

export type Theme = 'dark' | 'light'
export type GamePreviewMode = 'popup' | 'embedded'
export type HubViewMode = 'grid' | 'list'

export const APP_SETTING_DEFAULTS = {
  theme: 'dark' as Theme,
  language: 'en',

  chapterEditor_showZoom: false,
  chapterEditor_showMinimap: true,
  fileManager_showRootButton: false,
  fileManager_showHiddenFiles: false,
  gamePreview_mode: 'popup' as GamePreviewMode,

  focusMode_background: '#111114',
  focusMode_textColour: '#e0e0e0',
  focusMode_font: '',
  focusMode_fontSize: 18,
  focusMode_lineHeight: 1.8,

  hub_viewMode: 'grid' as HubViewMode,
  /** Desktop: the folder the last new project was created in, offered for the next one. */
  hub_newProjectFolder: '',

  nodeEditor_showStyleButtons: true,
  nodeEditor_showActionButtons: true,
  nodeEditor_showAudioButtons: false,
  nodeEditor_showLogicButtons: false,
  nodeEditor_showOtherButtons: true,
  nodeEditor_showTagBar: false,
  nodeEditor_showStatsBar: true,
  nodeEditor_focusMode: false,
  nodeEditor_showGutter: false,
  nodeEditor_baseSpeed: 30,

  'scene_editor.tree_panel_width': 252,
  'scene_editor.tree_collapsed': false,
  'scene_editor.inspector_panel_width': 272,
  'scene_editor.inspector_collapsed': false,
  'scene_editor.show_ref_bar': false,
  'scene_editor.reference_opacity': 0.5,
  'scene_editor.reference_visible': true,
  'scene_editor.reference_on_top': true,
  'scene_editor.show_grid': true,
  'scene_editor.show_outlines': true,
  'scene_editor.snap_enabled': true,
  'scene_editor.show_origin_guides': false,

  'scene3d_editor.tree_panel_width': 252,
  'scene3d_editor.tree_collapsed': false,
  'scene3d_editor.inspector_panel_width': 272,
  'scene3d_editor.inspector_collapsed': false,
}

export type AppSettingKey = keyof typeof APP_SETTING_DEFAULTS

/**
 * `nagScreen_lastShownAt` has no fixed default: the first start records its own time, so the support
 * reminder never greets a first-time user.
 */
export const NAG_SCREEN_LAST_SHOWN_KEY = 'nagScreen_lastShownAt'

/** A setting by its key, typed by its default. A stored value of another type reads as the default. */
export function readSetting<K extends AppSettingKey>(key: K): (typeof APP_SETTING_DEFAULTS)[K] {
  const fallback = APP_SETTING_DEFAULTS[key]
  const value = readAppSetting<unknown>(key, fallback)
  return (typeof value === typeof fallback ? value : fallback) as (typeof APP_SETTING_DEFAULTS)[K]
}
