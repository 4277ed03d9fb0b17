// The open project's current problems: the whole-project check, run through the project's backend
// when a project opens, after an editor saves (an unsaved window becoming saved) and when asked.
// Checking is a pure function of what was read, so a check that a newer one overtook is dropped.
import { defineStore } from 'pinia'
import { computed, ref, shallowRef, watch } from 'vue'
import { useProjectStore } from '@/project/projectStore'
import { useEditorStore } from '@/kit/editorStore'
import type { ProjectBackend } from '@/project/backends/projectBackend'
import { loadProjectSnapshot, type ProjectSnapshot } from './snapshot'
import type { Diagnostic, Severity } from './codes'

export interface ProblemFile {
  path: string
  problems: Diagnostic[]
  errors: number
  warnings: number
}

const SEVERITY_RANK: Record<Severity, number> = { error: 0, warning: 1, info: 2 }

/** Problems by file in path order; within a file errors first, then the file's own order. */
export function groupByFile(problems: readonly Diagnostic[]): ProblemFile[] {
  const byPath = new Map<string, Diagnostic[]>()
  for (const d of problems) {
    const list = byPath.get(d.path)
    if (list) list.push(d)
    else byPath.set(d.path, [d])
  }
  return [...byPath.entries()]
    .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
    .map(([path, list]) => {
      const ordered = list.map((d, i) => ({ d, i })).sort((a, b) => SEVERITY_RANK[a.d.severity] - SEVERITY_RANK[b.d.severity] || a.i - b.i)
      return {
        path,
        problems: ordered.map((o) => o.d),
        errors: list.filter((d) => d.severity === 'error').length,
        warnings: list.filter((d) => d.severity === 'warning').length,
      }
    })
}


/** Saves come in bursts (save all, a chapter and its node): one check after the burst settles. */
const SAVE_SETTLE_MS = 300

export const useProblemsStore = defineStore('problems', () => {
  const project = useProjectStore()
  const workspace = useEditorStore()
  const problems = shallowRef<Diagnostic[]>([])
  /** What the latest check read: the facts an editor judges its held file against. */
  const snapshot = shallowRef<ProjectSnapshot | null>(null)
  const checking = ref(false)
  /** Whether a check has finished for the open project (an empty list then means "no problems"). */
  const checked = ref(false)
  const failed = ref<string | null>(null)
  let run = 0

  const files = computed(() => groupByFile(problems.value))
  const counts = computed(() => {
    const c = { error: 0, warning: 0, info: 0 }
    for (const d of problems.value) c[d.severity]++
    return c
  })

  async function refresh(given?: ProjectBackend): Promise<void> {
    const backend = given ?? project.activeBackend
    const mine = ++run
    if (!backend) {
      problems.value = []
      snapshot.value = null
      checked.value = false
      checking.value = false
      return
    }
    checking.value = true
    failed.value = null
    try {
      // The checks (with a JavaScript parser for scene scripts) load with the first project, not with the hub.
      const [read, { checkProject }] = await Promise.all([loadProjectSnapshot(backend), import('./checkProject')])
      const found = checkProject(read)
      if (mine !== run) return
      snapshot.value = read
      problems.value = found
      checked.value = true
    } catch (e) {
      if (mine !== run) return
      failed.value = e instanceof Error ? e.message : String(e)
    } finally {
      if (mine === run) checking.value = false
    }
  }

  watch(
    () => project.activeBackend,
    (backend) => {
      problems.value = []
      snapshot.value = null
      checked.value = false
      if (backend) void refresh(backend)
      else run++
    },
    { immediate: true },
  )

  let settle: ReturnType<typeof setTimeout> | null = null
  watch(
    () => workspace.unsavedWindows.size,
    (now, before) => {
      if (now >= before || !project.activeBackend) return
      if (settle) clearTimeout(settle)
      settle = setTimeout(() => {
        settle = null
        void refresh()
      }, SAVE_SETTLE_MS)
    },
  )

  return { problems, snapshot, files, counts, checking, checked, failed, refresh }
})
