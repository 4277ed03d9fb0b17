// Shape checks of the files a project is made of, one per file kind. Each takes the parsed JSON of
// a file and returns what is wrong with it as a short text naming the place ("nodes[2].id is a
// number, expected text"), or null when the file has the shape its readers rely on. They check
// shape only (types, and entries that must be records); the readers still decide what values mean
// and still accept every older form. The build stops on any problem; the editor's stores use the
// same checks to say what is wrong with a root file instead of reading it as empty.
import { describeValue, isRecord } from '@/scenes/storedShapes'

export type ProjectFileKind =
  | 'projectSettings'
  | 'fileMetas'
  | 'styles'
  | 'variables'
  | 'chapter'
  | 'character'
  | 'scene'
  | 'scene3d'
  | 'credits'

/** A problem text for the value at `at`, or null. `at` is empty for the whole file. */
type Check = (v: unknown, at: string) => string | null

const where = (at: string) => (at === '' ? 'the file' : at)
const field = (at: string, key: string) => (at === '' ? key : `${at}.${key}`)
const item = (at: string, i: number | string) => {
  const index = typeof i === 'number' ? `[${i}]` : `[${JSON.stringify(i)}]`
  return at === '' ? `entry ${index}` : `${at}${index}`
}

const expecting =
  (what: string, ok: (v: unknown) => boolean): Check =>
  (v, at) =>
    ok(v) ? null : `${where(at)} is ${describeValue(v)}, expected ${what}`

const text = expecting('text', (v) => typeof v === 'string')
const number = expecting('a number', (v) => typeof v === 'number' && Number.isFinite(v))
const flag = expecting('true or false', (v) => typeof v === 'boolean')
const record = expecting('an object', isRecord)
const anything: Check = () => null

function listOf(each: Check): Check {
  return (v, at) => {
    if (!Array.isArray(v)) return `${where(at)} is ${describeValue(v)}, expected a list`
    for (let i = 0; i < v.length; i++) {
      const problem = each(v[i], item(at, i))
      if (problem) return problem
    }
    return null
  }
}

function recordOf(each: Check): Check {
  return (v, at) => {
    if (!isRecord(v)) return `${where(at)} is ${describeValue(v)}, expected an object`
    for (const [key, value] of Object.entries(v)) {
      const problem = each(value, item(at, key))
      if (problem) return problem
    }
    return null
  }
}

/** An object whose listed fields, when present, pass their checks; `required` fields must be present. */
function shaped(fields: Record<string, Check>, required: string[] = []): Check {
  return (v, at) => {
    if (!isRecord(v)) return `${where(at)} is ${describeValue(v)}, expected an object`
    for (const key of required) if (!(key in v)) return `${field(at, key)} is missing`
    for (const [key, check] of Object.entries(fields)) {
      if (!Object.prototype.hasOwnProperty.call(v, key)) continue
      const problem = check(v[key], field(at, key))
      if (problem) return problem
    }
    return null
  }
}

/** The value passes one of the checks; a record that fails the record-shaped one is told what is wrong inside it. */
const either =
  (what: string, ...checks: Check[]): Check =>
  (v, at) => {
    const problems = checks.map((c) => c(v, at))
    if (problems.some((p) => p === null)) return null
    const inner = problems.find((p) => p !== null && !p.startsWith(`${where(at)} is `))
    return inner ?? `${where(at)} is ${describeValue(v)}, expected ${what}`
  }

const textList = listOf(text)
const cssList = listOf(text)

// project.json: only the keys the build reads are checked; every other key is the author's.
const splashEntry = shaped({ builtin: text, path: text, autoAdvanceSeconds: number })
const PROJECT_SETTINGS_FIELDS: Record<string, Check> = {
  name: text,
  id: text,
  'project.version': text,
  'project.zarvokVersion': text,
  'project.author': text,
  'project.description': text,
  'project.website': text,
  'project.contactEmail': text,
  'project.credits': text,
  'project.tags': text,
  'project.generativeAIUsed': flag,
  'display.width': number,
  'display.height': number,
  'display.backgroundColor': text,
  'build.startScene': text,
  'build.splashScreens': listOf(splashEntry),
  'build.buildType': text,
  'build.minify': flag,
  'modules.narrative': flag,
  'modules.3d': flag,
  'modules.spine': flag,
}

export function checkProjectSettings(v: unknown): string | null {
  const problem = shaped(PROJECT_SETTINGS_FIELDS)(v, '')
  if (problem || !isRecord(v)) return problem
  for (const [key, value] of Object.entries(v))
    if (key.startsWith('contentWarnings.') && typeof value !== 'boolean')
      return `${key} is ${describeValue(value)}, expected true or false`
  return null
}

// file-metas.json: the versioned index { version, assets: { id: meta } } or the older list of metas.
const filePath = either('a path (text or a list of names)', text, textList)
const fileMeta: Check = (v, at) => {
  const problem = shaped({
    path: filePath,
    type: text,
    copyToBuild: flag,
    props: record,
    containingPath: textList,
    name: text,
    extension: text,
  })(v, at)
  if (problem) return problem
  const meta = v as Record<string, unknown>
  if (meta.path === undefined && (meta.containingPath === undefined || meta.name === undefined))
    return `${field(at, 'path')} is missing`
  return null
}

