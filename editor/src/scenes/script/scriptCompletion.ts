// The completion sources of the scene script editor, as a pure function of the text before the
// cursor and what the project knows, so that every cursor context can be checked without an editor.

import type { SceneNode } from '../sceneTypes'
import { domKey } from '../nodeIds'
import { walkNodes } from '../sceneTree'
import { NODE_MEMBERS, SCRIPT_CATALOGUE, type EntryKind } from './scriptCatalogue'

export interface ScriptOption {
  label: string
  kind: EntryKind
  detail: string
  /** inserted instead of `label`; a snippet template when `snippet` is set */
  apply?: string
  snippet?: boolean
}

export interface ScriptCompletion {
  /** offset into the text before the cursor where the replaced word starts */
  from: number
  options: ScriptOption[]
}

export interface CompletionSources {
  root: SceneNode
  /** the whole script, for scene variables used without being declared */
  script: string
  /** project paths of the audio files ("assets/audio/sfx/Click.wav") */
  audioFiles: readonly string[]
  /** names of the project's Store variables */
  storeVariables: readonly string[]
}

const AUDIO_BUSES: Record<string, string> = {
  PlaySFX: 'sfx',
  PlayMusic: 'music',
  StopMusic: 'music',
  PlayAmbient: 'ambient',
  StopAmbient: 'ambient',
  PlayVoice: 'voice',
}

/** Label under which an audio file is played: its base name, lower-cased, spaces as "_". */
export function audioLabel(path: string): string {
  const file = path.slice(path.lastIndexOf('/') + 1)
  const dot = file.lastIndexOf('.')
  return (dot > 0 ? file.slice(0, dot) : file).toLowerCase().replace(/ /g, '_')
}

