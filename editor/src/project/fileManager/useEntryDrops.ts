// Drops onto a folder (a tile, a row or a tree row) and onto the file area: entries dragged inside the
// file manager move there; files from the desktop are uploaded there.

import { ref } from 'vue'
import type { ProjectPath } from '../backends/projectBackend'
import { joinPath, samePath } from '../backends/projectPaths'
import { carriesOutsideFiles } from './dragData'
import { droppedItems } from './droppedFiles'
import type { FileManagerStore } from './fileManagerStore'
import type { FileManagerActions } from './fileManagerActions'

export function useEntryDrops(store: FileManagerStore, actions: FileManagerActions) {
  /** The id of the folder under the pointer that would take the drop. */
  const dropTarget = ref<string | null>(null)

  function acceptsOnFolder(e: DragEvent, folder: ProjectPath): boolean {
    if (store.dragging) {
      // a folder cannot take itself, and files do not move into the folder they are in
      return !store.dragging.some((d) => samePath(d.fullPath, folder)) && store.dragging.some((d) => d.kind === 'file' && !samePath(d.containingPath, folder))
    }
    return carriesOutsideFiles(e.dataTransfer?.types)
  }

  function folderDragOver(e: DragEvent, folder: ProjectPath): void {
    if (!acceptsOnFolder(e, folder)) {
      if (dropTarget.value === joinPath(folder)) dropTarget.value = null
      return
    }
    e.preventDefault()
    if (e.dataTransfer) e.dataTransfer.dropEffect = store.dragging ? 'move' : 'copy'
    dropTarget.value = joinPath(folder)
  }

  function folderDragLeave(e: DragEvent, folder: ProjectPath): void {
    const to = e.relatedTarget
    if (to instanceof Node && (e.currentTarget as Node).contains(to)) return
    if (dropTarget.value === joinPath(folder)) dropTarget.value = null
  }

  function folderDrop(e: DragEvent, folder: ProjectPath): void {
    dropTarget.value = null
    if (!acceptsOnFolder(e, folder)) return
    e.preventDefault()
    e.stopPropagation()
    const moving = store.dragging
    store.endDrag()
    if (moving) void actions.move(moving, folder)
    else if (e.dataTransfer) void droppedItems(e.dataTransfer).then((items) => actions.uploadInto(folder, items))
  }

  return { dropTarget, folderDragOver, folderDragLeave, folderDrop }
}
