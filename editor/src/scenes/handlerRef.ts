// A handler reference names a method of the scene object, optionally with an argument list:
// "onPlay", "selectSlot(2)". The argument text is author code and is used as it is.

export interface HandlerRef {
  name: string
  args: string
}

const HANDLER_PATTERN = /^\s*([A-Za-z_$][A-Za-z0-9_$]*)\s*(?:\(([\s\S]*)\))?\s*$/

export function parseHandlerRef(text: unknown): HandlerRef | null {
  if (typeof text !== 'string') return null
  const m = HANDLER_PATTERN.exec(text)
  if (!m) return null
  return { name: m[1], args: m[2] ?? '' }
}

/** What typing into a handler field keeps: letters, digits, "_", "(", ")" and space. */
export function filterHandlerTyping(text: string): string {
  return text.replace(/[^A-Za-z0-9_() ]/g, '')
}

/** The stored form of a typed handler field: whitespace runs become "_", other characters go. */
export function normaliseHandlerField(text: string): string {
  return text.replace(/\s+/g, '_').replace(/[^A-Za-z0-9_()]/g, '')
}
