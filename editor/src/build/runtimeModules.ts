import { RUNTIME_TEMPLATES, type RuntimeTemplate } from './runtimeTemplates'

// The optional runtime modules (narrative, 3D, Spine) as the build log tells of them. A module is
// said to be bundled only once every one of its files is in the game: the log must never claim a
// file the archive does not hold.

type ModuleId = NonNullable<RuntimeTemplate['module']>

const MODULE_NOTES: Record<ModuleId, { skipped: string; written: string }> = {
  narrative: { skipped: 'Narrative module disabled - skipping doravizo.js', written: '' },
  '3d': {
    skipped: '3D module disabled - skipping zv3dPlayer.js/three.js',
    written: '3D module enabled - bundled zv3dPlayer.js + three.js',
  },
  spine: {
    skipped: 'Spine module disabled - skipping spinePlayerLoader.js/spine-player',
    written: 'Spine module enabled - bundled spinePlayerLoader.js + spine-player',
  },
}

/** The game files a module brings, by their paths inside the game folder. */
export function moduleFiles(module: ModuleId, templates: readonly RuntimeTemplate[] = RUNTIME_TEMPLATES): string[] {
  return templates.filter((t) => t.module === module).map((t) => t.output)
}

/** The build failure for a runtime file or library the build cannot find: the game would load a file it does not have. */
export function missingRuntimeFileMessage(file: RuntimeTemplate): string {
  const what = file.vendor ? 'Library file' : 'Runtime file'
  return `${what} "${file.template}" not found - ${file.output} cannot be written into the game`
}

/** Logs each module's line once: skipped at its first file, bundled after its last file is written. */
export function moduleLog(info: (message: string) => void, templates: readonly RuntimeTemplate[] = RUNTIME_TEMPLATES) {
  const noted = new Set<ModuleId>()
  const written = new Set<string>()
  return {
    skipped(file: RuntimeTemplate) {
      if (!file.module || noted.has(file.module)) return
      noted.add(file.module)
      info(MODULE_NOTES[file.module].skipped)
    },
    written(file: RuntimeTemplate) {
      if (!file.module) return
      written.add(file.output)
      const note = MODULE_NOTES[file.module].written
      if (note && !noted.has(file.module) && moduleFiles(file.module, templates).every((f) => written.has(f))) {
        noted.add(file.module)
        info(note)
      }
    },
  }
}
