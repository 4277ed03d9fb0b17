import { describe, expect, test, vi } from 'vitest'
import type { DirEntry } from '../backends/projectBackend'
import { areaMenuItems, entryMenuItems, toolbarMenuItems, type EntryActions, type FolderActions } from './entryMenus'
import type { MenuItem } from '@/kit/widgets/contextMenu/contextMenuService'

const file = (path: string): DirEntry => {
  const fullPath = path.split('/')
  return { name: fullPath.at(-1)!, kind: 'file', fullPath, containingPath: fullPath.slice(0, -1), id: path }
}
const folder = (path: string): DirEntry => ({ ...file(path), kind: 'directory' })

const entryActions: EntryActions = { open: vi.fn(), editAsText: vi.fn(), duplicate: vi.fn(), rename: vi.fn(), download: vi.fn(), reveal: vi.fn(), remove: vi.fn(), exportPack: vi.fn() }
const folderActions: FolderActions = { upload: vi.fn(), createFolder: vi.fn(), createFile: vi.fn(), importTwine: vi.fn(), importRenPy: vi.fn() }
const shown = (items: MenuItem[]) => items.filter((i) => !i.hidden).map((i) => (i.disabled ? `(${i.label})` : i.label))

describe('file manager menus', () => {
  test.each<[string, DirEntry[], boolean, string[]]>([
    ['one file', [file('assets/a.png')], false, ['Open', 'Edit as Text', 'Duplicate', 'Rename', 'Download', 'Delete']],
    ['one file on the desktop', [file('assets/a.png')], true, ['Open', 'Edit as Text', 'Duplicate', 'Rename', 'Download', 'Open Location', 'Delete']],
    ['one folder', [folder('assets/images')], false, ['Open', 'Rename', 'Download', 'Export as Pack', 'Delete']],
    ['several entries', [file('assets/a.png'), folder('assets/images')], true, ['Download', 'Delete 2 items']],
    ['the assets folder', [folder('assets')], false, ['Open', 'Download', 'Export as Pack']],
    ['a selection holding the assets folder', [folder('assets'), file('project.json')], false, ['Download']],
  ])('%s', (_, entries, desktop, labels) => {
    expect(shown(entryMenuItems(entries, { desktop, modules: { narrative: true } }, entryActions))).toEqual(labels)
  })

  test('menu entries act on the entries they were opened for', () => {
    const entries = [file('assets/a.png'), file('assets/b.png')]
    entryMenuItems(entries, { desktop: false, modules: {} }, entryActions)
      .find((i) => i.label === 'Delete 2 items')!
      .action!()
    expect(entryActions.remove).toHaveBeenCalledWith(entries)
  })

  test('"Export as Pack" exports the one folder it was opened for', () => {
    const kit = folder('assets/UI Kit')
    entryMenuItems([kit], { desktop: false, modules: {} }, entryActions)
      .find((i) => i.label === 'Export as Pack')!
      .action!()
    expect(entryActions.exportPack).toHaveBeenCalledWith(kit)
  })

  test('"Create" follows the modules; the imports act', () => {
    const area = areaMenuItems({ desktop: false, modules: { narrative: true, '3d': false } }, folderActions)
    expect(shown(area)).toEqual(['Upload Files', 'Create', 'Import'])
    expect(shown(area[1].children!)).toEqual(['Folder', 'Scene File', 'Chapter File', 'Character File', 'Scene Script'])
    expect(shown(area[2].children!)).toEqual(['Twine Project', 'RenPy Script'])
    area[2].children![1].action!()
    expect(folderActions.importRenPy).toHaveBeenCalled()
    const with3d = areaMenuItems({ desktop: false, modules: { narrative: false, '3d': true } }, folderActions)
    expect(shown(with3d[1].children!)).toEqual(['Folder', 'Scene File', '3D Scene File', 'Scene Script'])
    with3d[1].children!.find((i) => i.label === '3D Scene File')!.action!()
    expect(folderActions.createFile).toHaveBeenCalledWith('scene3d')
  })

  test('the toolbar menu: the selection submenu is disabled without a selection; the root entry only when enabled', () => {
    const actions = { ...folderActions, openRoot: vi.fn(), toggleHiddenFiles: vi.fn() }
    const none = toolbarMenuItems({ selection: [], desktop: false, modules: {}, showRootButton: false, showHiddenFiles: true }, entryActions, actions)
    expect(shown(none)).toEqual(['(Selected File)', 'Upload Files', 'Create', 'Show Hidden Files'])
    expect(none.at(-1)!.checked).toBe(true)
    const two = toolbarMenuItems(
      { selection: [file('assets/a'), file('assets/b')], desktop: false, modules: {}, showRootButton: true, showHiddenFiles: false },
      entryActions,
      actions,
    )
    expect(shown(two).slice(0, 2)).toEqual(['Project Root', 'Selected Files'])
    expect(shown(two[1].children!)).toEqual(['Download', 'Delete 2 items'])
  })
})
