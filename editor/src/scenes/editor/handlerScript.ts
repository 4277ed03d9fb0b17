// Whether a handler named by a node exists in the scene's inline script, and the text that adds an
// empty one. The script is the members of an object literal, so a method starts a line or follows
// ";", "," or "{".

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')
}

/** The leading run of letters, digits and "_" of a handler field: the method it calls. */
export function handlerName(field: unknown): string {
  if (typeof field !== 'string') return ''
  return /^\s*([A-Za-z0-9_]*)/.exec(field)?.[1] ?? ''
}

export function isHandlerDefined(script: unknown, name: string): boolean {
  if (!name) return true
  const text = typeof script === 'string' ? script : ''
  return new RegExp(`(?:^|[\\n;,{])\\s*(?:async\\s+)?${escapeRegExp(name)}\\s*[(:]`).test(text)
}

/** The script with an empty "<name>(e) { }," member appended after a blank line. */
export function appendHandler(script: unknown, name: string): string {
  const text = typeof script === 'string' ? script : ''
  const member = `${name}(e) {\n  \n},`
  if (!text.trim()) return member
  return `${text.replace(/\s+$/, '')}\n\n${member}`
}
