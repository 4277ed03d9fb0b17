import type { InjectionKey } from 'vue'
import type { LayerPlan } from '../canvasLayers'
import type { ProjectBackend } from '@/project/backends/projectBackend'
import type { SubSceneEntry } from '../sceneEditStore'

// What every node on the canvas needs from the canvas around it.
export interface CanvasContext {
  plan: () => LayerPlan
  urlOf: (path: unknown) => string | null
  /** Called with each editable node's box element (null when it goes away). */
  register: (id: string, el: Element | null) => void
  /** Whether the node is the selected one; a change of selection redraws only the two nodes concerned. */
  isSelected: (id: string) => boolean
  showOutlines: () => boolean
  previewState: (id: string) => string
  restartCount: (id: string) => number
  subScene: (path: string) => SubSceneEntry
  /** Why a sub-scene could not be read (it does not parse, its tree is broken), or null. */
  subSceneProblem: (path: string) => string | null
  /** The open project's files, for the live 3D and Spine views. */
  backend: () => ProjectBackend | null
  /** The animation names a Spine view's skeleton offers, for the inspector. */
  reportSpineAnimations: (id: string, names: string[] | null) => void
  /** Text of the interface (catalogue). */
  t: (key: string, values?: Record<string, unknown>) => string
}

export const CANVAS_CONTEXT: InjectionKey<CanvasContext> = Symbol('sceneCanvas')
