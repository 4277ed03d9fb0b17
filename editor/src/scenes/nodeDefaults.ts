import type { NodeProps, NodeType, SceneNode } from './sceneTypes'
import { generateNodeId, uniqueNodeName } from './nodeIds'
import { emptyClipSet } from './animation/clipModel'

export interface NodeTypeInfo {
  type: NodeType
  label: string
  w: number
  h: number
  /** Whether the editor lets the author add children to it. */
  acceptsChildren: boolean
  /** Project module that must be on for the editor to offer the type. */
  module?: '3d' | 'spine'
}

export const NODE_TYPES: readonly NodeTypeInfo[] = [
  { type: 'container', label: 'Container', w: 400, h: 300, acceptsChildren: true },
  { type: 'text', label: 'Text', w: 320, h: 80, acceptsChildren: true },
  { type: 'image', label: 'Image', w: 256, h: 256, acceptsChildren: true },
  { type: 'video', label: 'Video', w: 400, h: 225, acceptsChildren: true },
  { type: 'button', label: 'Button', w: 220, h: 80, acceptsChildren: true },
  { type: 'slider', label: 'Slider', w: 220, h: 24, acceptsChildren: true },
  { type: 'checkbox', label: 'Checkbox', w: 160, h: 24, acceptsChildren: true },
  { type: 'textinput', label: 'Text Input', w: 220, h: 36, acceptsChildren: true },
  { type: 'scene', label: 'Scene Instance', w: 1280, h: 720, acceptsChildren: false },
  { type: 'scene3d', label: '3D Scene Instance', w: 480, h: 270, acceptsChildren: false, module: '3d' },
  { type: 'spine', label: 'Spine Character', w: 300, h: 400, acceptsChildren: false, module: 'spine' },
  { type: 'marker', label: 'Marker', w: 0, h: 0, acceptsChildren: true },
  { type: 'animator', label: 'Animator', w: 0, h: 0, acceptsChildren: true },
  { type: 'particles', label: 'Particles', w: 200, h: 200, acceptsChildren: true },
]

export function nodeTypeInfo(type: string): NodeTypeInfo | undefined {
  return NODE_TYPES.find((t) => t.type === type)
}

/** Fresh default props of a node type (a new object each call). */
export function defaultProps(type: string): NodeProps {
  switch (type) {
    case 'container':
      return {
        background: 'rgba(255,255,255,0.04)',
        borderRadius: 0,
        overflow: 'visible',
        borderWidth: 0,
        borderColor: '#ffffff',
        layout: 'none',
        gap: 8,
        padding: 0,
        alignItems: 'flex-start',
        justifyContent: 'flex-start',
        wrap: false,
        gridColumns: 3,
        isDropZone: false,
        acceptGroups: '',
        onDropAction: '',
        highlightOnHover: true,
      }
    case 'text':
      return {
        content: 'New text node',
        fontFamily: '',
        fontSize: 20,
        fontWeight: 400,
        fontStyle: 'normal',
        color: '',
        textAlign: 'left',
        lineHeight: 1.55,
        letterSpacing: 0,
        styleKey: '',
      }
    case 'image':
      return {
        src: '',
        objectFit: 'contain',
        alt: '',
        flipH: false,
        flipV: false,
        nineslice: false,
        sliceTop: 10,
        sliceRight: 10,
        sliceBottom: 10,
        sliceLeft: 10,
        fill: true,
        borderRepeat: 'stretch',
        maskMode: 'none',
        maskTargetId: null,
        draggable: false,
        dragGroup: '',
        dragReturnOnInvalidDrop: true,
      }
    case 'video':
      return { src: '', autoplay: false, loop: false, objectFit: 'cover' }
    case 'button':
      return { src: '', hoverSrc: '', pressSrc: '', objectFit: 'contain', action: 'none', actionTarget: '' }
    case 'slider':
      return { min: 0, max: 100, value: 50, step: 1, action: '', actionEnd: '', trackSrc: '', handleSrc: '', fillSrc: '' }
    case 'checkbox':
      return {
        label: 'Option',
        checked: false,
        changeAction: '',
        fontFamily: '',
        fontSize: 13,
        color: '',
        checkboxSrc: '',
        tickSrc: '',
        boxSize: 18,
        disabled: false,
      }
    case 'textinput':
      return {
        placeholder: 'Type here...',
        value: '',
        multiline: false,
        changeAction: '',
        fontFamily: '',
        fontSize: 13,
        color: '',
        placeholderColor: 'rgba(255,255,255,0.4)',
        overflow: 'hidden',
        disabled: false,
      }
    case 'scene':
      return { scenePath: '', varValues: {}, overflow: 'visible' }
    case 'scene3d':
      return { scene3dPath: '' }
    case 'spine':
      return { spineSkeletonPath: '', spineAtlasPath: '', animation: '', loop: true, backgroundColor: '' }
    case 'animator':
      return { animatedProperties: emptyClipSet() }
    case 'particles':
      return {
        autoplay: true,
        loop: true,
        prewarm: false,
        emissionRate: 20,
        burstCount: 20,
        maxParticles: 200,
        spawnShape: 'rect',
        spawnWidth: 100,
        spawnHeight: 100,
        spawnRadius: 100,
        spawnOffsetX: 50,
        spawnOffsetY: 50,
        direction: -90,
        spread: 30,
        speedMin: 20,
        speedMax: 60,
        gravity: 0,
        noise: 0,
        lifetimeMin: 1000,
        lifetimeMax: 2000,
        sizeStart: 8,
        sizeEnd: 0,
        opacityStart: 1,
        opacityEnd: 0,
        rotationSpeed: 0,
        colorStart: '#ffffff',
        colorEnd: '#ffffff',
        sprite: '',
        blendMode: 'normal',
      }
    default:
      return {}
  }
}

/**
 * A new node of a type with a generated ID, default size and props. `root` is the document the node
 * will join: its IDs decide the node's name ("text", or "text 1" when some node's ID is "text").
 */
export function makeNode(type: NodeType, x = 40, y = 40, root: SceneNode | null = null, uuid?: string): SceneNode {
  const info = nodeTypeInfo(type)
  return {
    name: uniqueNodeName(root, type),
    id: generateNodeId(type, uuid),
    type,
    visible: true,
    userSelect: true,
    x,
    y,
    w: info?.w ?? 0,
    h: info?.h ?? 0,
    rotation: 0,
    scaleX: 1,
    scaleY: 1,
    skewX: 0,
    skewY: 0,
    originX: 50,
    originY: 50,
    opacity: 1,
    zIndex: 0,
    props: defaultProps(type),
    children: [],
  }
}
