import JSZip from 'jszip'
import { describe, expect, test } from 'vitest'
import { previewContentType } from './contentTypes'
import { readPreviewFiles, safeEntryPath } from './previewArchive'

test.each([
  ['index.html', 'text/html; charset=utf-8'],
  ['style.css', 'text/css'],
  ['managers/sceneManager.js', 'application/javascript'],
  ['meta.json', 'application/json'],
  ['assets/a.png', 'image/png'],
  ['assets/a.JPG', 'image/jpeg'],
  ['assets/a.jpeg', 'image/jpeg'],
  ['assets/a.webp', 'image/webp'],
  ['assets/a.gif', 'image/gif'],
  ['assets/a.svg', 'image/svg+xml'],
  ['assets/audio/music/theme.mp3', 'audio/mpeg'],
  ['assets/b.ogg', 'audio/ogg'],
  ['assets/b.wav', 'audio/wav'],
  ['assets/c.mp4', 'video/mp4'],
  ['assets/c.webm', 'video/webm'],
  ['assets/f.woff', 'font/woff'],
  ['assets/f.woff2', 'font/woff2'],
  ['assets/f.ttf', 'font/ttf'],
  ['assets/f.otf', 'font/otf'],
  ['assets/chapters/one.zvcp', 'application/octet-stream'],
  ['assets/v.ogv', 'application/octet-stream'],
  ['assets.d/README', 'application/octet-stream'],
  ['LICENSE', 'application/octet-stream'],
])('%s is served as %s', (path, type) => {
  expect(previewContentType(path)).toBe(type)
})

describe('archive entries', () => {
  test.each([
    ['index.html', 'index.html'],
    ['assets/scenes/intro.js', 'assets/scenes/intro.js'],
    ['assets/..notes', 'assets/..notes'],
    ['../index.html', null],
    ['assets/../../x.js', null],
    ['assets/./x.js', null],
    ['assets//x.js', null],
    ['/etc/passwd', null],
    ['C:/game/x.js', null],
    ['d:x.js', null],
    ['assets\\x.js', null],
    ['assets/', null],
    ['', null],
  ])('%j is written as %j', (name, path) => {
    expect(safeEntryPath(name)).toBe(path)
  })

  test('files are read with their bytes and folders skipped; one unsafe name refuses the archive', async () => {
    const zip = new JSZip()
    zip.file('index.html', '<p>hi</p>')
    zip.folder('assets')!.file('scenes/intro.js', 'scene()')
    const files = await readPreviewFiles(await zip.generateAsync({ type: 'uint8array' }))
    expect(files.map((f) => [f.path, new TextDecoder().decode(f.bytes)])).toEqual([
      ['index.html', '<p>hi</p>'],
      ['assets/scenes/intro.js', 'scene()'],
    ])

    zip.file('../outside.js', 'x')
    await expect(readPreviewFiles(await zip.generateAsync({ type: 'blob' }))).rejects.toThrow(
      'The preview archive holds an entry that would be written outside the preview folder: "../outside.js"',
    )
  })
})

describe('the preview unpack is bounded', () => {
  test('an archive past a limit is refused with the author text, counted as it is inflated', async () => {
    const { deflatedZeros, buildZip } = await import('@/project/backends/testing/zipBombs')
    const zeros = await deflatedZeros(4 * 1024 * 1024)
    const archive = buildZip([{ name: 'assets/big.png', data: zeros, declaredSize: 10 }])
    await expect(readPreviewFiles(archive)).rejects.toThrow('A file of the built game unpacks to more than 200 times its packed size')
    await expect(
      readPreviewFiles(archive, { maxUnpackedBytes: 1024 * 1024, maxEntries: 10, maxEntryRatio: 100_000, ratioAllowanceBytes: 0 }),
    ).rejects.toThrow('The built game unpacks to more than 1 MiB')
  })
})