export function checkFileMetaIndex(v: unknown): string | null {
  if (Array.isArray(v)) return listOf(fileMeta)(v, '')
  if (!isRecord(v)) return `the file is ${describeValue(v)}, expected an asset index object`
  return shaped({ version: number, assets: recordOf(fileMeta) }, ['assets'])(v, '')
}

// styles.json
const styleRecord = shaped(
  {
    key: text,
    description: text,
    font: text,
    css: cssList,
    groups: listOf(shaped({ selector: text, css: cssList })),
    animations: listOf(shaped({ key: text, animation: text })),
  },
  ['key'],
)

export function checkStyles(v: unknown): string | null {
  return listOf(styleRecord)(v, '')
}

// variables.json: any JSON value per name.
export function checkVariables(v: unknown): string | null {
  return recordOf(anything)(v, '')
}

// .zvcp
const chapterNode = shaped(
  {
    id: text,
    x: number,
    y: number,
    isStartNode: flag,
    content: text,
    brokenLinks: textList,
    connections: textList,
    tags: textList,
  },
  ['id'],
)

export function checkChapter(v: unknown): string | null {
  return shaped({ name: text, description: text, id: text, tags: textList, nodes: listOf(chapterNode) }, ['nodes'])(v, '')
}

// .zvch: older forms stay accepted (`emotes`, a variant given as its image path, `idleImage`,
// properties given as bare values, non-text tags, which readers drop).
const characterProperties = recordOf(anything)
const characterVariant = either('a variant object or an image path', text, shaped({ image: text, properties: characterProperties }))

export function checkCharacter(v: unknown): string | null {
  const problem = shaped({
    key: text,
    name: text,
    description: text,
    image: text,
    idleImage: text,
    idleSubScene: text,
    tags: listOf(anything),
    variants: recordOf(characterVariant),
    emotes: recordOf(characterVariant),
    properties: characterProperties,
  })(v, '')
  if (problem) return problem
  const key = (v as Record<string, unknown>).key
  if (key === undefined || (key as string).trim() === '') return 'the character has no key, so no story could name it'
  return null
}

// .zvsc: the node tree, and the animator clips inside it.
const track = shaped({ property: text, enabled: flag, keyframes: listOf(record) })
const clip = shaped({ id: text, name: text, properties: listOf(track), events: listOf(record) })
const clipSet = shaped({ clips: listOf(clip), properties: listOf(track) })
const nodeProps = shaped({
  css: cssList,
  groups: listOf(record),
  states: listOf(record),
  events: listOf(record),
  animations: listOf(record),
  sceneVars: listOf(record),
  animatedProperties: clipSet,
})

function sceneNode(depth: number): Check {
  return (v, at) => {
    // The compiler and the game nest elements as deep as the tree; far past any real scene is a
    // broken file, not a scene.
    if (depth > 200) return `${where(at)} is nested more than 200 levels deep`
    const problem = shaped({ id: text, name: text, type: text, props: nodeProps })(v, at)
    if (problem) return problem
    const children = (v as Record<string, unknown>).children
    if (children === undefined) return null
    return listOf(sceneNode(depth + 1))(children, field(at, 'children'))
  }
}

export function checkScene(v: unknown): string | null {
  return shaped({ version: number, name: text, description: text, root: sceneNode(0) }, ['root'])(v, '')
}

// .zv3d: the game's 3D player mounts its root group.
export function checkScene3d(v: unknown): string | null {
  return shaped({ version: number, name: text, root: record }, ['root'])(v, '')
}

// .zvcd: the credits file of a pack.
export function checkCredits(v: unknown): string | null {
  return record(v, '')
}

const CHECKS: Record<ProjectFileKind, (v: unknown) => string | null> = {
  projectSettings: checkProjectSettings,
  fileMetas: checkFileMetaIndex,
  styles: checkStyles,
  variables: checkVariables,
  chapter: checkChapter,
  character: checkCharacter,
  scene: checkScene,
  scene3d: checkScene3d,
  credits: checkCredits,
}

export type ProjectFileRead = { ok: true; value: unknown } | { ok: false; problem: string }

const strictUtf8 = new TextDecoder('utf-8', { fatal: true })

/** The text of a project file, or what keeps it from being text. */
export function readProjectText(bytes: Uint8Array): { ok: true; text: string } | { ok: false; problem: string } {
  try {
    return { ok: true, text: strictUtf8.decode(bytes) }
  } catch {
    return { ok: false, problem: 'the file is not UTF-8 text' }
  }
}

/** Parses and shape-checks the bytes of one project file of the given kind. */
export function readProjectFile(kind: ProjectFileKind, bytes: Uint8Array): ProjectFileRead {
  const decoded = readProjectText(bytes)
  if (!decoded.ok) return decoded
  if (decoded.text.trim() === '') return { ok: false, problem: 'the file is empty' }
  let value: unknown
  try {
    value = JSON.parse(decoded.text)
  } catch (e) {
    return { ok: false, problem: `the file is not valid JSON (${e instanceof Error ? e.message : String(e)})` }
  }
  const problem = CHECKS[kind](value)
  return problem ? { ok: false, problem } : { ok: true, value }
}
