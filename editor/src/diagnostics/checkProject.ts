// The whole project's check: every node's markup with what the project has, the story graph of every
// chapter, the references of scenes and characters, the scenes' scripts, and assets nothing uses.
import { parseChapter, type ChapterDocument } from '@/narrative/chapterDocument'
import { linkTargetsOfTokens } from '@/narrative/linkGraph'
import { readSceneDocument } from '@/scenes/sceneDocument'
import { walkNodes } from '@/scenes/sceneTree'
import { domKey } from '@/scenes/nodeIds'
import { parseHandlerRef } from '@/scenes/handlerRef'
import { subSceneName } from '@/scenes/compiler/names'
import type { SceneNode } from '@/scenes/sceneTypes'
import { checkMarkupTokens, type MarkupContext } from './checkMarkup'
import { checkSceneScript } from './sceneScripts'
import { severityOf, type Diagnostic, type DiagnosticCode } from './codes'
import type { ProjectSnapshot, SnapshotFile } from './snapshot'
import { addJsonStrings, addReferences, addScriptLiterals, addValue, emptyReferences, isAlwaysAvailableFamily, splitFamilies, type References } from './references'

/** Line and column (1-based) of an offset in a text. */
export function lineColumn(text: string, offset: number): { line: number; column: number } {
  let line = 1
  let lineStart = 0
  const end = Math.max(0, Math.min(offset, text.length))
  for (let i = text.indexOf('\n'); i >= 0 && i < end; i = text.indexOf('\n', i + 1)) {
    line++
    lineStart = i + 1
  }
  return { line, column: end - lineStart + 1 }
}

export function diagnostic(
  code: DiagnosticCode,
  path: string,
  where: { text?: string; from?: number; to?: number; nodeId?: string },
  args: Record<string, string | number> = {},
): Diagnostic {
  const place = where.text !== undefined && where.from !== undefined ? lineColumn(where.text, where.from) : { line: 1, column: 1 }
  const d: Diagnostic = { code, severity: severityOf(code), path, ...place, args }
  if (where.nodeId !== undefined) d.nodeId = where.nodeId
  if (where.from !== undefined) {
    d.from = where.from
    d.to = where.to ?? where.from
  }
  return d
}

/** A file's name without folder and extension. */
function baseName(path: string): string {
  const name = path.slice(path.lastIndexOf('/') + 1)
  const dot = name.lastIndexOf('.')
  return dot > 0 ? name.slice(0, dot) : name
}

/** A game's name for a file: its base name without extension, lower case, spaces as "_". */
export function assetKey(path: string): string {
  const name = path.slice(path.lastIndexOf('/') + 1)
  const dot = name.lastIndexOf('.')
  return (dot > 0 ? name.slice(0, dot) : name).trim().toLowerCase().replace(/ /g, '_')
}

function parseJson(text: string | null): unknown {
  if (text === null) return null
  try {
    return JSON.parse(text)
  } catch {
    return null
  }
}

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v)

