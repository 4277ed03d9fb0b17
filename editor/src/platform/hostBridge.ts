// The only door from the editor to the desktop host. The host injects `window.zarvokHost` into its
// main web view before any page script runs; in an ordinary browser the object is absent.
//
// Wire form:
//  - `invoke(command, args)`: a JSON request answered with a JSON result, or rejected with the
//    host's error string as the Error message.
//  - `readBytes(path)` / `writeBytes(path, bytes)`: binary file contents travel over the host's
//    own URL scheme (GET / POST bodies) instead of base64 inside JSON, which is about ten times slower.

export type HostCommand =
  | 'start_game_preview'
  | 'stop_game_preview'
  | 'fs.exists'
  | 'fs.readTextFile'
  | 'fs.writeTextFile'
  | 'fs.mkdir'
  | 'fs.readDir'
  | 'fs.stat'
  | 'fs.remove'
  | 'fs.rename'
  | 'dialog.open'
  | 'dialog.message'
  | 'opener.revealItemInDir'
  | 'opener.openUrl'
  | 'path.tempDir'
  | 'path.join'
  | 'window.create'
  | 'window.getByLabel'
  | 'window.close'

export interface HostDirEntry {
  name: string
  isDirectory: boolean
  size: number
  mtime: number
}

export interface HostBridge {
  readonly platform: 'linux' | 'mac' | 'windows'
  readonly version: string
  invoke<T = unknown>(command: HostCommand, args?: Record<string, unknown>): Promise<T>
  readBytes(path: string): Promise<ArrayBuffer>
  writeBytes(path: string, bytes: ArrayBuffer | Uint8Array | Blob): Promise<void>
}

declare global {
  interface Window {
    zarvokHost?: HostBridge
  }
}

/** The host bridge when the editor runs inside the desktop host, otherwise null. */
export function hostBridge(): HostBridge | null {
  return (typeof window !== 'undefined' && window.zarvokHost) || null
}

export function isDesktop(): boolean {
  return hostBridge() !== null
}
