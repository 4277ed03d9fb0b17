import { hostBridge } from '@/platform/hostBridge'

/**
 * Opens a web address outside the editor: through the desktop host in the desktop window, as a new
 * tab in a browser. Only http: and https: addresses are opened.
 */
export async function openExternal(url: string): Promise<boolean> {
  let parsed: URL
  try {
    parsed = new URL(url)
  } catch {
    return false
  }
  if (parsed.protocol !== 'http:' && parsed.protocol !== 'https:') return false
  const bridge = hostBridge()
  if (bridge) {
    try {
      await bridge.invoke('opener.openUrl', { url: parsed.href })
      return true
    } catch (err) {
      console.warn('opening a link failed:', err)
      return false
    }
  }
  // With 'noopener' the browser gives back no window object, so there is nothing to check.
  window.open(parsed.href, '_blank', 'noopener,noreferrer')
  return true
}
