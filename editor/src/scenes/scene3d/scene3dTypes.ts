// The records of a 3D scene file (.zv3d): a tree of 3D nodes whose root carries the environment.

export type Node3DType = 'group' | 'mesh' | 'light_point' | 'light_directional' | 'camera'

export interface Scene3DNode {
  id: string
  name: string
  type: Node3DType | string
  visible: boolean
  x: number
  y: number
  z: number
  rotationX: number
  rotationY: number
  rotationZ: number
  scaleX: number
  scaleY: number
  scaleZ: number
  props: Record<string, unknown>
  children: Scene3DNode[]
  locked?: boolean
}

/** The fields of a 3D scene file besides its root. */
export interface Scene3DFileFields {
  version: number
  name: string
  description: string
}

export type TransformMode = 'translate' | 'rotate' | 'scale'
export const TRANSFORM_MODES: readonly TransformMode[] = ['translate', 'rotate', 'scale']

/** The root's environment props of a new or reset 3D scene. */
export function environmentDefaults(): Record<string, unknown> {
  return {
    clearFlag: 'solid',
    backgroundColor: '#1a1a1a',
    ambientColor: '#404040',
    ambientIntensity: 1,
    fogEnabled: false,
    fogType: 'linear',
    fogColor: '#1a1a1a',
    fogNear: 1,
    fogFar: 50,
    fogDensity: 0.05,
  }
}
