// The engine modules a project switches on, stored as "modules.<id>" flags in project.json.

export const MODULE_DEFAULTS = { narrative: true, '3d': false, visualScripting: false, spine: false } as const

export type ModuleId = keyof typeof MODULE_DEFAULTS
export type EnabledModules = Record<ModuleId, boolean>

export const MODULE_IDS = Object.keys(MODULE_DEFAULTS) as ModuleId[]

export function defaultModules(): EnabledModules {
  return { ...MODULE_DEFAULTS }
}
