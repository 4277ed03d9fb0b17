// The preview's typewriter: it reveals one node's tokens into a text area, word by word, and waits
// for clicks and options. It knows nothing of the story store; the window tells it which node text
// to play and hears, through `PlayerHost`, which node the reader asked for next.

import { reactive } from 'vue'
import { jsonCopy } from '@/kit/plainValues'
import type { DoravizoApi } from '../doravizo'
import { MISSING_NODE } from '../linkGraph'
import { expandLogic, previewEngine, previewTokens, type PreviewToken, type Values } from './previewMarkup'

export type PlayerState = 'notPlaying' | 'playing' | 'awaitingClick' | 'awaitingClickClear' | 'awaitingOption'

export interface StyleEntry {
  tag: string
  args: string[]
}

export interface PlayerHost {
  /** The reader followed a link, an option or an auto link to `nodeId`. */
  playNode(nodeId: string): void
  /** Milliseconds per character at normal speed. */
  baseDelay(): number
}

export const MISSING_TEXT = '[ This node is Missing ]'
export const EMPTY_TEXT = '[ No text in this node ]'

/** What the window shows around the text: read by the view, written only here. */
export interface PlayerView {
  state: PlayerState
  characterName: string
  variant: string
  options: { target: string; text: string }[]
  /** The working values at the current node, and the names its logic changed. */
  values: Values
  changed: string[]
}

export type StartKind = 'forward' | 'replay' | 'rewind'

/**
 * Moves through the variable snapshots, one per node of the playthrough, each holding the values
 * that node started with. Going forward drops the snapshots after the current one (they belong to a
 * path no longer taken) and keeps a copy of `working`; Replay starts the node from its own snapshot
 * again, Rewind from the one before (never before the first). Returns the new position.
 */
export function snapshotPosition(snapshots: Values[], position: number, working: Values, how: StartKind): number {
  if (how === 'forward' || snapshots.length === 0) {
    snapshots.splice(snapshots.length === 0 ? 0 : position + 1, Infinity, jsonCopy(working))
    return snapshots.length - 1
  }
  return how === 'rewind' ? Math.max(0, position - 1) : Math.min(position, snapshots.length - 1)
}

// A zero delay yields through a message rather than a timer: browsers stretch chained zero timers to
// several milliseconds, and the page must still get the chance to paint between characters.
const yieldQueue: (() => void)[] = []
let yieldChannel: MessageChannel | null = null
function yieldToPage(fn: () => void): void {
  if (!yieldChannel && typeof MessageChannel === 'function') {
    yieldChannel = new MessageChannel()
    yieldChannel.port1.onmessage = () => yieldQueue.shift()?.()
  }
  if (!yieldChannel) {
    setTimeout(fn, 0)
    return
  }
  yieldQueue.push(fn)
  yieldChannel.port2.postMessage(null)
}

function sameValue(a: unknown, b: unknown): boolean {
  return JSON.stringify(a) === JSON.stringify(b)
}

export class PreviewPlayer {
  readonly view: PlayerView = reactive({ state: 'notPlaying', characterName: '', variant: '', options: [], values: {}, changed: [] })
  /** The delay between characters now, in milliseconds. */
  delay = 30
  private skipping = false
  private stack: StyleEntry[] = [{ tag: 'base', args: [] }]
  private tokens: PreviewToken[] = []
  private next = 0
  private timer: ReturnType<typeof setTimeout> | null = null
  private resume: (() => void) | null = null
  /** Bumped at every node start: work scheduled for an earlier node never runs. */
  private run = 0
  private snapshots: Values[] = []
  private position = 0
  private working: Values = {}
  private readonly engine: DoravizoApi

  constructor(
    private readonly text: HTMLElement,
    private readonly host: PlayerHost,
    initialValues: Values,
  ) {
    this.working = jsonCopy(initialValues)
    this.engine = previewEngine(() => this.working)
  }

  dispose(): void {
    this.cancelTimer()
    this.run++
  }

  /** The working values of the node being played (a copy). */
  workingValues(): Values {
    return jsonCopy(this.working)
  }

  /** Plays a node's content; `how` it was reached decides which variable values it starts from. */
  start(content: string, how: StartKind): void {
    this.cancelTimer()
    this.run++
    if (content === MISSING_NODE || content.trim() === '') {
      this.showOnly(content === MISSING_NODE ? MISSING_TEXT : EMPTY_TEXT)
      return
    }
    this.skipping = false
    this.delay = this.host.baseDelay()
    this.view.characterName = ''
    this.view.variant = ''
    this.stack = [{ tag: 'base', args: [] }]

    this.position = snapshotPosition(this.snapshots, this.position, this.working, how)
    this.working = jsonCopy(this.snapshots[this.position])
    const before = jsonCopy(this.working)

    this.view.state = 'playing'
    this.tokens = expandLogic(this.engine, previewTokens(this.engine, content), this.working)
    this.next = 0
    this.view.options = []
    this.text.replaceChildren()
    this.view.values = jsonCopy(this.working)
    this.view.changed = Object.keys(this.working).filter((k) => !(k in before) || !sameValue(before[k], this.working[k]))
    this.step()
  }

  /** Jump to End: the word in progress completes and later delays and pauses are skipped. */
  skip(): void {
    this.skipping = true
    // The pending wait ends now (it clears its own timer).
    this.resume?.()
  }

