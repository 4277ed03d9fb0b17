// The picture, font, audio and text windows and the preferences panel of the built editor in
// Chromium, on a Blank Project in the browser's private storage. Files reach the project through the
// project state in the page, as the file browser would put them there.

import fs from 'node:fs'
import { expect, test } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import { createBlankProject, withProjectStores, useServedEditor, readStored } from '../support/editorProject'
import { newPage, screenshot } from '../support/browser'
import { productVersion } from '../support/productVersion'

const editor = useServedEditor()

const FONT_FILE = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'

/** A 16-bit mono WAV of a sine tone. */
function toneWav(seconds: number, rate = 22050): Buffer {
  const samples = Math.round(seconds * rate)
  const wav = Buffer.alloc(44 + samples * 2)
  wav.write('RIFF', 0)
  wav.writeUInt32LE(36 + samples * 2, 4)
  wav.write('WAVEfmt ', 8)
  wav.writeUInt32LE(16, 16)
  wav.writeUInt16LE(1, 20)
  wav.writeUInt16LE(1, 22)
  wav.writeUInt32LE(rate, 24)
  wav.writeUInt32LE(rate * 2, 28)
  wav.writeUInt16LE(2, 32)
  wav.writeUInt16LE(16, 34)
  wav.write('data', 36)
  wav.writeUInt32LE(samples * 2, 40)
  for (let i = 0; i < samples; i++) {
    const envelope = Math.min(1, i / 2000, (samples - i) / 2000)
    wav.writeInt16LE(Math.round(Math.sin((2 * Math.PI * 440 * i) / rate) * 12000 * envelope * (0.4 + 0.6 * Math.abs(Math.sin(i / 3000)))), 44 + i * 2)
  }
  return wav
}

/** Counts the page's object URLs that are still alive. */
async function countObjectUrls(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const live = new Set<string>()
    const create = URL.createObjectURL.bind(URL)
    const revoke = URL.revokeObjectURL.bind(URL)
    URL.createObjectURL = (o: Blob | MediaSource) => {
      const url = create(o)
      live.add(url)
      return url
    }
    URL.revokeObjectURL = (url: string) => {
      live.delete(url)
      revoke(url)
    }
    ;(window as unknown as { liveObjectUrls: () => number }).liveObjectUrls = () => live.size
  })
}

const liveObjectUrls = (page: Page) => page.evaluate(() => (window as unknown as { liveObjectUrls: () => number }).liveObjectUrls())

async function upload(page: Page, folder: string[], name: string, bytes: Buffer): Promise<void> {
  const ok = await withProjectStores<boolean>(
    page,
    `async (store, [folder, name, base64]) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))
      return store.uploadFile(folder, { name, arrayBuffer: async () => bytes.buffer })
    }`,
    [folder, name, bytes.toString('base64')],
  )
  expect(ok).toBe(true)
}

const openFile = (page: Page, path: string[], asText = false) => withProjectStores(page, '(store, [path, asText]) => store.openFile(path, asText)', [path, asText])

const viewerWindow = (page: Page, title: string): Locator => page.locator('.zv-window', { has: page.locator('.zv-window-title', { hasText: title }) })

