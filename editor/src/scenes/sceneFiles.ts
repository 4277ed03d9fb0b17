import type { ProjectBackend, ProjectPath } from '@/project/backends/projectBackend'
import type { SceneDocument, SceneNode } from './sceneTypes'
import { referencedScenes, walkNodes, childrenOf } from './sceneTree'
import { DEFAULT_DISPLAY_HEIGHT, DEFAULT_DISPLAY_WIDTH, readSceneDocument, writeSceneDocument, type SceneReadResult } from './sceneDocument'
import { newSceneText } from '@/project/newFiles'

// Scene files through the project's storage backend. Scene documents name files by their project
// path text ("assets/sub scenes/Narrative.zvsc"); the backend takes lists of names.

export function toProjectPath(path: string): ProjectPath {
  return path.split('/').filter((part) => part !== '')
}

export type SceneLoadResult = SceneReadResult | { ok: false; error: string; missing: true }

/**
 * Reads and repairs a scene file. A missing file and a file that does not parse are error results;
 * the caller tells the author and must not save an empty scene over the stored file.
 */
export async function loadSceneFile(
  backend: ProjectBackend,
  path: string,
  options: { fitInstances?: boolean } = {},
): Promise<SceneLoadResult> {
  let text: string | null
  try {
    text = await backend.readFileRaw(toProjectPath(path))
  } catch (err) {
    console.warn('loadSceneFile failed:', path, err)
    return { ok: false, error: `Scene file "${path}" could not be read.` }
  }
  if (text === null) return { ok: false, error: `Scene file "${path}" could not be read.`, missing: true }
  const result = readSceneDocument(text)
  if (result.ok && options.fitInstances !== false) await fitSceneInstances(backend, result.document.root)
  return result
}

export async function saveSceneFile(backend: ProjectBackend, path: string, doc: SceneDocument): Promise<void> {
  await backend.writeFile(toProjectPath(path), writeSceneDocument(doc))
}

/** Writes a fresh scene (the new-file template) named after the file; the display size is the project's. */
export async function createSceneFile(
  backend: ProjectBackend,
  folder: ProjectPath,
  fileName: string,
  width = DEFAULT_DISPLAY_WIDTH,
  height = DEFAULT_DISPLAY_HEIGHT,
): Promise<void> {
  await backend.createFile(folder, fileName, newSceneText(fileName, width, height))
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v)

/**
 * Where a stored node tree is broken so that it cannot be shown as it is: a child that is not a node
 * (null, a number), a children field that is not a list. Null when every node is whole.
 */
export function sceneTreeProblem(root: unknown): string | null {
  const visit = (node: Record<string, unknown>, where: string, depth: number): string | null => {
    if (depth > 256) return `${where} is nested too deeply.`
    const children = node.children
    if (children === undefined) return null
    if (!Array.isArray(children)) return `The children of ${where} are not a list.`
    for (let k = 0; k < children.length; k++) {
      const child = children[k]
      const name = isObject(child) && typeof child.name === 'string' && child.name ? `"${child.name}"` : `child ${k + 1} of ${where}`
      if (!isObject(child)) return `Child ${k + 1} of ${where} is ${child === null ? 'null' : `not a node (${typeof child})`}.`
      const problem = visit(child, name, depth + 1)
      if (problem) return problem
    }
    return null
  }
  if (!isObject(root)) return 'The file has no root node.'
  return visit(root, 'the root', 0)
}

export type StoredRootResult = { ok: true; root: SceneNode } | { ok: false; missing: boolean; error: string }

/**
 * Reads the root of a scene that another scene embeds, as stored. A sub-scene that is missing, does
 * not parse or has a broken tree is an error with its reason; the embedding scene stays editable.
 */
export async function readSubSceneRoot(backend: ProjectBackend, path: string): Promise<StoredRootResult> {
  let text: string | null
  try {
    text = await backend.readFileRaw(toProjectPath(path))
  } catch (err) {
    return { ok: false, missing: false, error: err instanceof Error ? err.message : String(err) }
  }
  if (text === null) return { ok: false, missing: true, error: `Scene file "${path}" could not be read.` }
  let parsed: unknown
  try {
    parsed = JSON.parse(text)
  } catch (err) {
    return { ok: false, missing: false, error: err instanceof Error ? err.message : String(err) }
  }
  const root = isObject(parsed) ? parsed.root : undefined
  const problem = sceneTreeProblem(root)
  return problem ? { ok: false, missing: false, error: problem } : { ok: true, root: root as unknown as SceneNode }
}

