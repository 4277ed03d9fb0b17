// Leaving the workspace (closing the project, the page or the desktop window) never drops unsaved
// work without asking: every window whose editor asks before closing is asked, front to back, and
// one "Cancel" keeps everything open.

import { mayCloseWindow } from '@/kit/windows/editorRegistry'
import type { WindowEntry } from '@/kit/windows/windowList'

export interface LeavingDeps {
  windows(): WindowEntry[]
  /** whether the window's editor is asked before it closes */
  asks(entry: WindowEntry): boolean
  raise(id: string): void
  mayClose(id: string): Promise<boolean>
}

/** True when every window that asks agreed to close; the windows themselves stay until the caller closes them. */
export async function mayLeave(deps: LeavingDeps): Promise<boolean> {
  const asking = deps
    .windows()
    .filter((w) => deps.asks(w))
    .sort((a, b) => b.order - a.order)
  for (const w of asking) {
    deps.raise(w.id)
    if (!(await deps.mayClose(w.id))) return false
  }
  return true
}

export const editorsMayClose = (id: string) => mayCloseWindow(id)

interface HostCloseChannel {
  webkit?: { messageHandlers?: Record<string, { postMessage(v: unknown): unknown } | undefined> }
  zarvokRequestClose?: () => 'close' | 'wait'
}

/** The message handler through which the desktop host learns that its main window may close now. */
export const MAY_CLOSE_HANDLER = 'zarvokMainWindowMayClose'

/**
 * Lets the desktop host ask before it closes the main window: it calls `zarvokRequestClose()`;
 * "wait" means the page asks the author and posts to the host's `zarvokMainWindowMayClose` handler
 * once the window may close. Returns the function that withdraws the hook.
 */
export function answerHostCloseRequests(ask: () => Promise<boolean>, target: HostCloseChannel = globalThis as HostCloseChannel): () => void {
  let asking = false
  const request = (): 'close' | 'wait' => {
    if (!asking) {
      asking = true
      void ask()
        .then((ok) => {
          if (ok) target.webkit?.messageHandlers?.[MAY_CLOSE_HANDLER]?.postMessage(null)
        })
        .catch((err) => console.error('asking before the window closes failed:', err))
        .finally(() => (asking = false))
    }
    return 'wait'
  }
  target.zarvokRequestClose = request
  return () => {
    if (target.zarvokRequestClose === request) delete target.zarvokRequestClose
  }
}
