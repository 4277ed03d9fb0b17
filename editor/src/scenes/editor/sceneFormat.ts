import type { DocumentFormat } from '@/kit/document/documentModel'
import { readSceneDocument, writeSceneDocument } from '../sceneDocument'
import type { SceneDocument } from '../sceneTypes'

/** The scene file as a document: text that does not parse or holds no scene root is not opened. */
export const sceneFormat: DocumentFormat<SceneDocument> = {
  parse(text) {
    const result = readSceneDocument(text)
    return result.ok ? { ok: true, doc: result.document } : { ok: false, error: result.error }
  },
  serialise: writeSceneDocument,
}
