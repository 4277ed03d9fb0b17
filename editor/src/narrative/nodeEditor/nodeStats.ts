// The statistics footer: what the reader will see, roughly, once comments, actions and tags are gone.

export interface NodeStats {
  characters: number
  words: number
  lines: number
}

export function nodeStats(content: string): NodeStats {
  const text = content
    .replace(/\/\*[\s\S]*?\*\//g, '')
    .replace(/\[[\s\S]*?\]/g, '')
    .replace(/<[\s\S]*?>/g, '')
    .trim()
  return {
    characters: text.length,
    words: text ? text.split(/\s+/).length : 0,
    lines: text.split('\n').length,
  }
}
