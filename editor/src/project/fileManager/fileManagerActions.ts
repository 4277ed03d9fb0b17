// What the file manager's buttons and menu entries do: they ask for names and confirmations through the
// shared dialogs, run the store's operations and report failures in an error dialog.

import { t } from '@/kit/catalogue'
import { confirmDialog, errorDialog, openDialog, promptDialog } from '@/kit/widgets/dialog/dialogService'
import type { DirEntry, ProjectPath } from '../backends/projectBackend'
import { joinPath } from '../backends/projectPaths'
import { entryNameProblem, typedFileName, type CreatableFile } from './entryNames'
import type { EntryActions, FolderActions } from './entryMenus'
import type { DroppedItems } from './droppedFiles'
import type { FileManagerStore, OperationResult } from './fileManagerStore'
import { chooseAndImportStory, importStoryAndReport, STORY_ACCEPT } from '@/narrative/import/storyImportDialogs'
import { exportFolderAsPack } from '../packs/packDialogs'

/** Uploaded files that are imported as stories instead of being stored. */
export function uploadedStoryKind(name: string): 'twine' | 'renpy' | null {
  const lower = name.toLowerCase()
  if (lower.endsWith('.twee') || lower.endsWith('.tw')) return 'twine'
  if (lower.endsWith('.rpy')) return 'renpy'
  return null
}

export interface FileManagerActions extends EntryActions, FolderActions {
  uploadInto(target: ProjectPath, items: DroppedItems): Promise<void>
  move(entries: DirEntry[], folder: ProjectPath): Promise<void>
}

async function report(result: OperationResult): Promise<boolean> {
  if (result.ok) return true
  const text = result.reason ? t('fileManager.failed.reason', { message: result.message, reason: result.reason }) : result.message
  await errorDialog(t('fileManager.failed.title'), text)
  return false
}

