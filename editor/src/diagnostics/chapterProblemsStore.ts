// The problems of the chapter held in the chapter editor, by node: its nodes' markup and its story
// graph, judged against what the project had at its latest check (before the first one, against the
// chapter alone, so that the cards show their marks as soon as the chapter opens). Recomputed when the
// chapter's edit count moves (or another chapter is held, or the project is checked again), never per
// frame, and then only for the nodes whose text changed, the graph only when links changed; the canvas
// reads the counts, and the links that lead nowhere, for the cards it draws.
import { defineStore } from 'pinia'
import { shallowRef, watch } from 'vue'
import { useStoryStore } from '@/narrative/storyStore'
import { ChapterChecker, checkHeldChapter } from './checkProject'
import { useProblemsStore } from './problemsStore'
import type { Diagnostic, Severity } from './codes'

export interface NodeProblems {
  count: number
  /** The gravest severity among them. */
  severity: Severity
}

const RANK: Record<Severity, number> = { error: 0, warning: 1, info: 2 }

/** Problems that belong to a node, counted by node id. */
export function countByNode(found: readonly Diagnostic[]): Map<string, NodeProblems> {
  const counts = new Map<string, NodeProblems>()
  for (const d of found) {
    if (d.nodeId === undefined) continue
    const had = counts.get(d.nodeId)
    if (!had) counts.set(d.nodeId, { count: 1, severity: d.severity })
    else {
      had.count++
      if (RANK[d.severity] < RANK[had.severity]) had.severity = d.severity
    }
  }
  return counts
}

/** The missing nodes each node links to (options and auto links included), by node id. */
export function brokenTargetsByNode(found: readonly Diagnostic[]): Map<string, string[]> {
  const out = new Map<string, string[]>()
  for (const d of found) {
    if (d.code !== 'ZV2001' || d.nodeId === undefined) continue
    const target = String(d.args.target ?? '')
    const list = out.get(d.nodeId)
    if (!list) out.set(d.nodeId, [target])
    else if (!list.includes(target)) list.push(target)
  }
  return out
}

export const useChapterProblemsStore = defineStore('chapterProblems', () => {
  const story = useStoryStore()
  const problems = useProblemsStore()
  const byNode = shallowRef<ReadonlyMap<string, NodeProblems>>(new Map())
  const brokenTargets = shallowRef<ReadonlyMap<string, readonly string[]>>(new Map())

  const checker = new ChapterChecker()

  function recompute(): void {
    const chapter = story.editingChapter
    const path = story.editingChapterPath
    const found = chapter && path ? checkHeldChapter(path.join('/'), chapter, problems.snapshot, checker) : []
    byNode.value = countByNode(found)
    brokenTargets.value = brokenTargetsByNode(found)
  }

  watch(() => [story.chapterFile.revision, story.editingChapter, story.editingChapterPath, problems.snapshot] as const, recompute, { immediate: true })

  return { byNode, brokenTargets, recompute, checker }
})
