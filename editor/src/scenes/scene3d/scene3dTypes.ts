// The records of a 3D scene file (.zv3d): a tree of 3D nodes whose root carries the environment.

import { ENVIRONMENT_DEFAULTS } from '@runtime/managers/zv3dDefaults.js'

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

type Transform3D = Pick<Scene3DNode, 'x' | 'y' | 'z' | 'rotationX' | 'rotationY' | 'rotationZ' | 'scaleX' | 'scaleY' | 'scaleZ'>

/** A node at the origin, unturned and unscaled. Frozen: spread it into the node that takes it. */
export const IDENTITY_TRANSFORM_3D: Readonly<Transform3D> = Object.freeze({
  x: 0,
  y: 0,
  z: 0,
  rotationX: 0,
  rotationY: 0,
  rotationZ: 0,
  scaleX: 1,
  scaleY: 1,
  scaleZ: 1,
})

export type TransformMode = 'translate' | 'rotate' | 'scale'
export const TRANSFORM_MODES: readonly TransformMode[] = ['translate', 'rotate', 'scale']

/** The root's environment props of a new or reset 3D scene: the game's own defaults, copied so the root may change them. */
export function environmentDefaults(): Record<string, unknown> {
  return { ...ENVIRONMENT_DEFAULTS }
}
