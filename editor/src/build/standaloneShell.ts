import type JSZip from 'jszip'

export type ShellPlatform = 'mac' | 'windows'

/** The player shell executable as served with the editor, or null when it is not there. */
export type ShellSource = (platform: ShellPlatform) => Promise<Uint8Array | null>

export const SHELL_PATHS: Record<ShellPlatform, string> = {
  mac: '/runtime-shells/mac/ZarvokPlayer',
  windows: '/runtime-shells/windows/ZarvokPlayer.exe',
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

export interface ShellPackaging {
  zip: JSZip
  platform: ShellPlatform
  title: string
  width: number
  height: number
  source: ShellSource
  step(message: string): void
  info(message: string): void
}

const EXECUTABLE = 0o100755

/** Adds the player shell around the game folder; the error text when the shell is missing. */
export async function addStandaloneShell(p: ShellPackaging): Promise<string | null> {
  const mac = p.platform === 'mac'
  p.step(mac ? '── Packaging standalone Mac shell ──' : '── Packaging standalone Windows shell ──')
  const bytes = await p.source(p.platform).catch(() => null)
  if (!bytes) {
    return `Standalone ${mac ? 'Mac' : 'Windows'} shell binary not found at ${SHELL_PATHS[p.platform]} - build it first (see game-shell/README.md)`
  }
  const exe = mac ? 'ZarvokPlayer' : 'ZarvokPlayer.exe'
  p.zip.file(exe, bytes, mac ? { unixPermissions: EXECUTABLE } : {})
  p.info(`${exe} ✓`)
  p.zip.file('shell.config.json', JSON.stringify({ title: p.title, width: p.width, height: p.height }, null, 2))
  p.info('shell.config.json ✓')
  if (mac) {
    p.zip.file('Play.command', PLAY_COMMAND, { unixPermissions: EXECUTABLE })
    p.info('Play.command ✓')
  }
  p.zip.file('README.txt', mac ? macReadme(p.title) : windowsReadme(p.title))
  p.info('README.txt ✓')
  return null
}
