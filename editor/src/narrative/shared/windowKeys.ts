// Keyboard shortcuts of a window's content: Ctrl/Cmd+S saves, Ctrl/Cmd+Z undoes and
// Shift+Ctrl/Cmd+Z redoes. Several windows may be open at once, so a key acts only on the window it
// was pressed in, or, when nothing has focus, on the window the author last worked in.
// Undo and redo leave text fields alone: there the keys belong to the field's own editing.

import { onBeforeUnmount, onMounted, type Ref } from 'vue'

export interface WindowKeyHandlers {
  save?: () => void
  undo?: () => void
  redo?: () => void
}

let lastActive: symbol | null = null

export function isTextField(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false
  if (target.closest('.cm-editor')) return true
  if (target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) return true
  if (target instanceof HTMLInputElement) return !['button', 'checkbox', 'radio', 'range', 'color', 'submit', 'reset', 'file'].includes(target.type)
  return (target as HTMLElement).isContentEditable === true
}

/** What a key press asks for, or null. */
export function shortcutOf(e: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey'>): 'save' | 'undo' | 'redo' | null {
  if (!(e.ctrlKey || e.metaKey) || e.altKey) return null
  const key = e.key.toLowerCase()
  if (key === 's' && !e.shiftKey) return 'save'
  if (key === 'z') return e.shiftKey ? 'redo' : 'undo'
  return null
}

export function useWindowKeys(root: Ref<HTMLElement | null>, handlers: WindowKeyHandlers): void {
  const id = Symbol('window')
  const activate = () => (lastActive = id)

  function concernsThisWindow(target: EventTarget | null): boolean {
    const el = root.value
    if (!el) return false
    if (target instanceof Node && el.contains(target)) return true
    const idle = !target || target === document.body || target === document.documentElement || target === document
    return idle && lastActive === id
  }

  function onKey(e: KeyboardEvent) {
    const action = shortcutOf(e)
    if (!action || !handlers[action] || !concernsThisWindow(e.target)) return
    if (action !== 'save' && isTextField(e.target)) return
    e.preventDefault()
    handlers[action]!()
  }

  onMounted(() => {
    activate()
    root.value?.addEventListener('pointerdown', activate, true)
    root.value?.addEventListener('focusin', activate, true)
    window.addEventListener('keydown', onKey)
  })
  onBeforeUnmount(() => {
    root.value?.removeEventListener('pointerdown', activate, true)
    root.value?.removeEventListener('focusin', activate, true)
    window.removeEventListener('keydown', onKey)
    if (lastActive === id) lastActive = null
  })
}
