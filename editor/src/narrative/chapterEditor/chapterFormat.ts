import type { DocumentFormat } from '@/kit/document/documentModel'
import { parseChapter, serialiseChapter, type ChapterDocument } from '../chapterDocument'

/** The chapter file as a document: a file that does not parse or is not a chapter is not opened. */
export const chapterFormat: DocumentFormat<ChapterDocument> = {
  parse(text) {
    const parsed = parseChapter(text)
    return parsed.ok ? { ok: true, doc: parsed.chapter } : { ok: false, error: parsed.error }
  },
  serialise: serialiseChapter,
}
