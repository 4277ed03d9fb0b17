import { t } from '@/kit/catalogue'
import type { IconName } from '@/kit/widgets/icons/iconPaths'
import type { Placement, Size } from '@/kit/windows/windowGeometry'
import type { WindowEntry } from '@/kit/windows/windowList'

// How each kind of workspace window looks when it opens: title, size, placement, icon, and whether
// closing it first asks the editor inside (`beforeClose`).

export type ToolWindow =
  | 'styleEditor'
  | 'fontManager'
  | 'variablesManager'
  | 'characterList'
  | 'projectSettings'
  | 'preferences'
  | 'buildManager'
  | 'problems'
export const TOOL_WINDOWS: ToolWindow[] = ['styleEditor', 'fontManager', 'variablesManager', 'characterList', 'projectSettings', 'preferences', 'buildManager', 'problems']

export interface WindowKind {
  size: Size
  placement: Placement
  maximised?: boolean
  icon: IconName
  asksBeforeClose: boolean
  /** Catalogue key of a tool window's title, when it is not `projectEditor.windowTitle.<tool>`. */
  titleKey?: string
}

const FILE_KINDS: Record<string, WindowKind> = {
  chapter: { size: { w: 900, h: 400 }, placement: 'cascade', maximised: true, icon: 'chapter', asksBeforeClose: true },
  scene: { size: { w: 900, h: 400 }, placement: 'cascade', maximised: true, icon: 'layers', asksBeforeClose: true },
  scene3d: { size: { w: 900, h: 400 }, placement: 'cascade', maximised: true, icon: 'cube', asksBeforeClose: true },
  character: { size: { w: 500, h: 400 }, placement: 'cascade', icon: 'user', asksBeforeClose: true },
  audio: { size: { w: 600, h: 360 }, placement: 'cascade', icon: 'music', asksBeforeClose: false },
  image: { size: { w: 600, h: 400 }, placement: 'cascade', icon: 'image', asksBeforeClose: false },
  video: { size: { w: 600, h: 400 }, placement: 'cascade', icon: 'film', asksBeforeClose: false },
  font: { size: { w: 640, h: 320 }, placement: 'cascade', icon: 'type', asksBeforeClose: false },
  text: { size: { w: 600, h: 480 }, placement: 'cascade', icon: 'fileText', asksBeforeClose: true },
  other: { size: { w: 400, h: 300 }, placement: 'cascade', icon: 'file', asksBeforeClose: false },
}

const TOOL_KINDS: Record<ToolWindow, WindowKind> = {
  styleEditor: { size: { w: 500, h: 400 }, placement: 'cascade', icon: 'palette', asksBeforeClose: false },
  preferences: { size: { w: 620, h: 400 }, placement: 'cascade', icon: 'sliders', asksBeforeClose: false },
  projectSettings: { size: { w: 580, h: 480 }, placement: 'cascade', icon: 'settings', asksBeforeClose: true },
  buildManager: { size: { w: 680, h: 320 }, placement: 'centred', icon: 'box', asksBeforeClose: false },
  fontManager: { size: { w: 520, h: 400 }, placement: 'cascade', icon: 'type', asksBeforeClose: false },
  variablesManager: { size: { w: 600, h: 400 }, placement: 'cascade', icon: 'braces', asksBeforeClose: false },
  characterList: { size: { w: 380, h: 420 }, placement: 'cascade', icon: 'user', asksBeforeClose: false, titleKey: 'characterList.title' },
  problems: { size: { w: 560, h: 420 }, placement: 'cascade', icon: 'warning', asksBeforeClose: false, titleKey: 'problems.title' },
}

export function isToolWindow(id: string): id is ToolWindow {
  return (TOOL_WINDOWS as string[]).includes(id)
}

/** The registry key of a window: the tool's name for tool windows, the editor type otherwise. */
export function windowKindKey(entry: Pick<WindowEntry, 'id' | 'editorType'>): string {
  return isToolWindow(entry.id) ? entry.id : entry.editorType
}

export function windowKind(entry: Pick<WindowEntry, 'id' | 'editorType'>): WindowKind {
  return isToolWindow(entry.id) ? TOOL_KINDS[entry.id] : (FILE_KINDS[entry.editorType] ?? FILE_KINDS.other)
}

/** The file name without its last extension. */
export function baseName(path: string[]): string {
  const file = path[path.length - 1] ?? ''
  const dot = file.lastIndexOf('.')
  return dot > 0 ? file.slice(0, dot) : file
}

export function windowTitle(entry: Pick<WindowEntry, 'id' | 'editorType' | 'path'>): string {
  if (isToolWindow(entry.id)) return t(TOOL_KINDS[entry.id].titleKey ?? `projectEditor.windowTitle.${entry.id}`)
  const name = entry.editorType === 'text' ? (entry.path[entry.path.length - 1] ?? '') : baseName(entry.path)
  const key = entry.editorType in FILE_KINDS ? entry.editorType : 'other'
  return t(`projectEditor.windowTitle.${key}`, { name: name || entry.id })
}
