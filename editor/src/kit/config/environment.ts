import { GAME_HOSTING_DOMAINS } from './editorConfig'
import { isDesktop } from '@/platform/hostBridge'

/** True for the game-hosting site's own host names and any of their subdomains. */
export function isGameHostingHost(hostname: string): boolean {
  const host = hostname.toLowerCase()
  return GAME_HOSTING_DOMAINS.some((d) => host === d || host.endsWith('.' + d))
}

/**
 * Whether the editor runs inside a frame on the game-hosting site. When the check itself fails (a
 * cross-origin parent may refuse to be compared) the editor assumes it is framed: the features this
 * guards are the ones such a frame does not allow.
 */
export function isInsideGameHostingFrame(win: Window = window): boolean {
  try {
    if (win.parent === win) return false
    const referrer = win.document.referrer
    if (!referrer) return false
    return isGameHostingHost(new URL(referrer).hostname)
  } catch {
    return true
  }
}

export type UsageSource = 'standalone' | 'itch' | 'website'

export function usageSource(hostname: string = location.hostname): UsageSource {
  if (isDesktop()) return 'standalone'
  return isGameHostingHost(hostname) ? 'itch' : 'website'
}
