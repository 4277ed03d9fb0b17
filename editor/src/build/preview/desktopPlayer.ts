// Plays a preview in the desktop host: the game is written to a folder below the system's temporary
// folder, the host serves that folder on the loopback interface, and a second native window shows it.

import type { HostBridge } from '@/platform/hostBridge'
import { t } from '@/kit/catalogue'
import type { PreviewFiles } from './previewArchive'
import type { PlayerOptions } from './playerOptions'

export const DESKTOP_PREVIEW_FOLDER = 'zarvok-preview'
export const PREVIEW_WINDOW_LABEL = 'game-preview'

/** `tempDir` + "/zarvok-preview", without doubling a trailing separator. */
export function desktopPreviewFolder(tempDir: string): string {
  return `${tempDir.replace(/[\\/]+$/, '')}/${DESKTOP_PREVIEW_FOLDER}`
}

function parentOf(path: string): string | null {
  const slash = path.lastIndexOf('/')
  return slash < 0 ? null : path.slice(0, slash)
}

/**
 * Writes the game into a fresh preview folder and shows it in the "game-preview" window, replacing
 * any open one. Returns the port the host serves the game on.
 */
export async function playOnDesktop(bridge: HostBridge, files: PreviewFiles, options: PlayerOptions): Promise<number> {
  const tempDir = await bridge.invoke<string>('path.tempDir')
  if (typeof tempDir !== 'string' || tempDir.trim() === '') throw new Error(t('preview.error.noTempFolder'))
  const folder = desktopPreviewFolder(tempDir)

  // Files of an earlier preview would otherwise stay reachable by the new game.
  if (await bridge.invoke<boolean>('fs.exists', { path: folder })) {
    await bridge.invoke('fs.remove', { path: folder, recursive: true })
  }
  await bridge.invoke('fs.mkdir', { path: folder, recursive: true })

  // Files are written as they are unpacked, one at a time, so the game is never held whole in
  // memory; a refused archive leaves no half game behind.
  const made = new Set<string>()
  try {
    for await (const file of files) {
      const dir = parentOf(file.path)
      if (dir !== null && !made.has(dir)) {
        await bridge.invoke('fs.mkdir', { path: `${folder}/${dir}`, recursive: true })
        for (let d: string | null = dir; d !== null; d = parentOf(d)) made.add(d)
      }
      await bridge.writeBytes(`${folder}/${file.path}`, file.bytes)
    }
  } catch (err) {
    await Promise.resolve(bridge.invoke('fs.remove', { path: folder, recursive: true })).catch(() => undefined)
    throw err
  }

  return showOnDesktop(bridge, folder, options)
}

/** Serves a game folder the host holds and shows it in the "game-preview" window, replacing any open one. */
export async function showOnDesktop(bridge: HostBridge, folder: string, options: PlayerOptions): Promise<number> {
  const port = await bridge.invoke<number>('start_game_preview', { gameDir: folder })
  if (!Number.isInteger(port) || port < 1 || port > 65535) throw new Error(t('preview.error.badPort'))

  if (await bridge.invoke<unknown>('window.getByLabel', { label: PREVIEW_WINDOW_LABEL })) {
    await bridge.invoke('window.close', { label: PREVIEW_WINDOW_LABEL })
  }
  await bridge.invoke('window.create', {
    label: PREVIEW_WINDOW_LABEL,
    url: `http://127.0.0.1:${port}`,
    title: options.title,
    width: options.width,
    height: options.height,
  })
  return port
}
