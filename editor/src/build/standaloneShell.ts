import { EXECUTABLE_MODE, type ArchivePlan } from './archive/archivePlan'
import type { BuildTargetId } from './buildTypes'

export type ShellPlatform = 'mac' | 'windows' | 'linux'

/** The player shell executable as served with the editor, or null when it is not there. */
export type ShellSource = (platform: ShellPlatform) => Promise<Uint8Array | null>

export const SHELL_PATHS: Record<ShellPlatform, string> = {
  mac: '/runtime-shells/mac/ZarvokPlayer',
  windows: '/runtime-shells/windows/ZarvokPlayer.exe',
  linux: '/runtime-shells/linux/ZarvokPlayer',
}

const SHELL_NAMES: Record<ShellPlatform, { exe: string; os: string }> = {
  mac: { exe: 'ZarvokPlayer', os: 'Mac' },
  windows: { exe: 'ZarvokPlayer.exe', os: 'Windows' },
  linux: { exe: 'ZarvokPlayer', os: 'Linux' },
}

export function shellPlatformOf(target: BuildTargetId | string): ShellPlatform {
  return target === 'standalone-mac' ? 'mac' : target === 'standalone-linux' ? 'linux' : 'windows'
}

const MACH_O_MAGICS = [0xfeedface, 0xfeedfacf, 0xcefaedfe, 0xcffaedfe, 0xcafebabe]

/**
 * Whether the bytes are an executable for the platform, judged by its magic numbers: a server that
 * answers every path with a page (or a truncated download) must not end up in a player's archive.
 */
export function looksLikeExecutable(platform: ShellPlatform, bytes: Uint8Array): boolean {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength)
  if (platform === 'linux') {
    return bytes.length >= 4 && bytes[0] === 0x7f && bytes[1] === 0x45 && bytes[2] === 0x4c && bytes[3] === 0x46
  }
  if (platform === 'mac') return bytes.length >= 4 && MACH_O_MAGICS.includes(view.getUint32(0, false))
  // "MZ", then at the offset the DOS header names, "PE\0\0".
  if (bytes.length < 0x40 || bytes[0] !== 0x4d || bytes[1] !== 0x5a) return false
  const pe = view.getUint32(0x3c, true)
  return pe + 4 <= bytes.length && view.getUint32(pe, false) === 0x50450000
}

const PLAY_COMMAND = [
  '#!/bin/bash',
  'cd "$(dirname "$0")"',
  'xattr -d com.apple.quarantine ZarvokPlayer 2>/dev/null',
  'chmod +x ZarvokPlayer',
  'open ZarvokPlayer',
].join('\n')

const macReadme = (title: string) =>
  [
    title,
    '',
    'To play: double-click Play.command.',
    '',
    "macOS will show a one-time warning since this app isn't signed by an",
    'identified developer - click Open to continue. A Terminal window may',
    "flash briefly while it launches the game; that's normal.",
    '',
    "If double-clicking Play.command does nothing, or you'd rather run",
    'ZarvokPlayer directly:',
    '  1. Right-click (or Control-click) ZarvokPlayer and choose Open, then',
    '     confirm in the dialog that appears.',
    "  2. If that still doesn't work, open Terminal in this folder and run:",
    '       xattr -d com.apple.quarantine ZarvokPlayer && chmod +x ZarvokPlayer',
  ].join('\n')

const windowsReadme = (title: string) =>
  [
    title,
    '',
    'To play: double-click ZarvokPlayer.exe.',
    '',
    "Windows may show a SmartScreen warning since this app isn't signed -",
    "click 'More info' then 'Run anyway' to continue.",
  ].join('\n')

const linuxReadme = (title: string) =>
  [
    title,
    '',
    'To play: double-click ZarvokPlayer, or run ./ZarvokPlayer in a terminal in this folder.',
    '',
    'Keep ZarvokPlayer, shell.config.json and the game folder together where you unzipped them.',
    'If ZarvokPlayer does not start, make it executable first:',
    '  chmod +x ZarvokPlayer',
    'It needs GTK 3 and WebKitGTK 4.1, which most desktop Linux systems already have',
    '(on Debian or Ubuntu: sudo apt install libwebkit2gtk-4.1-0).',
  ].join('\n')

const README: Record<ShellPlatform, (title: string) => string> = { mac: macReadme, windows: windowsReadme, linux: linuxReadme }

export interface ShellPackaging {
  archive: ArchivePlan
  platform: ShellPlatform
  title: string
  width: number
  height: number
  source: ShellSource
  step(message: string): void
  info(message: string): void
}

/** Adds the player shell around the game folder; the error text when the shell is missing. */
export async function addStandaloneShell(p: ShellPackaging): Promise<string | null> {
  const { exe, os } = SHELL_NAMES[p.platform]
  p.step(`── Packaging standalone ${os} shell ──`)
  const bytes = await p.source(p.platform).catch(() => null)
  if (!bytes || !looksLikeExecutable(p.platform, bytes)) {
    return `Standalone ${os} shell binary not found at ${SHELL_PATHS[p.platform]} - build it first (see game-shell/README.md)`
  }
  const unix = p.platform !== 'windows'
  if (unix) p.archive.addBytes(exe, bytes, EXECUTABLE_MODE)
  else p.archive.addBytes(exe, bytes)
  p.info(`${exe} ✓`)
  p.archive.addBytes('shell.config.json', JSON.stringify({ title: p.title, width: p.width, height: p.height }, null, 2))
  p.info('shell.config.json ✓')
  if (p.platform === 'mac') {
    p.archive.addBytes('Play.command', PLAY_COMMAND, EXECUTABLE_MODE)
    p.info('Play.command ✓')
  }
  p.archive.addBytes('README.txt', README[p.platform](p.title))
  p.info('README.txt ✓')
  return null
}
