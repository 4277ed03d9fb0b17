export const POPUP_GAP = 4

/** A popup goes 4 pixels below its anchor, above it when there is no room below, and 4 pixels inside the window. */
export function placePopup(
  anchor: { left: number; top: number; bottom: number },
  popup: { width: number; height: number },
  vw: number,
  vh: number,
): { x: number; y: number } {
  let y = anchor.bottom + POPUP_GAP
  if (y + popup.height > vh - POPUP_GAP) y = anchor.top - POPUP_GAP - popup.height
  y = Math.max(POPUP_GAP, Math.min(y, vh - POPUP_GAP - popup.height))
  const x = Math.max(POPUP_GAP, Math.min(anchor.left, vw - POPUP_GAP - popup.width))
  return { x, y }
}

/** Whether a press landed inside some popup or menu (so that it must not close the popup beneath). */
export function insidePopupOrMenu(target: EventTarget | null): boolean {
  return target instanceof Element && !!target.closest('[data-zv-popup], [data-zv-menu]')
}
