// Before a preview builds, the script of every full scene (sub-scenes are left to fail when they load)
// is checked, so a typo stops the preview with the scene's name instead of a blank game. Which scenes
// are sub-scenes is the file index's word (the caller passes only full scenes): a root flag inside
// the file can disagree with it until the scene is saved again.

import { t } from '@/kit/catalogue'
import { readSceneDocument } from '@/scenes/sceneDocument'
import { checkSceneScript } from './sceneScriptCheck'

export interface SceneFileRef {
  /** project path text, e.g. "assets/scenes/Intro.zvsc" */
  path: string
  /** the file's base name, shown to the author */
  name: string
}

export interface SceneValidationFailure {
  path: string
  name: string
  message: string
}

/** Reads a project file as text by its "/"-separated path; null when it cannot be read. */
export type ProjectTextReader = (path: string) => Promise<string | null>

interface ScriptProps {
  script?: unknown
  scriptRef?: unknown
}

function rootProps(text: string): ScriptProps | null {
  const read = readSceneDocument(text)
  return read.ok ? ((read.document.root.props ?? {}) as ScriptProps) : null
}

/** The failure of one scene's script, or null when it is fine (or not this check's business). */
async function scriptFailure(scene: SceneFileRef, read: ProjectTextReader): Promise<string | null> {
  const text = await read(scene.path)
  // An unreadable scene file is reported by the build, which has to read it too.
  if (text === null) return null
  const props = rootProps(text)
  if (!props) return null

  let script: string
  const ref = typeof props.scriptRef === 'string' ? props.scriptRef : ''
  if (ref) {
    const shared = await read(ref)
    if (shared === null) return t('preview.sharedScriptMissing', { path: ref })
    script = shared
  } else {
    script = typeof props.script === 'string' ? props.script : ''
  }
  if (script.trim() === '') return null

  const error = await checkSceneScript(script)
  if (!error) return null
  return error.line === undefined
    ? error.message
    : t('preview.syntaxLocation', { message: error.message, line: error.line, column: error.column })
}

/** Checks every given scene in order; the list of failures is empty when all are fine. */
export async function validateSceneScripts(scenes: SceneFileRef[], read: ProjectTextReader): Promise<SceneValidationFailure[]> {
  const failures: SceneValidationFailure[] = []
  for (const scene of scenes) {
    const message = await scriptFailure(scene, read)
    if (message !== null) failures.push({ path: scene.path, name: scene.name, message })
  }
  return failures
}

/** The dialog text: one line "<scene name>: <message>" per failure. */
export function validationReport(failures: SceneValidationFailure[]): string {
  return failures.map((f) => `${f.name}: ${f.message}`).join('\n')
}
