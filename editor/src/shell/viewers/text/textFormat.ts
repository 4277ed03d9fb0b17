import type { DocumentFormat } from '@/kit/document/documentModel'

/** A plain text file: any text opens; a missing file is an error, never an empty text to save over it. */
export const textFormat: DocumentFormat<string> = {
  parse: (text) => ({ ok: true, doc: text }),
  serialise: (text) => text,
}