test('a picture, a font and a sound open in their windows and give back every object URL when closed', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await countObjectUrls(page)
  await page.goto(editor.url)
  await createBlankProject(page, 'Viewer Test')

  // A picture 4000 pixels wide, drawn in the page.
  const png = await page.evaluate(async () => {
    const canvas = new OffscreenCanvas(4000, 1000)
    const g = canvas.getContext('2d')!
    const gradient = g.createLinearGradient(0, 0, 4000, 0)
    gradient.addColorStop(0, '#f50057')
    gradient.addColorStop(1, '#4077d1')
    g.fillStyle = gradient
    g.fillRect(0, 0, 4000, 1000)
    g.fillStyle = '#ffffff'
    g.fillRect(0, 0, 200, 200)
    const bytes = new Uint8Array(await (await canvas.convertToBlob({ type: 'image/png' })).arrayBuffer())
    let text = ''
    for (const b of bytes) text += String.fromCharCode(b)
    return btoa(text)
  })
  await upload(page, ['assets', 'images'], 'wide.png', Buffer.from(png, 'base64'))
  await upload(page, ['assets', 'fonts'], 'DejaVuSans.ttf', fs.readFileSync(FONT_FILE))
  await upload(page, ['assets', 'audio'], 'tone.wav', toneWav(1.5))
  await upload(page, ['assets', 'audio'], 'broken.wav', Buffer.from('RIFF but not really a sound file at all'))
  // The project's fonts reach the page as @font-face rules as soon as they are indexed.
  await expect
    .poll(() => page.evaluate(() => document.getElementById('project-installed-faces')?.textContent ?? ''))
    .toContain('font-family: "DejaVuSans"')
  // The project's own font face holds one URL for the whole session; everything else must come back.
  const baseline = await liveObjectUrls(page)

  // The picture opens fitted to its window.
  await openFile(page, ['assets', 'images', 'wide.png'])
  const image = viewerWindow(page, 'Image - wide')
  await expect.poll(() => image.locator('[data-test=natural-size]').textContent()).toBe('4000 × 1000px')
  const canvasWidth = await image.locator('.canvas').evaluate((el) => el.clientWidth)
  const fitted = Math.round(Math.min(1, (canvasWidth - 32) / 4000) * 100)
  await expect.poll(() => image.locator('[data-test=zoom-percent]').textContent()).toBe(`${fitted}%`)
  expect(await image.locator('.preset.is-active').count()).toBe(0)
  await screenshot(page, 'viewer-image-dark')

  // A wheel turn over the picture's top-left corner keeps that corner under the pointer.
  const before = (await image.locator('.stage img').boundingBox())!
  await page.mouse.move(before.x + 1, before.y + 1)
  await page.mouse.wheel(0, -100)
  await expect.poll(() => image.locator('[data-test=zoom-percent]').textContent()).not.toBe(`${fitted}%`)
  const after = (await image.locator('.stage img').boundingBox())!
  expect(after.width).toBeGreaterThan(before.width)
  expect(Math.abs(after.x - before.x)).toBeLessThan(1.5)
  expect(Math.abs(after.y - before.y)).toBeLessThan(1.5)

  await image.getByRole('button', { name: 'Actual size (1)' }).click()
  expect(await image.locator('[data-test=zoom-percent]').textContent()).toBe('100%')
  expect(await image.locator('.preset.is-active').textContent()).toBe('100%')
  await image.locator('.canvas').click()
  for (let i = 0; i < 25; i++) await page.keyboard.press('+')
  expect(await image.locator('[data-test=zoom-percent]').textContent()).toBe('1600%')
  expect(await image.getByRole('button', { name: 'Zoom in (+)' }).isDisabled()).toBe(true)
  await page.keyboard.press('f')
  expect(await image.locator('[data-test=zoom-percent]').textContent()).toBe(`${fitted}%`)

  // A video recorded in the page opens in the same viewer, with its playback controls.
  const webm = await page.evaluate(async () => {
    const canvas = document.createElement('canvas')
    canvas.width = 320
    canvas.height = 180
    const g = canvas.getContext('2d')!
    const recorder = new MediaRecorder(canvas.captureStream(30), { mimeType: 'video/webm' })
    const chunks: Blob[] = []
    recorder.ondataavailable = (e) => chunks.push(e.data)
    const stopped = new Promise((resolve) => (recorder.onstop = resolve))
    recorder.start()
    for (let frame = 0; frame < 15; frame++) {
      g.fillStyle = `hsl(${frame * 24}, 70%, 50%)`
      g.fillRect(0, 0, 320, 180)
      await new Promise((r) => setTimeout(r, 33))
    }
    recorder.stop()
    await stopped
    const bytes = new Uint8Array(await new Blob(chunks).arrayBuffer())
    let text = ''
    for (const b of bytes) text += String.fromCharCode(b)
    return btoa(text)
  })
  await upload(page, ['assets', 'video'], 'clip.webm', Buffer.from(webm, 'base64'))
  await openFile(page, ['assets', 'video', 'clip.webm'])
  const video = viewerWindow(page, 'Video - clip')
  await expect.poll(() => video.locator('[data-test=natural-size]').textContent()).toBe('320 × 180px')
  expect(await video.locator('video').getAttribute('controls')).not.toBeNull()
  // Videos have no smoothing switch; the picture's viewer has.
  expect(await video.getByRole('button', { name: /nearest-neighbor/ }).count()).toBe(0)
  expect(await image.getByRole('button', { name: /nearest-neighbor/ }).count()).toBe(1)
  await video.locator('.zv-window-button.close').click()
  await expect.poll(() => video.count()).toBe(0)

  // The font shows under its family with its file size, and the keys change size and weight.
  await openFile(page, ['assets', 'fonts', 'DejaVuSans.ttf'])
  const font = viewerWindow(page, 'Font - DejaVuSans')
  const kb = (fs.statSync(FONT_FILE).size / 1024).toFixed(1)
  await expect.poll(() => font.locator('[data-test=font-facts]').textContent()).toBe(`DejaVuSans · ${kb} KB`)
  expect(await page.evaluate(() => document.fonts.check('16px "DejaVuSans"'))).toBe(true)
  const preview = font.locator('[data-test=font-preview]')
  expect(await preview.textContent()).toBe('The quick brown fox jumps over the lazy dog')
  expect(await preview.evaluate((el) => getComputedStyle(el).fontFamily)).toContain('DejaVuSans')
  await font.locator('.body').click()
  await page.keyboard.press('+')
  await page.keyboard.press('b')
  expect(await font.locator('[data-test=font-size]').textContent()).toBe('52px')
  expect(await preview.evaluate((el) => [getComputedStyle(el).fontSize, getComputedStyle(el).fontWeight])).toEqual(['52px', '700'])
  await font.getByLabel('Preview text').fill('Zarvok sphinx')
  expect(await font.locator('.waterfall-text').allTextContents()).toEqual(Array(9).fill('Zarvok sphinx'))
  await screenshot(page, 'viewer-font-dark')

  // The sound: its length, size and type, playing and pausing.
  await openFile(page, ['assets', 'audio', 'tone.wav'])
  const audio = viewerWindow(page, 'Audio - tone')
  await expect.poll(() => audio.locator('[data-test=audio-duration]').textContent(), { timeout: 15_000 }).toBe('0:01.500')
  const wavKb = (toneWav(1.5).length / 1024).toFixed(1)
  expect(await audio.locator('[data-test=audio-description]').textContent()).toBe(`${wavKb} KB · audio/wav`)
  expect(await audio.locator('[data-test=audio-time]').textContent()).toContain('0:00.000 / 0:01.500')
  // The waveform is drawn (WaveSurfer paints into canvases inside its own shadow root).
  expect(await audio.locator('.wave').evaluate((el) => el.firstElementChild?.shadowRoot?.querySelectorAll('canvas').length ?? 0)).toBeGreaterThan(0)
  await audio.getByRole('button', { name: 'Play', exact: true }).click()
  await audio.getByRole('button', { name: 'Pause', exact: true }).waitFor()
  await expect.poll(() => audio.locator('[data-test=audio-time] strong').textContent(), { timeout: 5000 }).not.toBe('0:00.000')
  await audio.getByRole('button', { name: 'Pause', exact: true }).click()
  await audio.getByRole('button', { name: 'Return to start' }).click()
  await expect.poll(() => audio.locator('[data-test=audio-time] strong').textContent()).toBe('0:00.000')
  await screenshot(page, 'viewer-audio-dark')

  // A file that is not sound shows the error and leaves the transport inert.
  await openFile(page, ['assets', 'audio', 'broken.wav'])
  const broken = viewerWindow(page, 'Audio - broken')
  await expect.poll(() => broken.getByRole('alert').textContent(), { timeout: 15_000 }).toContain('Failed to load audio file')
  expect(await broken.getByRole('button', { name: 'Play', exact: true }).isDisabled()).toBe(true)

  // The same windows in the light theme.
  await page.getByRole('button', { name: 'Project menu' }).click()
  await page.getByRole('menuitem', { name: 'Theme' }).hover()
  await page.getByRole('menuitem', { name: 'Light' }).click()
  for (const [title, shot] of [
    ['Audio - tone', 'viewer-audio-light'],
    ['Font - DejaVuSans', 'viewer-font-light'],
    ['Image - wide', 'viewer-image-light'],
  ]) {
    await viewerWindow(page, title).locator('.zv-window-title').click()
    await screenshot(page, shot)
  }

  // Closing gives every URL back: the picture's, and those the audio windows used.
  await image.locator('.canvas').click()
  await page.keyboard.press('Escape')
  await expect.poll(() => viewerWindow(page, 'Image - wide').count()).toBe(0)
  for (const title of ['Font - DejaVuSans', 'Audio - tone', 'Audio - broken']) {
    await viewerWindow(page, title).locator('.zv-window-button.close').click()
    await expect.poll(() => viewerWindow(page, title).count()).toBe(0)
  }
  await expect.poll(() => liveObjectUrls(page)).toBe(baseline)
  expect(errors).toEqual([])
  await context.close()
})

