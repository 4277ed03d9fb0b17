// The browser pop-up that shows a preview. Browsers only let a page open a window while it handles
// the user's click, and a preview takes seconds to build, so the window is opened blank at the click
// and pointed at the game once the build is ready.

export const PREVIEW_POPUP_NAME = 'zarvok-game-preview'

export type WindowOpener = (url: string, target: string, features: string) => Window | null

/** A pop-up taken at the click; `window` is null when the browser refused it. */
export interface ReservedPopup {
  window: Window | null
}

export function popupFeatures(width: number, height: number): string {
  return `width=${width},height=${height},popup=1`
}

/** Opens (or reuses) the preview pop-up showing a titled waiting page. */
export function reservePreviewPopup(
  open: WindowOpener,
  size: { title: string; width: number; height: number },
  waitingText: string,
): ReservedPopup {
  let popup: Window | null = null
  try {
    popup = open('about:blank', PREVIEW_POPUP_NAME, popupFeatures(size.width, size.height))
  } catch {
    popup = null
  }
  if (popup) {
    try {
      const doc = popup.document
      doc.title = size.title
      doc.body.replaceChildren()
      doc.body.style.cssText = 'margin:0;height:100vh;display:flex;align-items:center;justify-content:center;background:#121212;color:#d4d4d8;font:14px system-ui,sans-serif'
      doc.body.textContent = waitingText
    } catch {
      // A reused window showing the last game is still ours; if its document refuses, it only
      // keeps showing that game until the new one loads.
    }
  }
  return { window: popup }
}

/** Closes a reserved pop-up that will not show a game after all. */
export function releasePreviewPopup(reserved: ReservedPopup | undefined): void {
  try {
    if (reserved?.window && !reserved.window.closed) reserved.window.close()
  } catch {
    // nothing left to close
  }
}

/** Shows the game in the pop-up: sizes its content area and navigates it. */
export function showInPopup(popup: Window, url: string, options: { title: string; width: number; height: number }): void {
  try {
    popup.resizeBy(options.width - popup.innerWidth, options.height - popup.innerHeight)
  } catch {
    // Some browsers refuse to resize; the game scales to whatever size the window has.
  }
  try {
    popup.document.title = options.title
  } catch {
    // the document may already be the previous game's; the new page brings its own title
  }
  popup.location.href = url
  popup.focus()
}
