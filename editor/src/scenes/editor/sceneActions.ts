import { t } from '@/kit/catalogue'
import { errorDialog, promptDialog } from '@/kit/widgets/dialog/dialogService'
import type { MenuItem } from '@/kit/widgets/contextMenu/contextMenuService'
import { useProjectStore } from '@/project/projectStore'
import type { NodeType, SceneNode } from '../sceneTypes'
import { makeNode, NODE_TYPES } from '../nodeDefaults'
import { ROOT_ID } from '../nodeIds'
import { droppedFileKind } from './fileDrops'
import { acceptsChildren, hasBadFileNameCharacters, LEAF_TYPES, type DropPosition } from './treeOps'
import { useSceneEditStore } from './sceneEditStore'

// The editor's actions that talk to the author (prompts, refusals) on top of the scene store: shared
// by the tree panel, the canvas, their menus and the inspector.

export function useSceneActions() {
  const store = useSceneEditStore()
  const project = useProjectStore()

  /** Node types the "Add Object" menu offers, given the project's modules. */
  function addableTypes(): { type: NodeType; label: string }[] {
    return NODE_TYPES.filter((info) => !info.module || project.modules[info.module]).map((info) => ({ type: info.type, label: info.label }))
  }

  /** Shows why a scene cannot be embedded here; true when it can. */
  async function allowSubScene(path: string, includeSelf: boolean): Promise<boolean> {
    const refusal = await store.subSceneRefusal(path, includeSelf)
    if (!refusal) return true
    await errorDialog(t('sceneEditor.error.cannotAddScene'), t(refusal === 'self' ? 'sceneEditor.error.sceneSelfMsg' : 'sceneEditor.error.sceneCycleMsg'))
    return false
  }

  /**
   * A file dropped from the file browser: on a tree row (at that place) or on the canvas (at a stage
   * point, as the root's last child). Returns the new node, or null when the file makes none.
   */
  async function dropFile(path: string, at: { targetId: string; position: DropPosition } | { x: number; y: number }): Promise<SceneNode | null> {
    const kind = droppedFileKind(path, project.modules, 'targetId' in at ? 'tree' : 'canvas')
    if (!kind) return null
    const x = 'x' in at ? Math.round(at.x) : undefined
    const y = 'y' in at ? Math.round(at.y) : undefined
    const root = store.sceneRoot
    let node: SceneNode
    if (kind === 'image') {
      node = makeNode('image', x, y, root)
      node.props.src = path
    } else if (kind === 'scene') {
      if (!(await allowSubScene(path, true))) return null
      node = makeNode('scene', x, y, root)
      node.props.scenePath = path
    } else if (kind === 'scene3d') {
      node = makeNode('scene3d', x, y, root)
      node.props.scene3dPath = path
    } else {
      node = makeNode('spine', x, y, root)
      node.props[kind === 'spineSkeleton' ? 'spineSkeletonPath' : 'spineAtlasPath'] = path
    }
    store.insertNode(node, 'targetId' in at ? at : null)
    const live = store.selectedNode
    if (kind === 'scene' && live) await store.fitInstance(live)
    return live
  }

  async function convertToScene(node: SceneNode): Promise<void> {
    const name = await promptDialog({
      title: t('sceneEditor.convert.title'),
      placeholder: t('sceneEditor.convert.placeholder'),
      initialValue: node.name,
      confirmLabel: t('sceneEditor.convert.confirm'),
      validator: (value) => {
        if (!value.trim()) return t('sceneEditor.convert.empty')
        if (hasBadFileNameCharacters(value.trim())) return t('sceneEditor.convert.badName')
        return null
      },
    })
    if (!name) return
    const result = await store.convertToScene(node.id, name)
    if (!result.ok) await errorDialog(t('sceneEditor.convert.failedTitle'), t(result.reason === 'exists' ? 'sceneEditor.convert.exists' : 'sceneEditor.saveFailed'))
  }

  async function convertScriptToShared(): Promise<void> {
    const name = await promptDialog({
      title: t('sceneEditor.convert.scriptTitle'),
      placeholder: t('sceneEditor.convert.placeholder'),
      initialValue: store.fileMeta.name || (store.editingScenePath?.at(-1) ?? '').replace(/\.zvsc$/i, ''),
      confirmLabel: t('sceneEditor.convert.confirm'),
      validator: (value) => {
        if (!value.trim()) return t('sceneEditor.convert.empty')
        if (hasBadFileNameCharacters(value.trim())) return t('sceneEditor.convert.badName')
        return null
      },
    })
    if (!name) return
    const result = await store.convertScriptToShared(name)
    if (!result.ok) await errorDialog(t('sceneEditor.convert.failedTitle'), t(result.reason === 'exists' ? 'sceneEditor.convert.exists' : 'sceneEditor.saveFailed'))
  }

  /** The context menu of a node (the root's when `node` is the root). */
  function nodeMenu(node: SceneNode): MenuItem[] {
    const isRoot = node.id === ROOT_ID
    const items: MenuItem[] = []
    if (acceptsChildren(node) && !LEAF_TYPES.has(node.type)) {
      items.push({
        label: t('sceneEditor.menu.addObject'),
        icon: 'plus',
        children: addableTypes().map((info) => ({ label: info.label, action: () => void store.addNode(node.id, info.type) })),
      })
    }
    if (!isRoot) {
      items.push(
        { label: node.locked ? t('sceneEditor.menu.unlock') : t('sceneEditor.menu.lock'), action: () => store.toggleLocked(node.id) },
        { label: t('sceneEditor.menu.duplicate'), hint: 'Ctrl+D', action: () => store.duplicate(node.id) },
        { label: t('sceneEditor.menu.convertToScene'), hidden: LEAF_TYPES.has(node.type), action: () => void convertToScene(node) },
        { label: t('sceneEditor.menu.delete'), icon: 'trash', danger: true, dividerBefore: true, action: () => store.deleteNode(node.id) },
      )
    }
    return items
  }

  return { addableTypes, allowSubScene, dropFile, convertToScene, convertScriptToShared, nodeMenu }
}
