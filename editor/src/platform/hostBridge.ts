// The only door from the editor to the desktop host. The host injects `window.zarvokHost` into its
// main web view before any page script runs; in an ordinary browser the object is absent.
//
// Wire form:
//  - `invoke(command, args)`: a JSON request answered with a JSON result, or rejected with the
//    host's error string as the Error message.
//  - `readBytes(path)` / `writeBytes(path, bytes)`: binary file contents travel over the host's
//    own URL scheme (GET / POST bodies) instead of base64 inside JSON, which is four to ten times slower.
//    Reads stream from the file on the host's side.
//  - `folderUrl(path)`: a base URL (ending in "/") under which the web view loads the files of that
//    folder itself: `<base><segment>/<segment>` with each segment URL-encoded, read-only, for the
//    editor's own page only, never outside the folder (no "..", no links out). Images, fonts and audio
//    the editor shows take this road instead of crossing the bridge as bytes. Media elements cannot
//    play these URLs (the platform's media stack knows only its own schemes).
//
// Commands, their arguments and results (paths are absolute):
//   start_game_preview   { gameDir }                         -> port (number)
//   stop_game_preview    {}                                  -> null
//   fs.exists            { path }                            -> boolean
//   fs.readTextFile      { path }                            -> string (UTF-8; invalid bytes become U+FFFD)
//   fs.writeTextFile     { path, text }                      -> null (replaced atomically; the folder must exist)
//   fs.mkdir             { path, recursive? = false }        -> null (recursive: existing folders are no error)
//   fs.readDir           { path }                            -> HostDirEntry[] (sorted by name)
//   fs.stat              { path }                            -> HostFileStat
//   fs.remove            { path, recursive? = true }         -> null
//   fs.rename            { oldPath, newPath }                -> null
//   fs.sweepTemporaryFiles { path }                          -> number (temporary files of interrupted atomic
//                                                               writes removed from that folder and below)
//   dialog.open          { directory?, multiple?, title?, acceptLabel? }
//                                                            -> string | string[] (multiple) | null (cancelled);
//                                                               title at most 200 bytes, acceptLabel (the accept
//                                                               button) at most 40, neither with control characters
//   dialog.save          { title?, defaultName?, filters?: { name, extensions: string[] }[] }
//                                                            -> string (the chosen file; an existing one only
//                                                               once the author confirmed replacing it) | null (cancelled)
//   dialog.message       { message, title? }                 -> null, once the box is closed
//   opener.revealItemInDir { path }                          -> null
//   opener.openUrl       { url }                             -> null (http:, https:, mailto:, tel: only)
//   path.tempDir         {}                                  -> string
//   path.documentDir     {}                                  -> string (the user's documents folder, else ~/Documents, else home)
//   path.join            { paths: string[] }                 -> string
//   window.create        { label, url, title?, width?, height? } -> null (label "game-preview", url on 127.0.0.1 only)
//   window.getByLabel    { label }                           -> HostWindowInfo | null
//   window.close         { label }                           -> null (label "game-preview" only)
//   build.writeArchive   { root, destination, date, staged?, entries } -> { size, entries }: the host writes
//                          the build archive itself (entries: { name, mode } plus folder: true, file: a path
//                          inside root, or staged: [offset, length] in the staging file); one at a time
//   build.archiveProgress {}                                 -> number, 0 to 1, of the archive being written
//   preview.sync         { root, staged?, entries }          -> { folder, written, cloned, linked, copied,
//                          unchanged, removed }: the host's preview folder made to hold exactly these entries,
//                          taking only what changed since the last sync
// Only the editor's top frame can call: the host refuses requests from any other frame of the page.
// File operations are limited to the user's home, desktop, documents, downloads and temporary folders
// (after resolving "..", and symbolic links); anything else is refused with "path not allowed: <path>".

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
  | 'fs.sweepTemporaryFiles'
  | 'dialog.open'
  | 'dialog.save'
  | 'dialog.message'
  | 'opener.revealItemInDir'
  | 'opener.openUrl'
  | 'path.tempDir'
  | 'path.documentDir'
  | 'path.join'
  | 'window.create'
  | 'window.getByLabel'
  | 'window.close'
  | 'build.writeArchive'
  | 'build.archiveProgress'
  | 'preview.sync'

export interface HostDirEntry {
  name: string
  isDirectory: boolean
  size: number
  mtime: number
}

export interface HostFileStat {
  mtime: number
  size: number
  isDirectory: boolean
}

export interface HostWindowInfo {
  label: string
  title: string
}

export interface HostBridge {
  readonly platform: 'linux' | 'mac' | 'windows'
  readonly version: string
  invoke<T = unknown>(command: HostCommand, args?: Record<string, unknown>): Promise<T>
  readBytes(path: string): Promise<ArrayBuffer>
  writeBytes(path: string, bytes: ArrayBuffer | Uint8Array | Blob): Promise<void>
  /** Absent on hosts that cannot serve folders by URL: their files then come as bytes. */
  folderUrl?(path: string): Promise<string>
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
