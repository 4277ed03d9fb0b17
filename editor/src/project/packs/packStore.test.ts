// @vitest-environment happy-dom
import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, expect, test } from 'vitest'
import JSZip from 'jszip'
import { useProjectStore } from '../projectStore'
import { desktopFixture } from '../backends/testing/backendFixtures'
import { usePackStore } from './packStore'

beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
})
afterEach(() => {
  delete window.zarvokHost
})

async function openDesktopProject() {
  const fx = desktopFixture()
  window.zarvokHost = fx.bridge
  const id = await fx.makeProjectFolder('Tale')
  await fx.put(id, ['project.json'], '{"name":"Tale"}')
  await fx.put(id, ['assets', 'UI Kit', 'button.png'], 'PNG')
  expect(await useProjectStore().openProject(id, fx.backend)).toBe(true)
  return fx
}

test('on the desktop the pack goes to the file the save dialog answers, with the folder name suggested', async () => {
  const fx = await openDesktopProject()
  fx.bridge.mkdirs('/home/author/Shared')
  fx.bridge.dialogAnswers.push('/home/author/Shared/kit for Ana.zv-pack')
  const packs = usePackStore()
  const credits = await packs.creditsForExport(['assets', 'UI Kit'])

  const outcome = await packs.exportPack(['assets', 'UI Kit'], credits, { title: 'Save Pack', fileType: 'Zarvok Pack' })

  expect(outcome).toEqual({ ok: true, savedTo: '/home/author/Shared/kit for Ana.zv-pack' })
  expect(fx.bridge.calls.find((c) => c.command === 'dialog.save')?.args).toEqual({
    title: 'Save Pack',
    defaultName: 'UI Kit.zv-pack',
    filters: [{ name: 'Zarvok Pack', extensions: ['zv-pack'] }],
  })
  expect(fx.bridge.calls.some((c) => c.command === 'dialog.open')).toBe(false)
  const zip = await JSZip.loadAsync(await fx.bridge.readBytes('/home/author/Shared/kit for Ana.zv-pack'))
  expect(Object.keys(zip.files).filter((n) => !n.endsWith('/')).sort()).toEqual(['UI Kit/button.png', 'UI Kit/credits.zvcd'])
})

test('a cancelled save dialog writes no pack', async () => {
  const fx = await openDesktopProject()
  const packs = usePackStore()
  const before = fx.allFiles()

  const outcome = await packs.exportPack(['assets', 'UI Kit'], await packs.creditsForExport(['assets', 'UI Kit']))

  expect(outcome).toEqual({ ok: false, cancelled: true })
  // Only the credits file, written before the dialog, is new.
  expect(fx.allFiles().filter((f) => !before.includes(f))).toEqual(['home/author/Tale/assets/UI Kit/credits.zvcd'])
})
