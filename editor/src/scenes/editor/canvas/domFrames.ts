// Where canvas elements are, measured from the page: a node's full placement on the stage (layout
// offsets and every transform on the way, animations included), and its layout box without
// transforms, which is what picking uses.

function offsetStep(el: HTMLElement, stage: Element): { x: number; y: number; parent: HTMLElement | null } {
  const parent = el.offsetParent as HTMLElement | null
  const border = parent && parent !== stage ? { x: parent.clientLeft, y: parent.clientTop } : { x: 0, y: 0 }
  return { x: el.offsetLeft + border.x, y: el.offsetTop + border.y, parent }
}

/** The matrix from an element's own box to stage pixels. */
export function frameOf(el: Element, stage: Element): DOMMatrix {
  let m = new DOMMatrix()
  let current = el as HTMLElement | null
  let guard = 0
  while (current && current !== stage && guard++ < 200) {
    const step = offsetStep(current, stage)
    let local = new DOMMatrix().translate(step.x, step.y)
    const cs = getComputedStyle(current)
    if (cs.transform && cs.transform !== 'none') {
      const [ox, oy] = cs.transformOrigin.split(' ').map((v) => parseFloat(v) || 0)
      local = local.translate(ox, oy).multiply(new DOMMatrix(cs.transform)).translate(-ox, -oy)
    }
    m = local.multiply(m)
    current = step.parent
  }
  return m
}

/** The element's box on the stage from layout alone, ignoring every transform. */
export function layoutBoxOf(el: Element, stage: Element): { x: number; y: number; w: number; h: number } {
  const html = el as HTMLElement
  let x = 0
  let y = 0
  let current: HTMLElement | null = html
  let guard = 0
  while (current && current !== stage && guard++ < 200) {
    const step = offsetStep(current, stage)
    x += step.x
    y += step.y
    current = step.parent
  }
  return { x, y, w: html.offsetWidth, h: html.offsetHeight }
}

export function elementSize(el: Element): { w: number; h: number } {
  const html = el as HTMLElement
  return { w: html.offsetWidth, h: html.offsetHeight }
}