  /** A click anywhere in the preview's text area or panel. */
  click(target: EventTarget | null): void {
    const link = target instanceof Element ? target.closest('.doravizo-link') : null
    if (link && this.text.contains(link)) {
      const to = link.getAttribute('data-action')
      if (to) {
        this.cancelTimer()
        this.host.playNode(to)
      }
      return
    }
    if (this.view.state === 'awaitingClick') {
      this.view.state = 'playing'
      this.step()
    } else if (this.view.state === 'awaitingClickClear') {
      this.text.replaceChildren()
      this.view.state = 'playing'
      this.step()
    }
  }

  private showOnly(message: string): void {
    this.view.state = 'notPlaying'
    this.view.options = []
    const p = document.createElement('span')
    p.className = 'placeholder'
    p.textContent = message
    this.text.replaceChildren(p)
  }

  private cancelTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer)
    this.timer = null
    this.resume = null
  }

  private later(ms: number, then: () => void): void {
    const run = this.run
    const resume = () => {
      // A cancelled or replaced wait that still fires (a queued message) does nothing.
      if (this.resume !== resume) return
      if (this.timer !== null) clearTimeout(this.timer)
      this.timer = null
      this.resume = null
      if (run === this.run) then()
    }
    this.resume = resume
    if (ms > 0) this.timer = setTimeout(resume, ms)
    else yieldToPage(resume)
  }

  /** Works through tokens until one has to wait (a delay, a pause, a click) or none are left. */
  private step(): void {
    while (this.next < this.tokens.length) {
      const token = this.tokens[this.next++]
      switch (token.type) {
        case 'tag': {
          const { tag, isClosing, payload } = token.value
          if (!isClosing) this.stack.push({ tag, args: payload })
          else {
            const at = this.stack.map((e) => e.tag).lastIndexOf(tag)
            if (at >= 0) this.stack.splice(at, 1)
          }
          break
        }
        case 'space':
          this.text.append(token.value)
          break
        case 'comment':
          break
        case 'option':
          this.view.options.push(token.value)
          break
        case 'autoLink':
          this.cancelTimer()
          this.host.playNode(token.value)
          return
        case 'word':
          if (!this.revealWord(token.value)) return
          break
        case 'action':
          if (!this.act(token.value)) return
          break
        default:
          break
      }
    }
    this.view.state = this.view.options.length ? 'awaitingOption' : 'notPlaying'
  }

  private classes(): string[] {
    return this.stack.map((e) => 'doravizo-' + e.tag)
  }

  private scrollPending = false

  /**
   * Keeps the newest text in view. Reading the text's height forces a layout, so it is done once per
   * frame, not once per word: on a long node that would grow with the text already shown.
   */
  private scrollToEnd(): void {
    if (this.scrollPending) return
    this.scrollPending = true
    const scroll = () => {
      this.scrollPending = false
      this.text.scrollTop = this.text.scrollHeight
    }
    if (typeof requestAnimationFrame === 'function') requestAnimationFrame(scroll)
    else scroll()
  }

  /** Shows a word; false when it goes on after the delay instead of at once. */
  private revealWord(word: string): boolean {
    const chars = Array.from(word)
    const classes = this.classes()
    const args = this.stack.filter((e) => e.args.length).map((e) => e.args.join(','))
    const finished = () => {
      const whole = document.createElement('span')
      whole.style.display = 'inline-block'
      if (classes.length) whole.classList.add(...classes)
      whole.textContent = word
      for (const a of args) whole.setAttribute('data-action', a)
      return whole
    }
    if (this.skipping || chars.length === 0) {
      this.text.append(finished())
      this.scrollToEnd()
      return true
    }
    const box = document.createElement('span')
    box.style.display = 'inline-block'
    box.style.whiteSpace = 'nowrap'
    const shown = document.createElement('span')
    const hidden = document.createElement('span')
    shown.classList.add(...classes)
    hidden.classList.add(...classes)
    hidden.style.visibility = 'hidden'
    hidden.textContent = word
    box.append(shown, hidden)
    this.text.append(box)
    this.scrollToEnd()
    let n = 0
    // One character more after every delay; Jump to End completes the word at once.
    const advance = () => {
      n = this.skipping ? chars.length : n + 1
      shown.textContent = chars.slice(0, n).join('')
      hidden.textContent = chars.slice(n).join('')
      if (n < chars.length) {
        this.later(this.delay, advance)
        return
      }
      box.replaceWith(finished())
      this.step()
    }
    this.later(this.delay, advance)
    return false
  }

  /** Carries out an action; false when it stops the reveal (a pause or a click wait). */
  private act(raw: string): boolean {
    const inner = raw.slice(1)
    const open = inner.indexOf('(')
    const name = (open < 0 ? inner.replace(/\]$/, '') : inner.slice(0, open)).trim()
    const arg = open < 0 ? '' : inner.slice(open + 1).replace(/\)\]$/, '')
    switch (name) {
      case 'Pause': {
        if (this.skipping) return true
        const seconds = Number.parseInt(arg, 10)
        this.later(Number.isFinite(seconds) && seconds > 0 ? seconds * 1000 : 0, () => this.step())
        return false
      }
      case 'AwaitClick':
        this.view.state = 'awaitingClick'
        return false
      case 'AwaitClickClear':
        this.view.state = 'awaitingClickClear'
        return false
      case 'TextSpeed': {
        const speed = Number.parseFloat(arg)
        if (Number.isFinite(speed)) this.delay = this.host.baseDelay() / Math.max(0.05, speed)
        return true
      }
      case 'SetCharacter':
        this.view.characterName = arg
        this.view.variant = 'idle'
        return true
      case 'SetVariant':
        this.view.variant = arg
        return true
      default:
        // Audio, scenes, events and the rest belong to the game, not to reading the story through.
        return true
    }
  }
}
