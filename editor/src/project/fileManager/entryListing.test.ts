import { describe, expect, test } from 'vitest'
import type { DirEntry } from '../backends/projectBackend'
import { entryTypeLabel, formatModified, formatSize, showsThumbnail, visibleEntries, type ListingOptions } from './entryListing'

function file(name: string, size = 0, modified = 0): DirEntry {
  return { name, kind: 'file', fullPath: ['assets', name], containingPath: ['assets'], id: `assets/${name}`, size, modified }
}
function folder(name: string): DirEntry {
  return { name, kind: 'directory', fullPath: ['assets', name], containingPath: ['assets'], id: `assets/${name}` }
}

const entries = [file('b.png', 300, 30), file('a10.zvsc', 20, 10), file('.hidden', 5, 5), folder('zeta'), file('a2.mp3', 10, 20), folder('Alpha'), folder('.git')]
const names = (o: Partial<ListingOptions>) =>
  visibleEntries(entries, { showHidden: false, filter: '', sortKey: 'name', descending: false, locale: 'en', ...o }).map((e) => e.name)

describe('the listing of a folder', () => {
  test.each<[Partial<ListingOptions>, string[]]>([
    [{}, ['Alpha', 'zeta', 'a2.mp3', 'a10.zvsc', 'b.png']],
    [{ descending: true }, ['zeta', 'Alpha', 'b.png', 'a10.zvsc', 'a2.mp3']],
    [{ sortKey: 'type' }, ['Alpha', 'zeta', 'a2.mp3', 'b.png', 'a10.zvsc']],
    [{ sortKey: 'size' }, ['Alpha', 'zeta', 'a2.mp3', 'a10.zvsc', 'b.png']],
    [{ sortKey: 'modified', descending: true }, ['zeta', 'Alpha', 'b.png', 'a2.mp3', 'a10.zvsc']],
    [{ showHidden: true }, ['.git', 'Alpha', 'zeta', '.hidden', 'a2.mp3', 'a10.zvsc', 'b.png']],
    [{ filter: ' A1 ' }, ['a10.zvsc']],
    [{ filter: 'ALPHA' }, ['Alpha']],
  ])('%j', (options, expected) => {
    expect(names(options)).toEqual(expected)
  })

  test.each([
    [file('intro.zvcp'), 'Chapter'],
    [file('Hero.ZVCH'), 'Character'],
    [file('menu.zvsc'), 'Scene'],
    [file('main.zvss'), 'Scene Script'],
    [file('credits.zvcd'), 'Credits'],
    [file('song.mp3'), 'mp3'],
    [file('README'), 'File'],
    [folder('images'), 'Folder'],
  ])('type column of %j is %j', (entry, label) => {
    expect(entryTypeLabel(entry)).toBe(label)
  })

  test.each([
    [0, '0 B'],
    [1023, '1,023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [1024 * 1024 - 1, '1,024.0 KB'],
    [5.25 * 1024 * 1024, '5.3 MB'],
    [undefined, '-'],
  ])('size %j reads %j', (bytes, text) => {
    expect(formatSize(bytes)).toBe(text)
  })

  test('modified times read as ages for a week, then as the date', () => {
    const now = Date.UTC(2024, 4, 20, 12, 0, 0)
    const minute = 60_000
    expect(formatModified(now - 59_000, now)).toBe('Just now')
    expect(formatModified(now - 5 * minute, now)).toBe('5 min. ago')
    expect(formatModified(now - 3 * 60 * minute, now)).toBe('3 hr. ago')
    expect(formatModified(now - 6 * 24 * 60 * minute, now)).toBe('6 days ago')
    expect(formatModified(Date.UTC(2024, 2, 3, 12), now, 'en-GB')).toBe('3 Mar')
    expect(formatModified(undefined, now)).toBe('-')
  })

  test('pictures show thumbnails, gif included; folders and other files do not', () => {
    expect(['a.png', 'b.JPG', 'c.gif', 'd.svg', 'e.avif', 'f.zvsc', 'g.mp4'].map((n) => showsThumbnail(file(n)))).toEqual([true, true, true, true, true, false, false])
    expect(showsThumbnail(folder('x.png'))).toBe(false)
  })
})
