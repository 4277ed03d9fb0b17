import type { Pinia } from 'pinia'
import { persistProjectStore, useProjectStore } from '@/project/projectStore'
import { useStoryStore } from '@/narrative/storyStore'
import { persistSceneEditStore, useSceneEditStore } from '@/scenes/editor/sceneEditStore'
import { persistScene3DEditStore, useScene3DEditStore } from '@/scenes/scene3d/scene3dEditStore'
import { persistEditorStore, useEditorStore } from '@/kit/editorStore'

/**
 * The shared state stores that outlive a restart, each restored from its own local-storage key
 * ("project", "story", "editor", "sceneEdit", "scene3dEdit") and mirrored there from now on. This runs
 * before anything else at start-up, so the windows and unsaved editor work of the last session are
 * back before the project is reconnected and before any editor window opens.
 */
export function restorePersistedStores(pinia: Pinia): void {
  persistProjectStore(useProjectStore(pinia))
  persistEditorStore(useEditorStore(pinia))
  // The story state mirrors itself ("story") from its first use.
  useStoryStore(pinia)
  persistSceneEditStore(useSceneEditStore(pinia))
  persistScene3DEditStore(useScene3DEditStore(pinia))
}
