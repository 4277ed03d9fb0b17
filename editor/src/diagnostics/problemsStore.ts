// The open project's current problems: the project check, run through the project's backend when a
// project opens, after an editor saves (an unsaved window becoming saved), after the file manager or
// an import changed files, and when asked. Runs after the first are incremental: files whose listing
// is unchanged keep their text, and files whose text and facts are unchanged keep their problems.
// Checking is a pure function of what was read, so a check that a newer one overtook is dropped.
import { defineStore } from 'pinia'
import { computed, ref, shallowRef, watch } from 'vue'
import { useProjectStore } from '@/project/projectStore'
import { useEditorStore } from '@/kit/editorStore'
import { useProjectFilesStore } from '@/project/projectFilesStore'
import type { ProjectBackend } from '@/project/backends/projectBackend'
import type { ProjectChecker } from './checkProject'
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
  const projectFiles = useProjectFilesStore()
  const problems = shallowRef<Diagnostic[]>([])
  /** What the latest check read: the facts an editor judges its held file against. */
  const snapshot = shallowRef<ProjectSnapshot | null>(null)
  const checking = ref(false)
  /** Whether a check has finished for the open project (an empty list then means "no problems"). */
  const checked = ref(false)
  const failed = ref<string | null>(null)
  let run = 0
  let checker: ProjectChecker | null = null
  /** The backend the checker's kept results and the snapshot belong to. */
  let checkedBackend: ProjectBackend | null = null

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
      const sameProject = checkedBackend === backend && checker !== null
      // The checks (with a JavaScript parser for scene scripts) load with the first project, not with the hub.
      const [read, checks] = await Promise.all([
        loadProjectSnapshot(backend, sameProject ? snapshot.value : null),
        import('./checkProject'),
      ])
      if (mine !== run) return
      if (!sameProject || checker === null) {
        checker = new checks.ProjectChecker()
        checkedBackend = backend
      }
      const found = checker.check(read)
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
      checkedBackend = null
      if (backend) void refresh(backend)
      else run++
    },
    { immediate: true },
  )

  let settle: ReturnType<typeof setTimeout> | null = null
  function refreshSoon(): void {
    if (!project.activeBackend) return
    if (settle) clearTimeout(settle)
    settle = setTimeout(() => {
      settle = null
      void refresh()
    }, SAVE_SETTLE_MS)
  }
  watch(
    () => workspace.unsavedWindows.size,
    (now, before) => {
      if (now < before) refreshSoon()
    },
  )
  // created, renamed, moved, deleted or imported files: unused assets and missing files change with them
  watch(() => projectFiles.changes, refreshSoon)

  return { problems, snapshot, files, counts, checking, checked, failed, refresh }
})
