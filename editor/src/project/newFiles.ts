// The content of new project files, made from the templates in file-defaults/. A template that is not
// valid JSON is written as it is.

import { fileDefault } from './fileDefaults'
import { fileBaseName } from './fileMetas'

type Doc = Record<string, unknown>

function fromTemplate(name: string, fill: (doc: Doc) => void): string {
  const text = fileDefault(name)
  if (text === null) throw new Error(`Missing file template "${name}"`)
  let doc: unknown
  try {
    doc = JSON.parse(text)
  } catch {
    return text
  }
  if (!doc || typeof doc !== 'object' || Array.isArray(doc)) return text
  fill(doc as Doc)
  return JSON.stringify(doc, null, 2)
}

function root(doc: Doc): Doc {
  if (!doc.root || typeof doc.root !== 'object') doc.root = {}
  return doc.root as Doc
}

/** Character key from a file's base name: "Hero!" → "hero", "Old Man" → "old_man". */
export function characterKeyFromName(baseName: string): string {
  return baseName
    .replace(/[^\w\s]/g, ' ')
    .trim()
    .toLowerCase()
    .replace(/ /g, '_')
}

export function newSceneText(fileName: string, width: number, height: number): string {
  const name = fileBaseName(fileName)
  return fromTemplate('scene.zvsc', (doc) => {
    doc.name = name
    const r = root(doc)
    r.name = name
    r.w = width
    r.h = height
  })
}

export function newScene3DText(fileName: string): string {
  const name = fileBaseName(fileName)
  return fromTemplate('scene.zv3d', (doc) => {
    doc.name = name
    root(doc).name = name
  })
}

export function newChapterText(fileName: string): string {
  return fromTemplate('chapter.zvcp', (doc) => {
    doc.name = fileBaseName(fileName)
    doc.id = crypto.randomUUID()
  })
}

export function newCharacterText(fileName: string): string {
  const name = fileBaseName(fileName)
  return fromTemplate('character.zvch', (doc) => {
    doc.key = characterKeyFromName(name)
    doc.name = name
  })
}

export function newSceneScriptText(): string {
  const text = fileDefault('script.zvss')
  if (text === null) throw new Error('Missing file template "script.zvss"')
  return text
}

/** The chapter that `addChapter` writes: one empty start node, id and name equal to the chapter name. */
export function addedChapterText(name: string): string {
  return JSON.stringify(
    {
      id: name,
      name,
      nodes: [{ id: 'start', isStartNode: true, content: '', brokenLinks: [], x: 80, y: 120 }],
      tags: [],
    },
    null,
    2,
  )
}