test('a text file opens read-only, is edited and saved to storage, and closing with changes asks first', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.goto(editor.url)
  await createBlankProject(page, 'Text Test')
  await withProjectStores(page, `(store) => store.createFile(['assets'], 'notes.txt', 'first line\\nsecond line\\n')`)
  await openFile(page, ['assets', 'notes.txt'])
  const text = viewerWindow(page, 'Text - notes.txt')
  await expect.poll(() => text.locator('[data-test=text-stats]').textContent()).toBe('3 lines · 23 B')
  expect(await text.locator('[data-test=text-mode]').textContent()).toBe('READ ONLY')
  expect(await text.locator('.zv-viewer-ext').textContent()).toBe('TXT')

  // Keys outside the editor switch line numbers and word wrap.
  await text.locator('.zv-viewer-name').click()
  await page.keyboard.press('l')
  expect(await text.locator('.cm-lineNumbers').count()).toBe(0)
  await page.keyboard.press('l')
  expect(await text.locator('.cm-lineNumbers').count()).toBe(1)
  expect(await text.locator('.cm-lineWrapping').count()).toBe(1)
  await page.keyboard.press('w')
  expect(await text.locator('.cm-lineWrapping').count()).toBe(0)

  // Read-only: typing changes nothing.
  await text.locator('.cm-content').click()
  await page.keyboard.type('nope')
  expect(await text.locator('.cm-content').textContent()).toBe('first linesecond line')
  expect(await text.getByRole('button', { name: 'Save' }).isDisabled()).toBe(true)

  // Editing, then Ctrl+S writes the file.
  await text.getByRole('button', { name: 'Enable editing' }).click()
  expect(await text.locator('[data-test=text-mode]').textContent()).toBe('EDITING')
  await page.keyboard.press('Control+End')
  await page.keyboard.type('third line é')
  await expect.poll(() => text.locator('[data-test=text-dirty]').count()).toBe(1)
  expect(await text.locator('[data-test=text-position]').textContent()).toBe('Ln 3, Col 13')
  await screenshot(page, 'viewer-text-dark')
  await page.keyboard.press('Control+s')
  await expect.poll(() => text.locator('[data-test=text-dirty]').count()).toBe(0)
  expect(await readStored(page, 'Text Test', ['assets', 'notes.txt'])).toBe('first line\nsecond line\nthird line é')
  expect(await text.locator('[data-test=text-stats]').textContent()).toBe('3 lines · 36 B')

  // Unsaved changes: closing asks; Cancel keeps the window, Discard closes it and the file keeps the save.
  await page.keyboard.press('Control+a')
  await page.keyboard.type('scratch')
  await expect.poll(() => text.locator('[data-test=text-dirty]').count()).toBe(1)
  await text.locator('.zv-window-button.close').click()
  const ask = page.getByRole('dialog', { name: 'Unsaved Changes' })
  await ask.waitFor()
  expect(await ask.textContent()).toContain('"notes.txt" has unsaved changes. Save them before closing?')
  await screenshot(page, 'viewer-text-unsaved-dark')
  await page.evaluate(() => (document.documentElement.dataset.theme = 'light'))
  await screenshot(page, 'viewer-text-unsaved-light')
  await page.evaluate(() => (document.documentElement.dataset.theme = 'dark'))
  await ask.getByRole('button', { name: 'Cancel' }).click()
  expect(await viewerWindow(page, 'Text - notes.txt').count()).toBe(1)
  await text.locator('.zv-window-button.close').click()
  await page.getByRole('dialog', { name: 'Unsaved Changes' }).getByRole('button', { name: 'Discard' }).click()
  await expect.poll(() => viewerWindow(page, 'Text - notes.txt').count()).toBe(0)
  expect(await readStored(page, 'Text Test', ['assets', 'notes.txt'])).toBe('first line\nsecond line\nthird line é')

  // Any file opens as text on request; a picture stays a picture otherwise.
  await withProjectStores(page, `(store) => store.createFile(['assets'], 'data.json', '{"a": 1}')`)
  await openFile(page, ['assets', 'data.json'], true)
  await expect.poll(() => viewerWindow(page, 'Text - data.json').locator('.zv-viewer-ext').textContent()).toBe('JSON')
  expect(errors).toEqual([])
  await context.close()
})

