import { expect, test, vi } from 'vitest'
import { desktopFixture } from './testing/backendFixtures'
import { LAST_PROJECT_PATH_KEY, RECENT_PROJECTS_KEY } from './recentProjects'

test('the recent list keeps one entry per path, most recent first, at most ten', async () => {
  const fx = desktopFixture()
  const paths: string[] = []
  for (let i = 1; i <= 12; i++) paths.push(await fx.makeProjectFolder(`p${i}`))
  for (const p of [...paths, paths[3], paths[11], paths[3]]) {
    expect(await fx.backend.openProject(p)).toBe(true)
    await fx.backend.saveSession()
  }
  const recent = JSON.parse(fx.storage.getItem(RECENT_PROJECTS_KEY)!)
  expect(recent.map((r: { path: string }) => r.path)).toEqual([
    paths[3],
    paths[11],
    paths[10],
    paths[9],
    paths[8],
    paths[7],
    paths[6],
    paths[5],
    paths[4],
    paths[2],
  ])
  expect(recent[0]).toEqual({ name: 'p4', path: '/home/author/p4' })
  expect(fx.storage.getItem(LAST_PROJECT_PATH_KEY)).toBe(paths[3])
})

test('a remembered folder that was deleted neither opens nor restores, and is forgotten at restore', async () => {
  const fx = desktopFixture()
  const path = await fx.makeProjectFolder('Tale')
  await fx.backend.openProject(path)
  await fx.backend.saveSession()

  const again = fx.newBackend()
  expect(await again.restoreSession()).toBe(true)
  expect(again.folderName()).toBe('Tale')

  fx.bridge.nodes.delete(path)
  const dialogsBefore = fx.bridge.calls.filter((c) => c.command === 'dialog.open').length
  expect(await fx.newBackend().openProject(path)).toBe(false)
  expect(fx.bridge.calls.filter((c) => c.command === 'dialog.open').length).toBe(dialogsBefore)

  expect(await fx.newBackend().restoreSession()).toBe(false)
  expect(fx.storage.getItem(LAST_PROJECT_PATH_KEY)).toBeNull()
})

test('opening without a path asks the folder dialog; cancelling opens nothing; entries are shown in their folder', async () => {
  const fx = desktopFixture()
  expect(await fx.backend.openProject()).toBe(false)
  expect(fx.backend.isOpen()).toBe(false)
  const path = await fx.makeProjectFolder('Chosen')
  fx.bridge.dialogAnswers.push(path)
  expect(await fx.backend.openProject('Chosen')).toBe(true)
  await fx.backend.writeFile(['assets', 'a.png'], 'A')
  await fx.backend.revealInFolder!(['assets', 'a.png'])
  expect(fx.bridge.calls.at(-1)).toEqual({ command: 'opener.revealItemInDir', args: { path: '/home/author/Chosen/assets/a.png' } })
  await expect(fx.backend.revealInFolder!(['assets', 'gone.png'])).rejects.toMatchObject({ name: 'BackendError', code: 'notFound' })
})

test('the project list reads names, icons and times from each project.json and keeps unreadable ones', async () => {
  const fx = desktopFixture()
  const a = await fx.makeProjectFolder('folder-a')
  await fx.put(a, ['project.json'], JSON.stringify({ name: '  Saga  ', 'project.icon': 'assets/icon.png' }))
  const b = await fx.makeProjectFolder('folder-b')
  await fx.put(b, ['project.json'], JSON.stringify({ name: '   ' }))
  const c = await fx.makeProjectFolder('folder-c')
  for (const p of [c, b, a]) {
    await fx.backend.openProject(p)
    await fx.backend.saveSession()
  }
  const list = await fx.backend.listProjects()
  expect(list.map((e) => [e.id, e.name, e.icon, e.path])).toEqual([
    [a, 'Saga', 'assets/icon.png', a],
    [b, 'folder-b', undefined, b],
    [c, 'folder-c', undefined, c],
  ])
  expect(list[0].modified).toBe(fx.bridge.nodes.get(`${a}/project.json`)!.mtime)
  expect(list[2].modified).toBe(0)
})

test('binary files travel as bytes and get typed object URLs', async () => {
  const fx = desktopFixture()
  const path = await fx.makeProjectFolder('Tale')
  await fx.backend.openProject(path)
  await fx.backend.uploadFile(['assets', 'images'], { name: 'hero.png', arrayBuffer: async () => new Uint8Array([137, 80]).buffer })
  expect(fx.bridge.calls.some((c) => c.command === 'fs.writeTextFile')).toBe(false)
  const made = vi.spyOn(URL, 'createObjectURL')
  const url = await fx.backend.getFileUrl(['assets', 'images', 'hero.png'])
  expect(url).toMatch(/^blob:/)
  const blob = made.mock.calls[0][0] as Blob
  expect(blob.type).toBe('image/png')
  expect(Array.from(new Uint8Array(await blob.arrayBuffer()))).toEqual([137, 80])
  fx.backend.revokeFileUrl(url!)
  made.mockRestore()
})

test('file URLs point into the host\'s folder URL, and fall back to object URLs where it cannot serve', async () => {
  const fx = desktopFixture()
  const tale = await fx.makeProjectFolder('Tale')
  const other = await fx.makeProjectFolder('Other')
  fx.bridge.putFile(`${tale}/assets/images/a b#1.png`, 'png')
  fx.bridge.putFile(`${tale}/assets/video/clip.mp4`, 'mp4')
  fx.bridge.putFile(`${other}/x.png`, 'png')
  const granted: string[] = []
  Object.assign(fx.bridge, {
    folderUrl: async (folder: string) => {
      granted.push(folder)
      if (folder === other) throw new Error('path not allowed')
      return `app://localhost/files/t${granted.length}/`
    },
  })
  const revoked = vi.spyOn(URL, 'revokeObjectURL')
  await fx.backend.openProject(tale)

  const url = await fx.backend.getFileUrl(['assets', 'images', 'a b#1.png'])
  const stat = await fx.backend.stat(['assets', 'images', 'a b#1.png'])
  expect(url).toBe(`app://localhost/files/t1/assets/images/a%20b%231.png?v=${stat!.modified}-3`)
  // Replacing the file changes its URL, so the web view does not show what it cached.
  fx.bridge.putFile(`${tale}/assets/images/a b#1.png`, 'png2')
  expect(await fx.backend.getFileUrl(['assets', 'images', 'a b#1.png'])).not.toBe(url)
  expect(await fx.backend.getFileUrl(['assets', 'images', 'missing.png'])).toBeNull()
  expect(await fx.backend.getFileUrl(['assets', 'images'])).toBeNull()
  expect(granted).toEqual([tale]) // asked once per opened project
  fx.backend.revokeFileUrl(url!)
  expect(revoked).not.toHaveBeenCalled()

  // Media elements cannot play the host's scheme: videos still come as object URLs.
  const video = await fx.backend.getFileUrl(['assets', 'video', 'clip.mp4'])
  expect(video).toMatch(/^blob:/)
  fx.backend.revokeFileUrl(video!)
  expect(revoked).toHaveBeenCalledWith(video)

  // A host that refuses the folder leaves the files readable as bytes.
  await fx.backend.openProject(other)
  const fallback = await fx.backend.getFileUrl(['x.png'])
  expect(fallback).toMatch(/^blob:/)
  expect(await (await fetch(fallback!)).text()).toBe('png')
  expect(granted).toEqual([tale, other])
  revoked.mockRestore()
})
