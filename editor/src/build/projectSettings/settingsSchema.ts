// What the project settings window edits: the content warnings, the engine modules, the resolution
// presets and every project.json key of the form with its default when the key is absent.

import { MODULE_DEFAULTS, type ModuleId } from '@/project/projectModules'
import type { SplashEntry } from '@/project/splashMigration'

/** Content warnings in the groups meta.json uses; each flag is "contentWarnings.<group>.<flag>". */
export const CONTENT_WARNING_GROUPS = [
  { id: 'sexual', flags: ['sexualThemes', 'nudity', 'explicitSexualContent'] },
  { id: 'drugs', flags: ['alcoholUse', 'drugUse'] },
  { id: 'violence', flags: ['strongLanguage', 'graphicViolence', 'physicalAbuse', 'sexualAssaultReferences', 'stalking'] },
  { id: 'horror', flags: ['generalHorror', 'psychologicalHorror', 'bodyHorror', 'disturbingImagery', 'bloodAndGore'] },
  { id: 'superNatural', flags: ['supernaturalReferences'] },
  { id: 'mentalHealth', flags: ['selfHarmReferences', 'suicideReferences'] },
] as const

export const MATURE_THEMES_KEY = 'contentWarnings.matureThemes'

export const warningKey = (group: string, flag: string) => `contentWarnings.${group}.${flag}` as const

/** All content-warning keys, the top-level one first. */
export const CONTENT_WARNING_KEYS: string[] = [
  MATURE_THEMES_KEY,
  ...CONTENT_WARNING_GROUPS.flatMap((g) => g.flags.map((f) => warningKey(g.id, f))),
]

/** The module table as the window shows it; testing features are listed apart from the stable ones. */
export interface ModuleRow {
  id: ModuleId
  testing: boolean
  labelKey: string
  descriptionKey: string
}

export const MODULE_ROWS: ModuleRow[] = [
  { id: 'narrative', testing: false, labelKey: 'projectSettings.modules.narrative', descriptionKey: 'projectSettings.modules.narrativeDesc' },
  { id: '3d', testing: true, labelKey: 'projectSettings.modules.3d', descriptionKey: 'projectSettings.modules.3dDesc' },
  {
    id: 'visualScripting',
    testing: true,
    labelKey: 'projectSettings.modules.VisualScripting',
    descriptionKey: 'projectSettings.modules.VisualScriptingDesc',
  },
  { id: 'spine', testing: true, labelKey: 'projectSettings.modules.spine', descriptionKey: 'projectSettings.modules.spineDesc' },
]

export const moduleKey = (id: ModuleId): `modules.${ModuleId}` => `modules.${id}`

export interface ResolutionPreset {
  id: string
  width: number
  height: number
}

export const RESOLUTION_PRESETS: ResolutionPreset[] = [
  { id: 'hd', width: 1280, height: 720 },
  { id: 'fullHd', width: 1920, height: 1080 },
  { id: 'svga', width: 800, height: 600 },
  { id: 'wide1024', width: 1024, height: 576 },
]

export const CUSTOM_RESOLUTION = 'custom'

/** The preset of exactly that size, or "custom". */
export function presetForSize(width: number, height: number): string {
  return RESOLUTION_PRESETS.find((p) => p.width === width && p.height === height)?.id ?? CUSTOM_RESOLUTION
}

export const DISPLAY_LIMITS = { width: { min: 320, max: 3840 }, height: { min: 240, max: 2160 } } as const

export const AUTO_LINK_TYPES = ['link', 'option', 'autolink'] as const
export type AutoLinkType = (typeof AUTO_LINK_TYPES)[number]

/** What Ctrl+Enter and Shift+Enter insert in the node editor when the project does not say. */
export const NODE_EDITOR_DEFAULTS = {
  ctrlEnterString: '\n[AwaitClick()]\n',
  shiftEnterString: '\n[AwaitClickClear()]\n',
} as const

/** Keys for publishing to an outside game-hosting site; kept and written, not shown. */
export const PUBLISHING_DEFAULTS = { 'publish.game': '', 'publish.channel': 'web', 'publish.version': '' } as const

/** The form copy of project.json that the window edits; keys are the project.json keys. */
export interface SettingsForm {
  name: string
  'project.icon': string
  'project.author': string
  'project.version': string
  'project.zarvokVersion': string
  'project.description': string
  'project.website': string
  'project.contactEmail': string
  'project.credits': string
  'project.generativeAIUsed': boolean
  'project.tags': string
  [warning: `contentWarnings.${string}`]: boolean
  'story.textSpeed': number
  'story.autoLinkType': AutoLinkType
  'nodeEditor.ctrlEnterString': string
  'nodeEditor.shiftEnterString': string
  'display.width': number
  'display.height': number
  'display.backgroundColor': string
  'build.startScene': string
  'build.buildType': string
  'build.minify': boolean
  'build.compressImages': boolean
  'build.imageQuality': number
  'build.splashScreens': SplashEntry[]
  'publish.game': string
  'publish.channel': string
  'publish.version': string
  'modules.narrative': boolean
  'modules.3d': boolean
  'modules.visualScripting': boolean
  'modules.spine': boolean
}

export type FormKey = keyof SettingsForm & string

/**
 * Every key the window writes, in the order a new project.json receives them, with the value used
 * when project.json does not have it (`name` defaults to the project store's name instead).
 */
export function defaultForm(): SettingsForm {
  return {
    name: '',
    'project.icon': '',
    'project.author': '',
    'project.version': '1.0.0',
    'project.zarvokVersion': '',
    'project.description': '',
    'project.website': '',
    'project.contactEmail': '',
    'project.credits': '',
    'project.generativeAIUsed': false,
    'project.tags': '',
    ...Object.fromEntries(CONTENT_WARNING_KEYS.map((k) => [k, false])),
    'story.textSpeed': 30,
    'story.autoLinkType': 'link',
    'nodeEditor.ctrlEnterString': NODE_EDITOR_DEFAULTS.ctrlEnterString,
    'nodeEditor.shiftEnterString': NODE_EDITOR_DEFAULTS.shiftEnterString,
    'display.width': 1280,
    'display.height': 720,
    'display.backgroundColor': '#000000',
    'build.startScene': '',
    'build.buildType': 'prod',
    'build.minify': true,
    'build.compressImages': true,
    'build.imageQuality': 85,
    'build.splashScreens': [],
    ...PUBLISHING_DEFAULTS,
    'modules.narrative': MODULE_DEFAULTS.narrative,
    'modules.3d': MODULE_DEFAULTS['3d'],
    'modules.visualScripting': MODULE_DEFAULTS.visualScripting,
    'modules.spine': MODULE_DEFAULTS.spine,
  }
}

export const FORM_KEYS = Object.keys(defaultForm()) as FormKey[]

/**
 * Keys the window writes but does not show. Other panels edit some of them (the build panel owns the
 * build mode and minification), so a save writes their value at that moment, not the one the window
 * read when it opened.
 */
export const UNSHOWN_KEYS: FormKey[] = [
  'story.textSpeed',
  'build.buildType',
  'build.minify',
  'build.compressImages',
  'build.imageQuality',
  ...(Object.keys(PUBLISHING_DEFAULTS) as FormKey[]),
]