test('preferences open from the hub and the project menu, apply at once and survive a reload', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.goto(editor.url)

  // From the hub's product mark.
  await page.getByRole('button', { name: 'Preferences' }).click()
  await page.getByRole('menuitem', { name: 'Preferences' }).click()
  const panel = page.locator('[data-panel=preferences]')
  await panel.waitFor()
  expect(await panel.getByRole('tab').allTextContents()).toEqual(['Editor', 'Theme', 'Language', 'About'])
  await screenshot(page, 'preferences-editor-dark')
  await panel.getByRole('tab', { name: 'Theme' }).click()
  await screenshot(page, 'preferences-theme-dark')
  await panel.getByRole('radio', { name: 'Light' }).click()
  expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe('light')
  expect(await page.evaluate(() => localStorage.getItem('app_settings_theme'))).toBe('"light"')
  await screenshot(page, 'preferences-theme-light')

  // Focus-mode look: the preview follows at once.
  const previewBox = panel.locator('[data-test=focus-preview]')
  await panel.locator('[data-test=focus-font]').selectOption('Palatino Linotype')
  const size = panel.locator('[data-test=focus-font-size] input')
  await size.fill('40')
  await size.press('Enter')
  expect(await previewBox.evaluate((el) => [getComputedStyle(el).fontFamily, getComputedStyle(el).fontSize])).toEqual(['"Palatino Linotype", serif', '32px'])
  expect(await size.inputValue()).toBe('32')
  expect(await page.evaluate(() => localStorage.getItem('app_settings_focusMode_fontSize'))).toBe('32')
  await previewBox.scrollIntoViewIfNeeded()
  await screenshot(page, 'preferences-focus-mode-light')

  await panel.getByRole('tab', { name: 'About' }).click()
  await expect.poll(() => panel.locator('[data-test=storage-used]').textContent()).toMatch(/^\d+\.\d KB$|^\d+\.\d\d MB$/)
  expect(await panel.locator('[data-test=about-version]').textContent()).toBe(`v${productVersion}`)
  await screenshot(page, 'preferences-about-light')
  await page.keyboard.press('Escape')
  await expect.poll(() => panel.count()).toBe(0)

  // From the project menu of the workspace.
  await createBlankProject(page, 'Prefs Test')
  await page.getByRole('button', { name: 'Project menu' }).click()
  await page.getByRole('menuitem', { name: 'Preferences' }).click()
  await panel.waitFor()
  const minimap = panel.getByRole('switch', { name: /Show MiniMap/ })
  expect(await minimap.isChecked()).toBe(true)
  await minimap.click()
  await panel.getByRole('radio', { name: 'Embedded' }).click()
  expect(await page.evaluate(() => [localStorage.getItem('app_settings_chapterEditor_showMinimap'), localStorage.getItem('app_settings_gamePreview_mode')])).toEqual([
    'false',
    '"embedded"',
  ])
  await screenshot(page, 'preferences-editor-light')
  await panel.getByRole('tab', { name: 'Language' }).click()
  expect(await panel.locator('select option').allTextContents()).toEqual(['English', 'Français', 'Deutsch', 'Español', '日本語', '中文', 'Gaeilge', 'Te Reo Māori', 'Türkçe'])

  // After a reload the workspace reopens the panel with everything as it was left.
  await page.reload()
  await expect.poll(() => page.locator('.title-bar .project-name').textContent()).toBe('Prefs Test')
  expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe('light')
  await panel.waitFor()
  expect(await panel.getByRole('switch', { name: /Show MiniMap/ }).isChecked()).toBe(false)
  expect(await panel.getByRole('radio', { name: 'Embedded' }).getAttribute('aria-checked')).toBe('true')
  await panel.getByRole('tab', { name: 'Theme' }).click()
  expect(await panel.locator('[data-test=focus-font]').inputValue()).toBe('Palatino Linotype')
  expect(errors).toEqual([])
  await context.close()
})
