// The file viewers in the real desktop editor take project files from the host by URL: the picture and
// the sound load through the host's read-only project URLs, and their bytes never cross the bridge.
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import JSZip from 'jszip'
import { afterAll, beforeAll, expect, test } from 'vitest'
import { startDesktopHost, type DesktopHost } from '../support/desktopHost'
import { previewProjectArchive } from '../support/previewProject'
import { waitFor } from '../support/waitFor'

let host: DesktopHost
let folder: string

const IMAGE = ['assets', 'images', 'dot one.png']
const SOUND = ['assets', 'audio', 'sfx', 'beep.wav']
const PNG_1X1 = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
)

/** Half a second of a 440 Hz tone, 8 kHz mono 16-bit PCM. */
function wav(): Buffer {
  const rate = 8000
  const samples = rate / 2
  const data = Buffer.alloc(samples * 2)
  for (let i = 0; i < samples; i++) data.writeInt16LE(Math.round(8000 * Math.sin((2 * Math.PI * 440 * i) / rate)), i * 2)
  const header = Buffer.alloc(44)
  header.write('RIFF', 0)
  header.writeUInt32LE(36 + data.length, 4)
  header.write('WAVEfmt ', 8)
  header.writeUInt32LE(16, 16)
  header.writeUInt16LE(1, 20)
  header.writeUInt16LE(1, 22)
  header.writeUInt32LE(rate, 24)
  header.writeUInt32LE(rate * 2, 28)
  header.writeUInt16LE(2, 32)
  header.writeUInt16LE(16, 34)
  header.write('data', 36)
  header.writeUInt32LE(data.length, 40)
  return Buffer.concat([header, data])
}

beforeAll(async () => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-home-'))
  folder = path.join(home, 'Documents', 'Seen Tale')
  const zip = await JSZip.loadAsync(await previewProjectArchive('Seen Tale', [{ name: 'Title Screen', script: '' }], 'Title Screen'))
  for (const entry of Object.values(zip.files)) {
    if (entry.dir) continue
    const target = path.join(folder, entry.name)
    fs.mkdirSync(path.dirname(target), { recursive: true })
    fs.writeFileSync(target, await entry.async('nodebuffer'))
  }
  for (const [file, bytes] of [[IMAGE, PNG_1X1], [SOUND, wav()]] as const) {
    fs.mkdirSync(path.join(folder, ...file.slice(0, -1)), { recursive: true })
    fs.writeFileSync(path.join(folder, ...file), bytes)
  }
  host = await startDesktopHost({ home })
})
afterAll(async () => {
  await host?.stop()
})

const openFile = (file: string[]) =>
  host.session.execute(
    `document.querySelector('#app').__vue_app__.config.globalProperties.$pinia._s.get('projectFiles').openFile(arguments[0])`,
    [file],
  )

test('the image viewer shows a picture and the audio editor plays a sound, both loaded by URL from the host', async () => {
  const { session } = host
  await session.execute(`localStorage.setItem('desktop_last_project_path', arguments[0])`, [folder])
  await session.navigate(await session.url())
  await waitFor(() => session.execute(`return document.querySelector('.title-bar .project-name')?.textContent === 'Seen Tale'`), 'the project workspace', 20_000)
  // What the page itself fetches; the bridge's own byte reads use the fetch it kept from before.
  await session.execute(`window.fetched = []; const f = window.fetch;
    window.fetch = (input, init) => { window.fetched.push(String(input instanceof Request ? input.url : input)); return f(input, init) }`)

  await openFile(IMAGE)
  const image = await waitFor(
    () => session.execute<{ src: string; width: number } | null>(
      `const img = [...document.querySelectorAll('img')].find((i) => i.src.includes('dot%20one.png') && i.complete && i.naturalWidth > 0);
       return img ? { src: img.src, width: img.naturalWidth } : null`,
    ),
    'the picture',
    20_000,
  )
  expect(image.width).toBe(1)
  expect(image.src).toMatch(/^app:\/\/localhost\/\.zarvok-host\/files\/[0-9a-f]{32}\/assets\/images\/dot%20one\.png\?v=\d+-\d+$/)
  await waitFor(() => session.execute(`return !!document.querySelector('[data-test=natural-size]')`), 'the viewer to be ready')

  await openFile(SOUND)
  const duration = await waitFor(
    () => session.execute<string | null>(`return document.querySelector('[data-test=audio-duration]')?.textContent ?? null`),
    'the sound to be decoded',
    20_000,
  )
  expect(duration).toBe('0:00.500')
  const fetched = await session.execute<string[]>(`return window.fetched`)
  expect(fetched.some((url) => /^app:\/\/localhost\/\.zarvok-host\/files\/[0-9a-f]{32}\/assets\/audio\/sfx\/beep\.wav/.test(url)), fetched.join('\n')).toBe(true)
  expect(fetched.filter((url) => url.startsWith('blob:'))).toEqual([])

  // Play runs: the button turns to pause, or the position has already moved on.
  await session.click(await session.find('[data-test=audio-play]'))
  await waitFor(
    () => session.execute(`return !!document.querySelector('[data-test=audio-play].playing') ||
      document.querySelector('[data-test=audio-time] strong')?.textContent !== '0:00.000'`),
    'playback',
  )
})
