import { newNode, serialiseChapter, type ChapterDocument } from '../../editor/src/narrative/chapterDocument'
import { updateAllConnections } from '../../editor/src/narrative/linkGraph'
import { stableUuid } from './stableIds'

// Chapters of the templates, written as the chapter editor saves them: nodes in creation order, the
// link caches computed by the editor's own link reading.

export interface Passage {
  id: string
  x: number
  y: number
  start?: boolean
  /** Markup lines, joined with line breaks. */
  lines: string[]
}

export function chapterFile(templateId: string, name: string, description: string, passages: Passage[]): string {
  const chapter: ChapterDocument = {
    name,
    description,
    nodes: passages.map((p) => {
      const { id, x, y, ...rest } = newNode(p.id, p.x, p.y, p.lines.join('\n'))
      // The start flag sits after the position, as in the editor's own new-project chapters.
      return p.start ? { id, x, y, isStartNode: true, ...rest } : { id, x, y, ...rest }
    }),
    id: stableUuid(`${templateId}:chapter:${name}`),
    tags: [],
  }
  updateAllConnections(chapter)
  return serialiseChapter(chapter)
}
