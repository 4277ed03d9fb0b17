// The file manager's menus: the entry menu, the empty-space menu and the toolbar menu.

import type { MenuItem } from '@/kit/widgets/contextMenu/contextMenuService'
import type { DirEntry } from '../backends/projectBackend'
import type { ModuleId } from '../projectModules'
import { CREATABLE_ORDER, mayCreate, type CreatableFile } from './entryNames'
import { t } from '@/kit/catalogue'

export interface EntryActions {
  open(entry: DirEntry): void
  editAsText(entry: DirEntry): void
  duplicate(entry: DirEntry): void
  rename(entry: DirEntry): void
  download(entries: DirEntry[]): void
  reveal(entry: DirEntry): void
  remove(entries: DirEntry[]): void
  exportPack(folder: DirEntry): void
}

export interface FolderActions {
  upload(): void
  createFolder(): void
  createFile(kind: CreatableFile): void
  importTwine(): void
  importRenPy(): void
}

export interface MenuContext {
  /** running in the desktop host, where entries can be shown in the system's file browser */
  desktop: boolean
  modules: Partial<Record<ModuleId, boolean>>
}

/** The project's "assets" folder itself: never deleted or renamed from here. */
export function isAssetsFolder(entry: Pick<DirEntry, 'fullPath'>): boolean {
  return entry.fullPath.length === 1 && entry.fullPath[0] === 'assets'
}

/** The actions on the given entries (the selection, or one tree folder). */
export function entryMenuItems(entries: DirEntry[], ctx: MenuContext, a: EntryActions): MenuItem[] {
  if (entries.length === 0) return []
  const single = entries.length === 1 ? entries[0] : null
  const singleFile = single?.kind === 'file' ? single : null
  const singleFolder = single?.kind === 'directory' ? single : null
  const protectedFolder = entries.some(isAssetsFolder)
  return [
    { label: t('fileManager.entry.open'), icon: 'folderOpen', hidden: !single, action: () => single && a.open(single) },
    { label: t('fileManager.entry.editAsText'), icon: 'fileText', hidden: !singleFile, action: () => singleFile && a.editAsText(singleFile) },
    { label: t('fileManager.entry.duplicate'), icon: 'copy', hidden: !singleFile, action: () => singleFile && a.duplicate(singleFile) },
    { label: t('fileManager.entry.rename'), icon: 'pencil', hidden: !single || protectedFolder, action: () => single && a.rename(single) },
    { label: t('fileManager.entry.download'), icon: 'download', action: () => a.download(entries) },
    { label: t('fileManager.entry.exportPack'), icon: 'box', hidden: !singleFolder, action: () => singleFolder && a.exportPack(singleFolder) },
    { label: t('fileManager.entry.openLocation'), icon: 'external', hidden: !single || !ctx.desktop, action: () => single && a.reveal(single) },
    {
      label: entries.length === 1 ? t('fileManager.entry.delete') : t('fileManager.entry.deleteItems', { n: entries.length }),
      icon: 'trash',
      danger: true,
      dividerBefore: true,
      hidden: protectedFolder,
      action: () => a.remove(entries),
    },
  ]
}

/** "Create" ▸ Folder, then the typed files the project's modules allow. */
export function createMenuItems(ctx: MenuContext, a: FolderActions): MenuItem {
  const labels: Record<CreatableFile, string> = {
    scene: t('fileManager.creatable.scene'),
    scene3d: t('fileManager.creatable.scene3d'),
    chapter: t('fileManager.creatable.chapter'),
    character: t('fileManager.creatable.character'),
    sceneScript: t('fileManager.creatable.sceneScript'),
  }
  return {
    label: t('fileManager.create'),
    icon: 'plus',
    children: [
      { label: t('fileManager.creatable.folder'), icon: 'folderPlus', action: a.createFolder },
      ...CREATABLE_ORDER.map((kind, i) => ({
        label: labels[kind],
        dividerBefore: i === 0,
        hidden: !mayCreate(kind, ctx.modules),
        action: () => a.createFile(kind),
      })),
    ],
  }
}

function importMenu(a: FolderActions): MenuItem {
  return {
    label: t('fileManager.import'),
    icon: 'import',
    dividerBefore: true,
    children: [
      { label: t('fileManager.importTwine'), action: a.importTwine },
      { label: t('fileManager.importRenPy'), action: a.importRenPy },
    ],
  }
}

/** Right-click on the empty file area. */
export function areaMenuItems(ctx: MenuContext, a: FolderActions): MenuItem[] {
  return [{ label: t('fileManager.uploadFiles'), icon: 'upload', action: a.upload }, createMenuItems(ctx, a), importMenu(a)]
}

export interface ToolbarMenuContext extends MenuContext {
  selection: DirEntry[]
  showRootButton: boolean
  showHiddenFiles: boolean
}

export interface ToolbarActions extends FolderActions {
  openRoot(): void
  toggleHiddenFiles(): void
}

/** The toolbar's "Menu" button. */
export function toolbarMenuItems(ctx: ToolbarMenuContext, entry: EntryActions, a: ToolbarActions): MenuItem[] {
  const selected = entryMenuItems(ctx.selection, ctx, entry)
  return [
    { label: t('fileManager.projectRoot'), icon: 'home', hidden: !ctx.showRootButton, action: a.openRoot },
    {
      label: ctx.selection.length > 1 ? t('fileManager.selectedFiles') : t('fileManager.selectedFile'),
      icon: 'file',
      disabled: ctx.selection.length === 0,
      children: selected,
    },
    { label: t('fileManager.uploadFiles'), icon: 'upload', action: a.upload },
    createMenuItems(ctx, a),
    { label: t('fileManager.showHiddenFiles'), checked: ctx.showHiddenFiles, dividerBefore: true, action: a.toggleHiddenFiles },
  ]
}