async function readStoredRoot(backend: ProjectBackend, path: string): Promise<Record<string, unknown> | null> {
  const result = await readSubSceneRoot(backend, path)
  return result.ok ? (result.root as unknown as Record<string, unknown>) : null
}

/**
 * Whether embedding the scene at `candidate` into the scene at `edited` would make the edited scene
 * contain itself. Unreadable files count as no cycle; embedding a scene into itself is answered
 * without reading anything.
 */
export async function wouldCreateCycle(backend: ProjectBackend, candidate: string, edited: string): Promise<boolean> {
  const visited = new Set<string>()
  const test = async (p: string): Promise<boolean> => {
    if (!p || !edited) return false
    if (p === edited) return true
    if (visited.has(p)) return false
    visited.add(p)
    const root = await readStoredRoot(backend, p)
    if (!root) return false
    for (const ref of referencedScenes(root as unknown as SceneNode)) if (await test(ref)) return true
    return false
  }
  return test(candidate)
}

function num(v: unknown, fallback = 0): number {
  return typeof v === 'number' && Number.isFinite(v) ? v : fallback
}

/** The right and bottom edge of a scene's visible content, in px, or null when it has none. */
export function contentExtent(root: SceneNode): { right: number; bottom: number } | null {
  let right = -Infinity
  let bottom = -Infinity
  const step = (node: SceneNode, absX: number, absY: number, parentW: number, parentH: number) => {
    for (const child of childrenOf(node)) {
      if (!isObject(child)) continue
      const x = absX + (child.xUnit === '%' ? (num(child.x) / 100) * parentW : num(child.x))
      const y = absY + (child.yUnit === '%' ? (num(child.y) / 100) * parentH : num(child.y))
      const w = child.wUnit === '%' ? (num(child.w) / 100) * parentW : num(child.w)
      const h = child.hUnit === '%' ? (num(child.h) / 100) * parentH : num(child.h)
      if (child.visible !== false && child.type !== 'marker') {
        right = Math.max(right, x + w)
        bottom = Math.max(bottom, y + h)
      }
      step(child, x, y, w, h)
    }
  }
  step(root, 0, 0, num(root.w, DEFAULT_DISPLAY_WIDTH), num(root.h, DEFAULT_DISPLAY_HEIGHT))
  return Number.isFinite(right) && Number.isFinite(bottom) ? { right, bottom } : null
}

/** Sizes a Scene Instance to its sub-scene's content; false (and the size kept) when it cannot. */
export async function fitInstanceToContent(backend: ProjectBackend, instance: SceneNode): Promise<boolean> {
  const path = instance.props?.scenePath
  const root = typeof path === 'string' && path ? await readStoredRoot(backend, path) : null
  if (!root) {
    console.warn("[fitInstanceToContent] couldn't load sub-scene root")
    return false
  }
  const extent = contentExtent(root as unknown as SceneNode)
  if (!extent) {
    console.warn('[fitInstanceToContent] no content extent found')
    return false
  }
  instance.w = Math.ceil(extent.right)
  instance.h = Math.ceil(extent.bottom)
  delete instance.wUnit
  delete instance.hUnit
  return true
}

/** Refits every Scene Instance of a tree (done whenever a scene is loaded). */
export async function fitSceneInstances(backend: ProjectBackend, root: SceneNode): Promise<void> {
  const instances: SceneNode[] = []
  walkNodes(root, (n) => {
    if (n.type === 'scene' && typeof n.props?.scenePath === 'string' && n.props.scenePath) instances.push(n)
  })
  for (const instance of instances) {
    try {
      await fitInstanceToContent(backend, instance)
    } catch (err) {
      // A sub-scene that cannot be measured keeps the instance's size; the scene itself still opens.
      console.warn('fitting a scene instance failed:', instance.props?.scenePath, err)
    }
  }
}
