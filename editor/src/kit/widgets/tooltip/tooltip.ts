import { shallowReactive, type Directive } from 'vue'

// Tooltips for any element carrying a `data-tooltip` text (the `v-tooltip` directive sets it): shown
// 750 ms after the pointer enters or the element gains focus, hidden on leaving, blur, press or click.
// One document-wide listener serves every element, including ones other panels create.

export const TOOLTIP_DELAY_MS = 750
export const TOOLTIP_GAP = 8

export const tooltipState = shallowReactive<{ text: string; target: Element | null }>({ text: '', target: null })

let timer: ReturnType<typeof setTimeout> | undefined
let pending: Element | null = null

function tooltipElement(node: EventTarget | null): Element | null {
  return node instanceof Element ? node.closest('[data-tooltip]') : null
}

function hide() {
  clearTimeout(timer)
  pending = null
  tooltipState.target = null
}

function schedule(el: Element) {
  if (pending === el || tooltipState.target === el) return
  hide()
  const text = el.getAttribute('data-tooltip')
  if (!text) return
  pending = el
  timer = setTimeout(() => {
    pending = null
    if (!el.isConnected) return
    tooltipState.text = el.getAttribute('data-tooltip') ?? text
    tooltipState.target = el
  }, TOOLTIP_DELAY_MS)
}

function onOver(e: Event) {
  const el = tooltipElement(e.target)
  if (el) schedule(el)
  else if (pending || tooltipState.target) hide()
}

function onOut(e: Event) {
  const el = tooltipElement(e.target)
  if (!el) return
  const to = (e as PointerEvent | FocusEvent).relatedTarget
  if (to instanceof Node && el.contains(to)) return
  hide()
}

let installed = false

export function installTooltips(doc: Document = document): void {
  if (installed) return
  installed = true
  doc.addEventListener('pointerover', onOver, true)
  doc.addEventListener('pointerout', onOut, true)
  doc.addEventListener('focusin', onOver, true)
  doc.addEventListener('focusout', onOut, true)
  doc.addEventListener('pointerdown', hide, true)
  doc.addEventListener('click', hide, true)
  doc.addEventListener('keydown', hide, true)
  window.addEventListener('blur', hide)
}

/** Where the tooltip goes: 8 pixels above the element and centred, below when there is no room, 8 pixels inside the window. */
export function placeTooltip(
  target: { left: number; top: number; width: number; bottom: number },
  tip: { width: number; height: number },
  viewportWidth: number,
): { x: number; y: number } {
  let y = target.top - TOOLTIP_GAP - tip.height
  if (y < 0) y = target.bottom + TOOLTIP_GAP
  const centred = target.left + target.width / 2 - tip.width / 2
  const x = Math.max(TOOLTIP_GAP, Math.min(centred, viewportWidth - TOOLTIP_GAP - tip.width))
  return { x, y }
}

/** `v-tooltip="text"`: a falsy value removes the tooltip. */
export const vTooltip: Directive<HTMLElement, string | null | undefined> = {
  mounted(el, binding) {
    setTooltip(el, binding.value)
  },
  updated(el, binding) {
    setTooltip(el, binding.value)
    if (tooltipState.target === el) tooltipState.text = binding.value ?? ''
  },
  beforeUnmount(el) {
    if (tooltipState.target === el || pending === el) hide()
  },
}

function setTooltip(el: HTMLElement, text: string | null | undefined) {
  if (text) el.setAttribute('data-tooltip', text)
  else el.removeAttribute('data-tooltip')
}
