import { markRaw, shallowReactive, type Component } from 'vue'

// Which component shows inside a workspace window or bottom panel, and the save / close hooks of the
// editors that hold unsaved work. Subsystems register their editors here when they are loaded; a
// window without a registered component shows a placeholder instead.

/** Keys: editor types ("chapter", "scene", …), tool window names ("styleEditor", …) and panels ("fileBrowser", "animationWindow"). */
const components = shallowReactive(new Map<string, Component>())

export function registerWindowComponent(key: string, component: Component): void {
  components.set(key, markRaw(component))
}

export function windowComponent(key: string): Component | null {
  return components.get(key) ?? null
}

// Floating windows that follow an editor's state rather than the window list (the node editor shows
// while a node is open). The workspace draws each above its windows and gives it the layout it needs.
const layers = shallowReactive(new Map<string, Component>())

/** Props every workspace layer receives. */
export interface WorkspaceLayerProps {
  /** The part of the page windows may fill. */
  area: { x: number; y: number; w: number; h: number }
  narrow: boolean
  bottomPanelHeight: number
  /** The stacking order of the frontmost window of the list. */
  topOrder: number
}

export function registerWorkspaceLayer(key: string, component: Component): void {
  layers.set(key, markRaw(component))
}

export function workspaceLayers(): [string, Component][] {
  return [...layers.entries()]
}

export interface EditorHooks {
  /** Writes the editor's unsaved work. */
  save?: () => Promise<void> | void
  /** Asked before the window closes; false keeps it open. */
  beforeClose?: () => Promise<boolean> | boolean
}

const hooks = new Map<string, EditorHooks>()

/** Called by an editor inside window `windowId`; returns the function that unregisters it. */
export function registerEditorHooks(windowId: string, editorHooks: EditorHooks): () => void {
  hooks.set(windowId, editorHooks)
  return () => {
    if (hooks.get(windowId) === editorHooks) hooks.delete(windowId)
  }
}

/** Whether the window may close: its editor's `beforeClose` decides, when it has one. */
export async function mayCloseWindow(windowId: string): Promise<boolean> {
  const beforeClose = hooks.get(windowId)?.beforeClose
  if (!beforeClose) return true
  try {
    return (await beforeClose()) !== false
  } catch (err) {
    console.error('beforeClose failed:', err)
    return false
  }
}

/** Saves every open editor that registered a save; failures are logged and the rest still save. */
export async function saveAllEditors(): Promise<boolean> {
  let ok = true
  for (const [id, h] of hooks) {
    if (!h.save) continue
    try {
      await h.save()
    } catch (err) {
      ok = false
      console.error(`saving window ${id} failed:`, err)
    }
  }
  return ok
}
