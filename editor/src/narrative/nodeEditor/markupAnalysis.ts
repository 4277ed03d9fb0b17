// One reading of a passage, made once the text rests: the game tokenizer runs over it a single time
// and its tokens give both the colours and the actions the game will not read as calls. The results
// are kept as sorted lists, so that the editor can pick out what lies in the visible part cheaply and
// carry the rest through later edits until the next reading.

import type { ChangeDesc } from '@codemirror/state'
import { highlightMarkup, tokenise, type Span } from './markupHighlight'
import { unreadableMarkup, type MarkupProblem } from './markupLint'

export interface MarkupAnalysis {
  /** Coloured spans, sorted, never overlapping. */
  spans: Span[]
  /** Actions not written as calls, sorted, never overlapping. */
  unreadable: MarkupProblem[]
}

export function analyseMarkup(text: string): MarkupAnalysis {
  const read = tokenise(text)
  return { spans: highlightMarkup(text, read), unreadable: unreadableMarkup(text, read) }
}

interface Ranged {
  from: number
  to: number
}

/** The index of the first of `items` (sorted, not overlapping) that ends after `pos`. */
function firstEndingAfter(items: readonly Ranged[], pos: number): number {
  let lo = 0
  let hi = items.length
  while (lo < hi) {
    const mid = (lo + hi) >> 1
    if (items[mid].to <= pos) lo = mid + 1
    else hi = mid
  }
  return lo
}

/**
 * The items of a reading that touch the ranges `visible` of the current text, in the current text's
 * positions. `since` holds the edits made after the reading; an item an edit has emptied is left
 * out, and text typed at an item's edge stays outside it, as it does for CodeMirror's marks.
 */
export function itemsInView<T extends Ranged>(items: readonly T[], visible: readonly Ranged[], since: ChangeDesc | null): T[] {
  const back = since?.invertedDesc ?? null
  const out: T[] = []
  let lastTo = -1
  for (const range of visible) {
    const from = back ? back.mapPos(range.from, -1) : range.from
    const to = back ? back.mapPos(range.to, 1) : range.to
    for (let k = firstEndingAfter(items, from); k < items.length && items[k].from < to; k++) {
      const item = items[k]
      const mappedFrom = since ? since.mapPos(item.from, 1) : item.from
      const mappedTo = since ? since.mapPos(item.to, -1) : item.to
      // visible ranges can share an item; it is taken once
      if (mappedTo <= mappedFrom || mappedFrom < lastTo) continue
      out.push({ ...item, from: mappedFrom, to: mappedTo })
      lastTo = mappedTo
    }
  }
  return out
}
