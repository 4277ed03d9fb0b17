// Runs project-store scenarios in the page against the browser's real private storage, and hands the
// observations back to the test as plain JSON.

import { createPinia, setActivePinia } from 'pinia'
import { persistProjectStore, useProjectStore } from '@/project/projectStore'
import { useProjectFilesStore } from '@/project/projectFilesStore'
import { useFileIndexStore } from '@/project/fileIndexStore'
import { useStylesStore } from '@/project/stylesStore'
import { PrivateStorageBackend } from '@/project/backends/privateStorageBackend'
import type { DirectoryHandle } from '@/platform/directoryHandles'

function freshStore() {
  setActivePinia(createPinia())
  const store = useProjectStore()
  persistProjectStore(store)
  return store
}

async function listTree(dir: DirectoryHandle, prefix = ''): Promise<string[]> {
  const out: string[] = []
  for await (const child of dir.values()) {
    const path = prefix + child.name
    if (child.kind === 'directory') out.push(...(await listTree(child as DirectoryHandle, path + '/')))
    else out.push(path)
  }
  return out.sort()
}

async function opfsText(path: string[]): Promise<string | null> {
  let dir = await navigator.storage.getDirectory()
  try {
    for (const name of path.slice(0, -1)) dir = await dir.getDirectoryHandle(name)
    return await (await (await dir.getFileHandle(path[path.length - 1])).getFile()).text()
  } catch {
    return null
  }
}

async function writeOpfs(path: string[], text: string): Promise<void> {
  let dir = await navigator.storage.getDirectory()
  for (const name of path.slice(0, -1)) dir = await dir.getDirectoryHandle(name, { create: true })
  const w = await (await dir.getFileHandle(path[path.length - 1], { create: true })).createWritable()
  await w.write(text)
  await w.close()
}

const scenarios: Record<string, () => Promise<unknown>> = {
  async operations() {
    const store = freshStore()
    if (!(await store.createProject('Harness', new PrivateStorageBackend()))) throw new Error('create failed')
    await store.writeProjectSetting('project.zarvokVersion', '0.5.1')
    await useProjectFilesStore().createCharacterFile(['assets', 'characters', 'Hero!.zvch'])
    await useProjectFilesStore().createCharacterFile(['assets', 'characters', 'Old Man.zvch'])
    await useProjectFilesStore().createSceneFile(['assets', 'scenes', 'intro.zvsc'])
    const copies = [await useProjectFilesStore().duplicateFile(['assets', 'scenes', 'intro.zvsc']), await useProjectFilesStore().duplicateFile(['assets', 'scenes', 'intro.zvsc'])]
    await useProjectFilesStore().createFile(['assets', 'images'], 'a.png', 'A')
    await useProjectFilesStore().createFile(['assets', 'images', 'ui'], 'b.png', 'B')
    await useProjectFilesStore().createFile([], 'root-notes.txt', 'root')
    const renamed = await useProjectFilesStore().renameEntry(['assets', 'images'], 'pictures')
    await useProjectFilesStore().readDir([])
    await store.writeProjectSetting('display.width', 800)
    const read = (p: string) => store.activeBackend!.readFileRaw(p.split('/'))
    return {
      copies,
      renamed,
      keys: [JSON.parse((await read('assets/characters/Hero!.zvch'))!).key, JSON.parse((await read('assets/characters/Old Man.zvch'))!).key],
      metaPaths: useFileIndexStore().fileMetas.map((m) => m.path).sort(),
      storedMetaPaths: Object.values(JSON.parse((await read('file-metas.json'))!).assets).map((m) => (m as { path: string }).path).sort(),
      version: JSON.parse((await read('project.json'))!)['project.zarvokVersion'],
      pictures: await read('assets/pictures/ui/b.png'),
      oldFolder: await store.activeBackend!.readDir(['assets', 'images']),
    }
  },

  async restore() {
    const store = freshStore()
    const restored = await store.restoreSession()
    return { restored, name: store.projectName, loaded: store.projectLoaded, metas: useFileIndexStore().fileMetas.length }
  },

  async corrupt() {
    await writeOpfs(['projects', 'Broken', 'project.json'], '{"name": ')
    await writeOpfs(['projects', 'Plain', 'project.json'], '{"name":"Plain"}')
    await writeOpfs(['projects', 'Plain', 'styles.json'], '{ nope')
    const store = freshStore()
    let error = ''
    try {
      await store.openProject('Broken', new PrivateStorageBackend())
    } catch (err) {
      error = (err as Error).message
    }
    const opened = await store.openProject('Plain', new PrivateStorageBackend())
    return { error, loadedAfterError: opened, styles: useStylesStore().styles, metas: await opfsText(['projects', 'Plain', 'file-metas.json']) }
  },

  async hostileZip() {
    const { default: JSZip } = await import('jszip')
    const zip = new JSZip()
    const names = ['project.json', 'assets/ok.txt', '../outside.txt', 'assets/../../outside2.txt', '/abs.txt', 'C:/drive.txt', 'a\\b.txt', 'assets/./dot.txt', 'assets//e.txt']
    for (const n of names) zip.file(n, n === 'project.json' ? '{"name":"Template","created":5}' : 'x', { createFolders: false })
    const bytes = await zip.generateAsync({ type: 'uint8array' })
    const store = freshStore()
    const ok = await store.createProjectFromZip('Zipped', bytes, new PrivateStorageBackend())
    const tree = await listTree((await navigator.storage.getDirectory()) as DirectoryHandle)
    return { ok, tree, settings: JSON.parse((await opfsText(['projects', 'Zipped', 'project.json']))!) }
  },
}

;(window as unknown as { runScenario: (name: string) => Promise<unknown> }).runScenario = (name) => scenarios[name]()
;(window as unknown as { harnessReady: boolean }).harnessReady = true
