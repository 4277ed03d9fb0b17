// What the file area shows of a folder listing: which entries, in which order, and the texts of the
// type, size and modified columns.

import type { DirEntry } from '../backends/projectBackend'
import { fileExtension } from '../fileKinds'
import { t } from '@/kit/catalogue'
import { formatAge, formatDecimal, type AgeStyle } from '@/kit/catalogue/formats'

export type SortKey = 'name' | 'type' | 'modified' | 'size'
export const SORT_KEYS: readonly SortKey[] = ['name', 'type', 'modified', 'size']

export interface ListingOptions {
  showHidden: boolean
  /** kept names contain this text, case-insensitive */
  filter: string
  sortKey: SortKey
  descending: boolean
  locale?: string
}

type Compare = (a: DirEntry, b: DirEntry, locale?: string) => number

const byName: Compare = (a, b, locale) => a.name.localeCompare(b.name, locale, { numeric: true })
const COMPARE: Record<SortKey, Compare> = {
  name: byName,
  type: (a, b) => {
    const x = fileExtension(a.name)
    const y = fileExtension(b.name)
    return x < y ? -1 : x > y ? 1 : 0
  },
  modified: (a, b) => (a.modified ?? 0) - (b.modified ?? 0),
  size: (a, b) => (a.size ?? 0) - (b.size ?? 0),
}

/** Hidden names (a leading ".") left out unless shown, the filter applied, folders first, then the sort. */
export function visibleEntries<E extends DirEntry>(entries: readonly E[], o: ListingOptions): E[] {
  const query = o.filter.trim().toLowerCase()
  const compare = COMPARE[o.sortKey] ?? byName
  const sign = o.descending ? -1 : 1
  return entries
    .filter((e) => (o.showHidden || !e.name.startsWith('.')) && (!query || e.name.toLowerCase().includes(query)))
    .sort((a, b) => {
      if (a.kind !== b.kind) return a.kind === 'directory' ? -1 : 1
      return sign * (compare(a, b, o.locale) || byName(a, b, o.locale))
    })
}

const TYPE_NAMES: Record<string, string> = {
  zvcp: 'chapter',
  zvch: 'character',
  zvsc: 'scene',
  zvss: 'sceneScript',
  zvcd: 'credits',
}

/** "Chapter", "Scene", … for the project's own files, else the extension; "Folder", or "File" without one. */
export function entryTypeLabel(entry: Pick<DirEntry, 'name' | 'kind'>): string {
  if (entry.kind === 'directory') return t('fileManager.type.folder')
  const ext = fileExtension(entry.name)
  const known = TYPE_NAMES[ext]
  if (known) return t(`fileManager.type.${known}`)
  return ext || t('fileManager.type.file')
}

const KB = 1024
const MB = 1024 * 1024

export function formatSize(bytes: number | undefined, locale?: string): string {
  if (bytes === undefined || !Number.isFinite(bytes)) return t('fileManager.time.unknown')
  if (bytes < KB) return t('fileManager.size.bytes', { n: formatDecimal(bytes, 0, locale) })
  if (bytes < MB) return t('fileManager.size.kilobytes', { n: formatDecimal(bytes / KB, 1, locale) })
  return t('fileManager.size.megabytes', { n: formatDecimal(bytes / MB, 1, locale) })
}

const ROW_AGE: AgeStyle = { words: 'short', date: { day: 'numeric', month: 'short' } }

/** "Just now", "5 min. ago", "yesterday", then the day and short month, in the interface language; "-" when unknown. */
export function formatModified(moment: number | undefined, now: number = Date.now(), locale?: string): string {
  if (moment === undefined || !Number.isFinite(moment) || moment <= 0) return t('fileManager.time.unknown')
  return formatAge(moment, now, ROW_AGE, locale) ?? t('fileManager.time.justNow')
}

const THUMBNAIL_EXTENSIONS: ReadonlySet<string> = new Set(['png', 'jpg', 'jpeg', 'bmp', 'gif', 'webp', 'svg', 'avif'])

/** Pictures the file area shows as thumbnails. */
export function showsThumbnail(entry: Pick<DirEntry, 'name' | 'kind'>): boolean {
  return entry.kind === 'file' && THUMBNAIL_EXTENSIONS.has(fileExtension(entry.name))
}