function audioNames(before: string, files: readonly string[]): ScriptCompletion | null {
  const m = /AudioManager\.([A-Za-z]+)\(\s*(["'])([^"'\n]*)$/.exec(before)
  if (!m) return null
  const bus = AUDIO_BUSES[m[1]]
  if (!bus) return null
  const partial = m[3].toLowerCase()
  const folder = `assets/audio/${bus}/`
  const seen = new Set<string>()
  const options: ScriptOption[] = []
  for (const path of files) {
    if (!path.startsWith(folder)) continue
    const label = audioLabel(path)
    if (seen.has(label) || !label.startsWith(partial)) continue
    seen.add(label)
    options.push({ label, kind: 'variable', detail: bus, apply: `${label}");` })
  }
  return { from: before.length - m[3].length, options }
}

function storeNames(before: string, names: readonly string[]): ScriptCompletion | null {
  const m = /Store\.(?:Get|Set|Register|Unregister)\(\s*(["'])([^"'\n]*)$/.exec(before)
  if (!m) return null
  const partial = m[2].toLowerCase()
  const options = names
    .filter((n) => n.toLowerCase().startsWith(partial))
    .map((label): ScriptOption => ({ label, kind: 'variable', detail: 'Store', apply: `${label}${m[1]}` }))
  return { from: before.length - m[2].length, options }
}

/** Entries whose label starts with `partial` (ignoring case), or every entry when none does. */
function prefixOrAll<T>(items: readonly T[], partial: string, label: (item: T) => string = (i) => (i as { label: string }).label): T[] {
  const lower = partial.toLowerCase()
  const hits = items.filter((i) => label(i).toLowerCase().startsWith(lower))
  return hits.length ? hits : [...items]
}

function nodeMembers(word: string): ScriptOption[] | null {
  const m = /^((?:this\.)?dom\.[A-Za-z0-9_$]+\.|this\.root\.)(.*)$/.exec(word)
  if (!m) return null
  const [, object, partial] = m
  return prefixOrAll(NODE_MEMBERS, partial).map((e) => ({
    label: object + e.label,
    kind: e.kind,
    detail: e.detail,
    ...(e.snippet ? { apply: object + e.snippet, snippet: true } : {}),
  }))
}

interface SceneVarDef {
  key?: unknown
  type?: unknown
}

function sceneVariables(word: string, root: SceneNode, script: string): ScriptOption[] | null {
  const m = /^(this\.vars|vars)(?:\.(.*))?$/.exec(word)
  if (!m) return null
  const prefix = m[1]
  const declared = (Array.isArray(root.props.sceneVars) ? (root.props.sceneVars as SceneVarDef[]) : []).filter(
    (d): d is { key: string; type?: unknown } => !!d && typeof d.key === 'string' && d.key !== '',
  )
  const vars = declared.map((d) => ({ label: d.key, detail: typeof d.type === 'string' ? d.type : '' }))
  const known = new Set(vars.map((x) => x.label))
  for (const used of script.matchAll(/(?:^|[^A-Za-z0-9_$.])(?:this\.)?vars\.([A-Za-z_$][A-Za-z0-9_$]*)/g)) {
    const name = used[1]
    // The name being typed right now is not a variable of the scene yet.
    if (known.has(name)) continue
    known.add(name)
    vars.push({ label: name, detail: 'inferred' })
  }
  const typed = m[2] ?? ''
  const inferredFromTyping = vars.filter((x) => !(x.detail === 'inferred' && x.label === typed && occurrences(script, `vars.${typed}`) <= 1))
  return prefixOrAll(inferredFromTyping, typed).map((x) => ({ label: `${prefix}.${x.label}`, kind: 'variable', detail: x.detail }))
}

function occurrences(text: string, part: string): number {
  let count = 0
  for (let at = text.indexOf(part); at >= 0; at = text.indexOf(part, at + part.length)) count++
  return count
}

/** Every node with an entry in `this.dom`: author-referenced ones, and the kinds the runtime always exposes. */
export function domKeys(root: SceneNode): string[] {
  const keys: string[] = []
  const seen = new Set<string>()
  walkNodes(root, (node) => {
    if (node === root) return
    const p = node.props
    const exposed =
      p.referenceable === true ||
      (node.type === 'scene' && typeof p.scenePath === 'string' && p.scenePath !== '') ||
      ['animator', 'particles', 'scene3d', 'spine'].includes(node.type)
    if (!exposed) return
    const key = domKey(node.id)
    if (!seen.has(key)) {
      seen.add(key)
      keys.push(key)
    }
  })
  return keys
}

function domReferences(word: string, root: SceneNode): ScriptOption[] | null {
  const m = /^(this\.dom|dom)(?:\.([A-Za-z0-9_$]*))?$/.exec(word)
  if (!m) return null
  const keys = domKeys(root)
  return prefixOrAll(keys, m[2] ?? '', (k) => k).map((k) => ({ label: `${m[1]}.${k}`, kind: 'variable', detail: 'DOM node ref' }))
}

/**
 * What to offer for the text before the cursor: the first source that recognises its context wins.
 * Null when nothing is to be offered (no word typed and completion not asked for).
 */
export function completeScript(before: string, explicit: boolean, sources: CompletionSources): ScriptCompletion | null {
  const audio = audioNames(before, sources.audioFiles)
  if (audio) return audio
  const store = storeNames(before, sources.storeVariables)
  if (store) return store

  const word = /[A-Za-z0-9_$.]+$/.exec(before)?.[0] ?? ''
  if (!word && !explicit) return null
  const from = before.length - word.length

  const members = nodeMembers(word)
  if (members) return { from, options: members }
  const vars = sceneVariables(word, sources.root, sources.script)
  if (vars) return { from, options: vars }
  const refs = domReferences(word, sources.root)
  if (refs) return { from, options: refs }

  const options = SCRIPT_CATALOGUE.filter((e) => e.label.startsWith(word)).map((e) => ({
    label: e.label,
    kind: e.kind,
    detail: e.detail,
    ...(e.snippet ? { apply: e.snippet, snippet: true } : {}),
  }))
  return { from, options }
}