/** `requestUpload` opens the panel's file picker. */
export function fileManagerActions(store: FileManagerStore, requestUpload: () => void): FileManagerActions {
  async function createFolder(): Promise<void> {
    const folder = store.currentPath
    const taken = await store.namesIn(folder)
    const name = await promptDialog({
      title: t('fileManager.prompt.newFolder'),
      placeholder: t('fileManager.prompt.folderPlaceholder'),
      initialValue: t('fileManager.prompt.folderInitial'),
      confirmLabel: t('fileManager.prompt.create'),
      emptyMessage: t('fileManager.name.empty'),
      validator: (v) => entryNameProblem(v, taken),
    })
    if (name !== null) await report(await store.createFolder(name, folder))
  }

  async function createFile(kind: CreatableFile): Promise<void> {
    const taken = await store.namesIn(store.currentPath)
    const entry = await promptDialog({
      title: t('fileManager.prompt.newFile', { type: t(`fileManager.creatable.${kind}`) }),
      placeholder: t('fileManager.prompt.filePlaceholder'),
      initialValue: t('fileManager.prompt.fileInitial'),
      confirmLabel: t('fileManager.prompt.create'),
      emptyMessage: t('fileManager.name.empty'),
      // the entry itself must be a usable name; only the full file name can clash with the folder's
      validator: (v) => entryNameProblem(v, []) ?? entryNameProblem(typedFileName(v, kind), taken),
    })
    if (entry !== null) await report(await store.createFile(kind, typedFileName(entry, kind)))
  }

  async function rename(entry: DirEntry): Promise<void> {
    const taken = await store.namesIn(entry.containingPath)
    const name = await promptDialog({
      title: t('fileManager.prompt.rename'),
      initialValue: entry.name,
      selectBaseName: entry.kind === 'file',
      confirmLabel: t('fileManager.prompt.renameButton'),
      emptyMessage: t('fileManager.name.empty'),
      validator: (v) => entryNameProblem(v, taken, entry.name),
    })
    if (name !== null && name !== entry.name) await report(await store.rename(entry, name))
  }

  async function remove(entries: DirEntry[]): Promise<void> {
    if (entries.length === 0) return
    const one = entries.length === 1 ? entries[0] : null
    const [title, message] = !one
      ? [t('fileManager.delete.itemsTitle', { n: entries.length }), t('fileManager.delete.itemsMessage', { n: entries.length })]
      : one.kind === 'directory'
        ? [t('fileManager.delete.folderTitle'), t('fileManager.delete.folderMessage', { name: one.name })]
        : [t('fileManager.delete.fileTitle'), t('fileManager.delete.fileMessage', { name: one.name })]
    if (await confirmDialog(title, message, t('fileManager.delete.confirm'), true)) await report(await store.remove(entries))
  }

  /**
   * Files whose names are taken in their target folder are replaced only when the author says so;
   * "Keep existing" uploads the rest, Cancel uploads nothing.
   */
  async function uploadInto(target: ProjectPath, dropped: DroppedItems): Promise<void> {
    // Twine and Ren'Py sources become chapters (and characters) rather than files in the folder.
    const stories = dropped.files.filter((f) => uploadedStoryKind(f.file.name) !== null)
    for (const { file } of stories) await importStoryAndReport(file, uploadedStoryKind(file.name)!)
    const items = stories.length ? { ...dropped, files: dropped.files.filter((f) => !stories.includes(f)) } : dropped
    if (items.files.length === 0 && items.folders.length === 0) return
    const clashes: string[] = []
    const namesByFolder = new Map<string, string[]>()
    for (const { folder, file } of items.files) {
      const where = [...target, ...folder]
      const key = joinPath(where)
      if (!namesByFolder.has(key)) namesByFolder.set(key, await store.namesIn(where))
      if (namesByFolder.get(key)!.includes(file.name)) clashes.push(joinPath([...folder, file.name]))
    }
    let upload = items
    if (clashes.length) {
      let choice: 'replace' | 'keep' | null = null
      await openDialog({
        title: t('fileManager.replace.title'),
        message: t('fileManager.replace.message', { names: clashes.map((n) => `"${n}"`).join(', '), folder: joinPath(target) }, clashes.length),
        variant: 'warning',
        cancelLabel: t('common.cancel'),
        actions: [
          { label: t('fileManager.replace.keep'), action: () => (choice = 'keep') },
          { label: t('fileManager.replace.confirm'), style: 'primary', action: () => (choice = 'replace') },
        ],
      })
      if (choice === null) return
      if (choice === 'keep') upload = { ...items, files: items.files.filter((f) => !clashes.includes(joinPath([...f.folder, f.file.name]))) }
    }
    await report(await store.upload(target, upload))
  }

  /**
   * Files whose names are taken in the target folder are moved over the existing files, moved under
   * a free name, or the move is cancelled, as the author chooses; nothing moves before the answer.
   */
  async function move(entries: DirEntry[], folder: ProjectPath): Promise<void> {
    const clashes = await store.moveClashes(entries, folder)
    let clash: 'refuse' | 'replace' | 'keepBoth' = 'refuse'
    if (clashes.length) {
      let choice: 'replace' | 'keepBoth' | null = null
      await openDialog({
        title: t('fileManager.moveClash.title'),
        message: t('fileManager.moveClash.message', { names: clashes.map((n) => `"${n}"`).join(', '), folder: joinPath(folder) }, clashes.length),
        variant: 'warning',
        cancelLabel: t('common.cancel'),
        actions: [
          { label: t('fileManager.moveClash.keepBoth'), action: () => (choice = 'keepBoth') },
          { label: t('fileManager.moveClash.replace'), style: 'primary', action: () => (choice = 'replace') },
        ],
      })
      if (choice === null) return
      clash = choice
    }
    await report(await store.move(entries, folder, clash))
  }

  return {
    open: (entry) => store.openEntry(entry),
    editAsText: (entry) => store.editAsText(entry),
    duplicate: async (entry) => void (await report(await store.duplicate(entry))),
    rename,
    download: async (entries) => void (await report(await store.download(entries))),
    reveal: async (entry) => void (await report(await store.reveal(entry))),
    remove,
    upload: requestUpload,
    createFolder,
    createFile,
    exportPack: (folder) => void exportFolderAsPack(folder.fullPath),
    importTwine: () => void chooseAndImportStory('twine', STORY_ACCEPT.twineSource),
    importRenPy: () => void chooseAndImportStory('renpy'),
    uploadInto,
    move,
  }
}
