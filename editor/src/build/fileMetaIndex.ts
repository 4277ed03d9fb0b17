// Reads the asset index in either of its stored forms: the versioned record
// { version, assets: { id: meta } } or the older plain array of metas.

export interface IndexedFile {
  /** the path as stored, for messages */
  label: string
  segments: string[]
  copyToBuild: boolean
}

type Meta = Record<string, unknown>

function segmentsOf(meta: Meta): string[] | null {
  if (typeof meta.path === 'string') return meta.path.split('/')
  if (Array.isArray(meta.path) && meta.path.every((s) => typeof s === 'string')) return meta.path as string[]
  if (Array.isArray(meta.containingPath) && typeof meta.name === 'string') {
    const ext = typeof meta.extension === 'string' && meta.extension !== '' ? `.${meta.extension}` : ''
    return [...(meta.containingPath as unknown[]).map(String), `${meta.name}${ext}`]
  }
  return null
}

/** null when the value is neither form. */
export function readFileMetaIndex(value: unknown): IndexedFile[] | null {
  let metas: unknown[]
  if (Array.isArray(value)) metas = value
  else if (value && typeof value === 'object' && (value as Meta).assets && typeof (value as Meta).assets === 'object')
    metas = Object.values((value as Meta).assets as Meta)
  else return null
  const files: IndexedFile[] = []
  for (const m of metas) {
    if (!m || typeof m !== 'object') continue
    const segments = segmentsOf(m as Meta)
    if (!segments) continue
    files.push({ label: segments.join('/'), segments, copyToBuild: (m as Meta).copyToBuild === true })
  }
  return files
}
