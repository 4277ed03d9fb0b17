import type { SceneNode } from './sceneTypes'
import { walkNodes } from './sceneTree'
import { randomUuid } from '@/kit/randomUuid'

export const ROOT_ID = '__root__'
export const ROOT_DOM_KEY = 'root'

/** Type prefix, "-", and the first 13 characters of a random UUID: "con-1a2b3c4d-5e6f". */
export function generateNodeId(type: string, uuid: string = randomUuid()): string {
  return `${type.slice(0, 3)}-${uuid.slice(0, 13)}`
}

/** What an author's typed reference becomes: lower case, whitespace runs as "_", only a-z 0-9 _ -. */
export function normaliseReferenceId(text: string): string {
  return text
    .toLowerCase()
    .replace(/\s+/g, '_')
    .replace(/[^a-z0-9_-]/g, '')
}

/** The key under which the scene script reaches a node in `this.dom`. */
export function domKey(id: string): string {
  if (id === ROOT_ID) return ROOT_DOM_KEY
  return id.replace(/[^A-Za-z0-9_$]/g, '_')
}

const RESERVED_WORDS = new Set(
  (
    'break case catch class const continue debugger default delete do else enum export extends false finally ' +
    'for function if import in instanceof new null return super switch this throw true try typeof var void ' +
    'while with yield let static implements interface package private protected public await arguments eval ' +
    'undefined NaN Infinity'
  ).split(' '),
)

export function isReservedWord(word: string): boolean {
  return RESERVED_WORDS.has(word)
}

export function isPlainIdentifier(text: string): boolean {
  return /^[A-Za-z_$][A-Za-z0-9_$]*$/.test(text)
}

export type ReferenceIdRefusal = 'empty' | 'unchanged' | 'taken' | 'badKey' | 'reservedKey' | 'keyTaken'

/**
 * Checks a typed reference ID for a node. Besides the document rules (non-empty, new, unused) it
 * refuses IDs whose DOM key could not serve as a script variable or would shadow another node's key,
 * since such a scene could not be reached from its script.
 */
export function checkReferenceId(
  root: SceneNode,
  nodeId: string,
  typed: string,
): { ok: true; id: string } | { ok: false; reason: ReferenceIdRefusal; id: string } {
  const id = normaliseReferenceId(typed)
  if (!id) return { ok: false, reason: 'empty', id }
  if (id === nodeId) return { ok: false, reason: 'unchanged', id }
  let taken = false
  let keyTaken = false
  const key = domKey(id)
  walkNodes(root, (n) => {
    if (n.id === nodeId) return
    if (n.id === id) taken = true
    else if (n.id !== ROOT_ID && domKey(n.id) === key) keyTaken = true
  })
  if (taken) return { ok: false, reason: 'taken', id }
  if (!isPlainIdentifier(key)) return { ok: false, reason: 'badKey', id }
  if (isReservedWord(key) || key === ROOT_DOM_KEY || key === 'style') return { ok: false, reason: 'reservedKey', id }
  if (keyTaken) return { ok: false, reason: 'keyTaken', id }
  return { ok: true, id }
}

/** "Set Reference": replaces the node's ID and marks it referenceable; false when refused. */
export function setReferenceId(root: SceneNode, node: SceneNode, typed: string): boolean {
  if (node.id === ROOT_ID) return false
  const check = checkReferenceId(root, node.id, typed)
  if (!check.ok) return false
  node.id = check.id
  node.props.referenceable = true
  return true
}

/** "Regenerate ID": a fresh generated ID, no longer referenceable. */
export function regenerateNodeId(node: SceneNode, uuid?: string): void {
  if (node.id === ROOT_ID) return
  node.id = generateNodeId(node.type, uuid)
  node.props.referenceable = false
}

/** A new node's name: its type key, with " 1", " 2", ... appended while some node's ID equals it. */
export function uniqueNodeName(root: SceneNode | null, type: string): string {
  if (!root) return type
  const ids = new Set<string>()
  walkNodes(root, (n) => void ids.add(n.id))
  if (!ids.has(type)) return type
  for (let i = 1; ; i++) if (!ids.has(`${type} ${i}`)) return `${type} ${i}`
}
