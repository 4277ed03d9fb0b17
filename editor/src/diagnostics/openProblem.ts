// Opening a problem where it is: its file's window, and for a chapter node that node in the node
// editor once the chapter window has read the file (reading it resets the node being edited, so the
// node is chosen after that, not before).
import { watch } from 'vue'
import { useProjectFilesStore } from '@/project/projectFilesStore'
import { useStoryStore } from '@/narrative/storyStore'
import { findNode } from '@/narrative/linkGraph'
import type { Diagnostic } from './codes'

/** A chapter that has not loaded by then is not waited for any longer (the author moved on). */
const NODE_WAIT_MS = 15_000

export function openProblem(d: Pick<Diagnostic, 'path' | 'nodeId'>): boolean {
  const files = useProjectFilesStore()
  const path = d.path.split('/')
  if (!files.openFile(path)) return false
  const nodeId = d.nodeId
  if (nodeId === undefined || !/\.zvcp$/i.test(d.path)) return true
  const story = useStoryStore()
  const held = () => (story.editingChapterPath ?? []).join('/') === d.path && !!findNode(story.editingChapter, nodeId)
  if (held()) {
    story.editingNodeId = nodeId
    return true
  }
  let timer: ReturnType<typeof setTimeout> | null = null
  const stop = watch(
    () => [story.editingChapterPath, story.editingChapter] as const,
    () => {
      if (!held()) return
      story.editingNodeId = nodeId
      stop()
      if (timer) clearTimeout(timer)
    },
  )
  timer = setTimeout(stop, NODE_WAIT_MS)
  return true
}
