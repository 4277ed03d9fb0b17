import type { ProjectBackend, ProjectPath } from '@/project/backends/projectBackend'
import type { BuildKind } from './buildNames'

export type BuildTargetId = 'html-basic' | 'standalone-mac' | 'standalone-windows' | 'standalone-linux'

export interface BuildTarget {
  id: BuildTargetId
  os: 'unknown' | 'macos' | 'windows' | 'linux'
  label: string
  description: string
  available: boolean
}

export type BuildLogLevel = 'step' | 'info' | 'warn' | 'error' | 'success'

export interface BuildLogEntry {
  level: BuildLogLevel
  message: string
  /** milliseconds since 1970 */
  time: number
}

export interface BuildOptions {
  targetId: BuildTargetId | string
  backend?: ProjectBackend
  projectName: string
  onLog?: (entry: BuildLogEntry) => void
  onProgress?: (percent: number) => void
  previewMode?: boolean
  /** A scene file base name. */
  startSceneOverride?: string
  includeSplashScreens?: boolean
}

export type BuildResult = { ok: true; zipBlob: Blob } | { ok: false; error: string }

/** One file that enters the game. */
export interface CollectedAsset {
  /** file name with extension, lower-cased, spaces as "_" */
  name: string
  /** the file name exactly as stored */
  originalName: string
  kind: BuildKind
  /** path below "assets/", normalised */
  relativePath: string
  /** the content, for documents and for files the build generated or unpacked */
  bytes?: Uint8Array
  /** otherwise the project file whose bytes are copied into the archive as they are */
  file?: { path: ProjectPath; size: number }
  /** where it came from, for messages: a project path or "built-in splash <name>" */
  source: string
}

export interface ManifestEntry {
  name: string
  key: string
  path: string
  kind: BuildKind
  type?: string
}