const SET_BLOCK = /\{\s*set ?\(\s*\$?(\w+)/g
// Scene files hold their script as a JSON string, where its double quotes read \": the quote may
// follow a backslash.
const STORE_SET = /Store\.Set\(\s*\\?['"`](\w+)/g
const REGISTERED = /Doravizo\.Register\(\s*\\?['"`]([^'"`\\]+)\\?['"`]/g
/** A registration whose name is not written out: which actions exist cannot be told. */
const REGISTERED_COMPUTED = /Doravizo\.Register\(\s*(?!\s|\\?['"`])/

interface Facts {
  /** What the facts say, as text: two snapshots with equal keys judge a chapter alike. */
  key: string
  context: MarkupContext
  sceneTexts: string[]
  scriptByPath: Map<string, string>
  /** Families of the project's font files (their base names), lower case. */
  fonts: Set<string>
}

/** The script a scene document holds itself, or "" (a shared script, an unreadable file). */
function ownScript(sceneText: string): string {
  if (!sceneText.includes('Doravizo.Register')) return ''
  const doc = parseJson(sceneText)
  const root = isRecord(doc) ? doc.root : null
  const props = isRecord(root) ? root.props : null
  return isRecord(props) && typeof props.script === 'string' ? props.script : ''
}

function gatherFacts(snapshot: ProjectSnapshot): Facts {
  const variablesValue = parseJson(snapshot.variablesJson)
  const variables = isRecord(variablesValue) ? variablesValue : {}
  const stylesValue = parseJson(snapshot.stylesJson)
  const styles = new Set<string>(['base'])
  if (Array.isArray(stylesValue)) for (const s of stylesValue) if (isRecord(s) && typeof s.key === 'string') styles.add(s.key)
  const characters = new Map<string, Set<string>>()
  const audio = new Set<string>()
  const scenes = new Set<string>()
  const setVariables = new Set<string>()
  const events = new Set<string>()
  const sceneTexts: string[] = []
  const scriptByPath = new Map<string, string>()
  const fonts = new Set<string>()
  let computedRegistration = false
  for (const file of snapshot.files) {
    if (file.kind === 'audio') audio.add(assetKey(file.path))
    if (file.kind === 'font') fonts.add(baseName(file.path).toLowerCase())
    if (file.kind === 'scene') scenes.add(assetKey(file.path))
    if (file.text === null) continue
    if (file.kind === 'character') {
      const doc = parseJson(file.text)
      if (isRecord(doc) && typeof doc.key === 'string') {
        const variants = isRecord(doc.variants) ? doc.variants : isRecord(doc.emotes) ? doc.emotes : {}
        characters.set(doc.key, new Set(Object.keys(variants)))
      }
    }
    if (file.kind === 'chapter') for (const m of file.text.matchAll(SET_BLOCK)) setVariables.add(m[1])
    if (file.kind === 'scene' || file.kind === 'sceneScript') {
      sceneTexts.push(file.text)
      if (file.kind === 'sceneScript') scriptByPath.set(file.path, file.text)
      for (const m of file.text.matchAll(STORE_SET)) setVariables.add(m[1])
      for (const m of file.text.matchAll(REGISTERED)) events.add(m[1])
      // the script as it runs: a JSON string's escapes (\n before the name, say) are undone
      const script = file.kind === 'sceneScript' ? file.text : ownScript(file.text)
      if (file.kind === 'scene') for (const m of script.matchAll(REGISTERED)) events.add(m[1])
      if (REGISTERED_COMPUTED.test(script)) computedRegistration = true
    }
  }
  const sorted = (set: Iterable<string>) => [...set].sort()
  const key = JSON.stringify([
    snapshot.variablesJson,
    sorted(styles),
    [...characters].map(([k, v]) => [k, sorted(v)]).sort(),
    sorted(audio),
    sorted(scenes),
    sorted(setVariables),
    computedRegistration ? null : sorted(events),
  ])
  return {
    key,
    context: { variables, setVariables, characters, styles, audio, scenes, events: computedRegistration ? undefined : events },
    sceneTexts,
    scriptByPath,
    fonts,
  }
}

function chapterNeverStarted(path: string, facts: Facts, out: Diagnostic[]): void {
  const key = assetKey(path)
  const started = facts.sceneTexts.some((t) => t.includes(key) || t.includes(path))
  if (!started) out.push(diagnostic('ZV2006', path, {}, { key }))
}

interface NodeResult {
  content: string
  found: Diagnostic[]
  links: string[]
  actionArgs: string[]
}

/**
 * The checks of one chapter (all but whether a scene starts it), kept between runs: a node whose text is unchanged keeps its problems
 * and links while what it is judged against (the project's facts, the chapter's node ids) holds;
 * the graph rules run again only when a link, a start flag or the set of nodes changed.
 */
export class ChapterChecker {
  private nodes = new Map<string, NodeResult>()
  private against: { facts: string | null; ids: string; path: string } | null = null
  private graph: { key: string; found: Diagnostic[] } | null = null
  /** The node ids the last run checked afresh; the others kept their results. */
  lastChecked: string[] = []
  /** Whether the last run evaluated the graph rules afresh. */
  lastCheckedGraph = false
  /** What the actions of the chapter were given at the last run: the names of files, scenes, characters. */
  actionArgs: string[] = []

  check(path: string, chapter: ChapterDocument, facts: Facts | null): Diagnostic[] {
    const nodes = Array.isArray(chapter.nodes) ? chapter.nodes : []
    const out: Diagnostic[] = []
    const ids = new Set<string>()
    for (const node of nodes) {
      if (ids.has(node.id)) out.push(diagnostic('ZV2005', path, { nodeId: node.id }, { id: node.id }))
      ids.add(node.id)
    }
    const idsKey = [...ids].join('\u0000')
    const against = this.against
    const factsKey = facts ? facts.key : null
    if (!against || against.facts !== factsKey || against.ids !== idsKey || against.path !== path) {
      this.nodes.clear()
      this.against = { facts: factsKey, ids: idsKey, path }
    }
    // without the project's facts, only what the chapter alone can tell is judged
    const context: MarkupContext = facts ? { ...facts.context, nodeIds: ids } : { nodeIds: ids }
    const links = new Map<string, string[]>()
    const seen = new Set<string>()
    this.lastChecked = []
    this.actionArgs = []
    for (const node of nodes) {
      const content = typeof node.content === 'string' ? node.content : ''
      let result = seen.has(node.id) ? undefined : this.nodes.get(node.id)
      if (!result || result.content !== content) {
        // each node is tokenised once: its markup rules and its links for the graph read the same tokens
        const { findings, tokens, actionArgs } = checkMarkupTokens(content, context)
        const found = findings.map((f) => diagnostic(f.code, path, { text: content, from: f.from, to: f.to, nodeId: node.id }, f.args))
        result = { content, found, links: linkTargetsOfTokens(tokens), actionArgs }
        if (!seen.has(node.id)) this.nodes.set(node.id, result)
        this.lastChecked.push(node.id)
      }
      seen.add(node.id)
      out.push(...result.found)
      links.set(node.id, result.links)
      this.actionArgs.push(...result.actionArgs)
    }
    for (const id of [...this.nodes.keys()]) if (!ids.has(id)) this.nodes.delete(id)

    const starts = nodes.filter((n) => n.isStartNode === true)
    const graphKey = JSON.stringify([idsKey, starts.map((n) => n.id), [...links.values()], chapter.name ?? ''])
    this.lastCheckedGraph = this.graph?.key !== graphKey
    if (this.lastCheckedGraph) this.graph = { key: graphKey, found: checkGraph(path, chapter, starts, links) }
    out.push(...this.graph!.found)
    return out
  }
}

function checkGraph(path: string, chapter: ChapterDocument, starts: ChapterDocument['nodes'], links: ReadonlyMap<string, string[]>): Diagnostic[] {
  const out: Diagnostic[] = []
  const nodes = chapter.nodes
  if (starts.length === 0) {
    if (nodes.length > 0) out.push(diagnostic('ZV2003', path, {}, { chapter: chapter.name ?? assetKey(path) }))
    return out
  }
  if (starts.length > 1) out.push(diagnostic('ZV2004', path, { nodeId: starts[1].id }, { count: starts.length }))
  const reached = new Set<string>([starts[0].id])
  const queue = [starts[0].id]
  for (let next = 0; next < queue.length; next++) {
    for (const target of links.get(queue[next]) ?? []) {
      if (links.has(target) && !reached.has(target)) {
        reached.add(target)
        queue.push(target)
      }
    }
  }
  for (const node of nodes) if (!reached.has(node.id)) out.push(diagnostic('ZV2002', path, { nodeId: node.id }, { id: node.id }))
  return out
}

interface SceneInfo {
  file: SnapshotFile
  root: SceneNode
  references: string[]
  /** What the scene's properties and its own script name. */
  uses: References
}

/** A font family that is neither a project font nor always available; the families of a CSS list each count. */
function unknownFamilies(list: string, facts: Facts): string[] {
  return splitFamilies(list).filter((f) => !facts.fonts.has(f.toLowerCase()) && !isAlwaysAvailableFamily(f))
}

function checkScene(file: SnapshotFile, facts: Facts, paths: ReadonlySet<string>, scenesByName: ReadonlyMap<string, string>, out: Diagnostic[]): SceneInfo | null {
  const text = file.text ?? ''
  const read = readSceneDocument(text)
  if (!read.ok) {
    out.push(diagnostic('ZV4005', file.path, {}, { message: read.error }))
    return null
  }
  const root = read.document.root
  const props = root.props ?? {}
  const at = (needle: string) => {
    const i = text.indexOf(needle)
    return i >= 0 ? { text, from: i, to: i + needle.length } : {}
  }
  let script = typeof props.script === 'string' ? props.script : ''
  let scriptPath = file.path
  const ref = typeof props.scriptRef === 'string' ? props.scriptRef : ''
  if (ref) {
    const shared = facts.scriptByPath.get(ref)
    if (shared === undefined) {
      out.push(diagnostic('ZV3007', file.path, at(JSON.stringify(ref)), { path: ref }))
      script = ''
    } else {
      script = shared
      scriptPath = ref
    }
  }
  const members = checkSceneScript(script, (code, from, to, args) => {
    // a scene's own script is a string inside the file: its place is given within the script, as
    // the script editor shows it
    const d = diagnostic(code, scriptPath, { text: script, from, to }, args)
    if (scriptPath === file.path) d.inScript = true
    out.push(d)
  })

  const keys = new Map<string, string>()
  const references: string[] = []
  const uses = emptyReferences()
  if (typeof props.script === 'string') addScriptLiterals(uses, props.script)
  walkNodes(root, (node) => {
    for (const [name, value] of Object.entries(node.props ?? {})) if (name !== 'script' && name !== 'events') addJsonStrings(uses, value)
    const family = node.props?.fontFamily
    if (typeof family === 'string' && family.trim() !== '') {
      for (const name of unknownFamilies(family, facts)) out.push(diagnostic('ZV3008', file.path, at(JSON.stringify(family)), { name }))
    }
    const key = domKey(node.id)
    const other = keys.get(key)
    if (other !== undefined && other !== node.id) out.push(diagnostic('ZV4004', file.path, at(JSON.stringify(node.id)), { key, a: other, b: node.id }))
    else keys.set(key, node.id)
    const events = Array.isArray(node.props?.events) ? (node.props.events as unknown[]) : []
    for (const e of events) {
      if (!isRecord(e) || typeof e.handler !== 'string' || e.handler.trim() === '') continue
      const handler = parseHandlerRef(e.handler)
      if (members && handler && !members.has(handler.name)) {
        out.push(
          diagnostic('ZV4002', file.path, at(JSON.stringify(e.handler)), {
            handler: handler.name,
            node: String(node.name ?? node.id),
            event: String(e.event ?? ''),
          }),
        )
      }
    }
    if (node.type === 'scene' && typeof node.props?.scenePath === 'string' && node.props.scenePath) {
      const target = node.props.scenePath
      // The game finds a sub-scene by its name, so a reference whose folder is out of date still plays.
      const found = paths.has(target) ? target : scenesByName.get(subSceneName(target))
      if (found === undefined) out.push(diagnostic('ZV3005', file.path, at(JSON.stringify(target)), { name: target }))
      else references.push(found)
    }
  })
  for (const prop of ['music', 'ambient', 'bgImage']) {
    const value = props[prop]
    if (typeof value === 'string' && value.startsWith('assets/') && !paths.has(value)) {
      out.push(diagnostic('ZV3007', file.path, at(JSON.stringify(value)), { path: value }))
    }
  }
  return { file, root, references, uses }
}

function checkSubSceneCycles(scenes: SceneInfo[], out: Diagnostic[]): void {
  const edges = new Map(scenes.map((s) => [s.file.path, s.references]))
  const state = new Map<string, 'visiting' | 'done'>()
  const reported = new Set<string>()
  const visit = (path: string, trail: string[]) => {
    const s = state.get(path)
    if (s === 'done') return
    if (s === 'visiting') {
      const cycle = trail.slice(trail.indexOf(path))
      const key = [...cycle].sort().join('|')
      if (!reported.has(key)) {
        reported.add(key)
        out.push(diagnostic('ZV4003', cycle[0], {}, { cycle: [...cycle, cycle[0]].join(' → ') }))
      }
      return
    }
    state.set(path, 'visiting')
    for (const next of edges.get(path) ?? []) visit(next, [...trail, path])
    state.set(path, 'done')
  }
  for (const s of scenes) visit(s.file.path, [])
}

/** What the project's settings, styles, characters and shared scripts name. */
function projectUses(snapshot: ProjectSnapshot, facts: Facts): References {
  const uses = emptyReferences()
  addJsonStrings(uses, parseJson(snapshot.projectJson ?? null))
  const styles = parseJson(snapshot.stylesJson)
  addJsonStrings(uses, styles)
  if (Array.isArray(styles)) for (const s of styles) if (isRecord(s) && typeof s.font === 'string' && s.font) uses.families.add(s.font.toLowerCase())
  for (const file of snapshot.files) if (file.kind === 'character' && file.text !== null) addJsonStrings(uses, parseJson(file.text))
  for (const script of facts.scriptByPath.values()) addScriptLiterals(uses, script)
  return uses
}

/** Fonts that styles.json names (a style's font, font-family in its CSS) and the project does not have. */
function checkStyleFonts(snapshot: ProjectSnapshot, facts: Facts, out: Diagnostic[]): void {
  const text = snapshot.stylesJson
  const styles = parseJson(text)
  if (text === null || !Array.isArray(styles)) return
  const named = new Set<string>()
  for (const s of styles) {
    if (!isRecord(s)) continue
    if (typeof s.font === 'string' && s.font.trim() !== '') for (const f of unknownFamilies(s.font, facts)) named.add(f)
    const css = emptyReferences()
    addJsonStrings(css, [s.css, s.groups])
    for (const f of css.families) if (!facts.fonts.has(f) && !isAlwaysAvailableFamily(f)) named.add(f)
  }
  for (const name of named) {
    const i = text.toLowerCase().indexOf(name.toLowerCase())
    out.push(diagnostic('ZV3008', 'styles.json', i >= 0 ? { text, from: i, to: i + name.length } : {}, { name }))
  }
}

const ASSET_KINDS = new Set(['image', 'audio', 'video', 'font', 'model'])

function checkUnusedAssets(snapshot: ProjectSnapshot, uses: References, out: Diagnostic[]): void {
  for (const file of snapshot.files) {
    if (!ASSET_KINDS.has(file.kind)) continue
    const path = file.path.toLowerCase()
    const relative = path.replace(/^assets\//, '')
    const name = path.slice(path.lastIndexOf('/') + 1)
    if (uses.paths.has(relative) || uses.names.has(name) || uses.names.has(assetKey(path))) continue
    if (file.kind === 'font' && uses.families.has(baseName(path))) continue
    out.push(diagnostic('ZV3006', file.path, {}, { path: file.path }))
  }
}

// What the project has changes far less often than a chapter being edited: its facts are kept
// per snapshot, so that checking the held chapter after each edit reads only that chapter.
const factsBySnapshot = new WeakMap<ProjectSnapshot, Facts>()

function factsOf(snapshot: ProjectSnapshot): Facts {
  let facts = factsBySnapshot.get(snapshot)
  if (!facts) {
    facts = gatherFacts(snapshot)
    factsBySnapshot.set(snapshot, facts)
  }
  return facts
}

/**
 * The problems of one chapter as it is held in the editor (not as its file last was), judged
 * against what the project had when `snapshot` was read (or, without one, against the chapter
 * alone): its nodes' markup and its story graph.
 */
export function checkHeldChapter(path: string, chapter: ChapterDocument, snapshot: ProjectSnapshot | null, checker = new ChapterChecker()): Diagnostic[] {
  const facts = snapshot ? factsOf(snapshot) : null
  const out = checker.check(path, chapter, facts)
  if (facts) chapterNeverStarted(path, facts, out)
  return out
}

interface FileResult {
  text: string
  key: string
  found: Diagnostic[]
  scene: SceneInfo | null
  /** For a chapter, what its actions were given. */
  actionArgs: string[]
}

/**
 * The project check, kept between runs: a chapter or scene whose text is unchanged keeps its
 * problems while what it is judged against (the project's facts; for scenes, the project's files
 * and shared scripts) holds. The project-wide rules (chapters nothing starts, sub-scene cycles,
 * unused assets) run each time.
 */
export class ProjectChecker {
  private files = new Map<string, FileResult>()
  /** The paths the last run checked afresh. */
  lastChecked: string[] = []

  check(snapshot: ProjectSnapshot): Diagnostic[] {
    const facts = factsOf(snapshot)
    const paths = new Set(snapshot.files.map((f) => f.path))
    const scenesByName = new Map(snapshot.files.filter((f) => f.kind === 'scene').map((f) => [subSceneName(f.path), f.path]))
    const sceneKey = JSON.stringify([[...paths], [...facts.scriptByPath]])
    const out: Diagnostic[] = []
    const scenes: SceneInfo[] = []
    const uses = projectUses(snapshot, facts)
    this.lastChecked = []
    for (const file of snapshot.files) {
      if (file.text === null || (file.kind !== 'chapter' && file.kind !== 'scene')) continue
      const key = file.kind === 'chapter' ? facts.key : sceneKey
      let result = this.files.get(file.path)
      if (!result || result.text !== file.text || result.key !== key) {
        const found: Diagnostic[] = []
        let scene: SceneInfo | null = null
        let actionArgs: string[] = []
        if (file.kind === 'chapter') {
          const parsed = parseChapter(file.text)
          if (!parsed.ok) found.push(diagnostic('ZV2007', file.path, {}, { message: parsed.error }))
          else {
            const chapterChecker = new ChapterChecker()
            found.push(...chapterChecker.check(file.path, parsed.chapter, facts))
            actionArgs = chapterChecker.actionArgs
          }
        } else {
          scene = checkScene(file, facts, paths, scenesByName, found)
        }
        result = { text: file.text, key, found, scene, actionArgs }
        this.files.set(file.path, result)
        this.lastChecked.push(file.path)
      }
      out.push(...result.found)
      // whether a scene starts the chapter changes with every scene, not with the chapter
      if (file.kind === 'chapter' && !result.found.some((d) => d.code === 'ZV2007')) chapterNeverStarted(file.path, facts, out)
      if (result.scene) {
        scenes.push(result.scene)
        addReferences(uses, result.scene.uses)
      }
      for (const value of result.actionArgs) addValue(uses, value)
    }
    for (const path of [...this.files.keys()]) if (!paths.has(path)) this.files.delete(path)
    checkSubSceneCycles(scenes, out)
    checkStyleFonts(snapshot, facts, out)
    checkUnusedAssets(snapshot, uses, out)
    // stable: within a file, problems stay in the order of its nodes and their text
    return out.sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0))
  }
}

/** Every problem of the project, by file, then in the order of the file. */
export function checkProject(snapshot: ProjectSnapshot): Diagnostic[] {
  return new ProjectChecker().check(snapshot)
}
