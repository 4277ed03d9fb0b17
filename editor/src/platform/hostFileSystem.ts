// Typed calls of the host's file, dialog and path operations. The argument names here are the ones
// the editor sends over the bridge; the host answers each with JSON or rejects with an error string.

import type { HostBridge, HostDirEntry, HostFileStat } from './hostBridge'

/** Texts of a folder chooser, in the interface language: its title and its accept button (instead of "Open"). */
export interface FolderPurpose {
  title?: string
  acceptLabel?: string
}

export class HostFileSystem {
  constructor(private readonly bridge: HostBridge) {}

  exists(path: string): Promise<boolean> {
    return this.bridge.invoke<boolean>('fs.exists', { path })
  }
  readTextFile(path: string): Promise<string> {
    return this.bridge.invoke<string>('fs.readTextFile', { path })
  }
  writeTextFile(path: string, text: string): Promise<void> {
    return this.bridge.invoke<void>('fs.writeTextFile', { path, text })
  }
  async readFile(path: string): Promise<Uint8Array> {
    return new Uint8Array(await this.bridge.readBytes(path))
  }
  writeFile(path: string, bytes: ArrayBuffer | Uint8Array | Blob): Promise<void> {
    return this.bridge.writeBytes(path, bytes)
  }
  mkdir(path: string): Promise<void> {
    return this.bridge.invoke<void>('fs.mkdir', { path, recursive: true })
  }
  readDir(path: string): Promise<HostDirEntry[]> {
    return this.bridge.invoke<HostDirEntry[]>('fs.readDir', { path })
  }
  stat(path: string): Promise<HostFileStat> {
    return this.bridge.invoke<HostFileStat>('fs.stat', { path })
  }
  remove(path: string, recursive = true): Promise<void> {
    return this.bridge.invoke<void>('fs.remove', { path, recursive })
  }
  rename(oldPath: string, newPath: string): Promise<void> {
    return this.bridge.invoke<void>('fs.rename', { oldPath, newPath })
  }
  /** Removes what interrupted atomic writes left in a folder; resolves to how many files went. */
  sweepTemporaryFiles(path: string): Promise<number> {
    return this.bridge.invoke<number>('fs.sweepTemporaryFiles', { path })
  }
  /** The folder the user chose, or null when cancelled; the chooser's title and accept button say what it is for. */
  pickFolder(purpose: FolderPurpose = {}): Promise<string | null> {
    return this.bridge.invoke<string | null>('dialog.open', { directory: true, multiple: false, ...purpose })
  }
  /** The user's documents folder (their home folder when they have none). */
  documentDir(): Promise<string> {
    return this.bridge.invoke<string>('path.documentDir')
  }
  join(...segments: string[]): Promise<string> {
    return this.bridge.invoke<string>('path.join', { paths: segments })
  }
}
