// Files and folders dropped from the desktop, walked into a flat list: each file with the folder path
// (relative to the drop target) it belongs in, and every folder so that empty ones are recreated too.

export interface DroppedFile {
  /** folders between the drop target and the file, outermost first */
  folder: string[]
  file: File
}

export interface DroppedItems {
  files: DroppedFile[]
  folders: string[][]
}

interface FsEntry {
  isFile: boolean
  isDirectory: boolean
  name: string
}
interface FsFileEntry extends FsEntry {
  file(ok: (f: File) => void, fail: (e: unknown) => void): void
}
interface FsDirectoryEntry extends FsEntry {
  createReader(): { readEntries(ok: (entries: FsEntry[]) => void, fail: (e: unknown) => void): void }
}

function fileOf(entry: FsFileEntry): Promise<File> {
  return new Promise((resolve, reject) => entry.file(resolve, reject))
}

/** All children of a dropped folder: the reader hands them out in batches until an empty one. */
async function childrenOf(entry: FsDirectoryEntry): Promise<FsEntry[]> {
  const reader = entry.createReader()
  const all: FsEntry[] = []
  for (;;) {
    const batch = await new Promise<FsEntry[]>((resolve, reject) => reader.readEntries(resolve, reject))
    if (batch.length === 0) return all
    all.push(...batch)
  }
}

async function walk(entry: FsEntry, folder: string[], out: DroppedItems): Promise<void> {
  if (entry.isFile) {
    out.files.push({ folder, file: await fileOf(entry as FsFileEntry) })
  } else if (entry.isDirectory) {
    const inside = [...folder, entry.name]
    out.folders.push(inside)
    for (const child of await childrenOf(entry as FsDirectoryEntry)) await walk(child, inside, out)
  }
}

/**
 * Everything dropped. The entries must be taken from the items while the drop event runs; the
 * walking itself may take longer. Items without an entry (pages that construct their own drag data)
 * fall back to their plain files.
 */
export function droppedItems(data: DataTransfer): Promise<DroppedItems> {
  const roots: FsEntry[] = []
  const plain: File[] = []
  const items = Array.from(data.items ?? [])
  for (const item of items) {
    if (item.kind !== 'file') continue
    const entry = (item as DataTransferItem & { webkitGetAsEntry?: () => FsEntry | null }).webkitGetAsEntry?.() ?? null
    if (entry) roots.push(entry)
    else {
      const file = item.getAsFile()
      if (file) plain.push(file)
    }
  }
  if (items.length === 0) plain.push(...Array.from(data.files ?? []))
  return (async () => {
    const out: DroppedItems = { files: plain.map((file) => ({ folder: [], file })), folders: [] }
    for (const root of roots) {
      try {
        await walk(root, [], out)
      } catch (err) {
        console.error('reading a dropped item failed:', err)
      }
    }
    return out
  })()
}
