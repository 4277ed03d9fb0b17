import { defineStore } from 'pinia'
import type { ProjectBackend } from '@/project/backends/projectBackend'
import { BUILD_TARGETS, defaultBuildTargetId } from '../buildTargets'
import type { BuildManager as FullBuildManager } from '../buildPipeline'
import { logLine } from '../buildLogFormat'
import { archiveFileName } from '../buildNames'
import type { BuildLogEntry, BuildTargetId } from '../buildTypes'
import type { Diagnostic } from '@/diagnostics/codes'
import { diagnosticLine } from '@/diagnostics/messages'
import { t } from '@/kit/catalogue'
import { preBuildDecision } from './preBuildCheck'

/** What the panel needs of the pipeline: a build whose archive it can offer for download. */
export type BuildManager = Pick<FullBuildManager, 'build'>

/** What the build panel needs from the open project (the project store provides it). */
export interface BuildProjectAccess {
  isOpen(): boolean
  projectName(): string
  backend(): ProjectBackend | undefined
  readSetting<T>(key: string, fallback: T): Promise<T>
  writeSettings(record: Record<string, unknown>): Promise<void>
  openProjectSettings(tab: 'build'): void
}

/** `refused`: the project check found errors and the author has not chosen to build anyway. */
export type BuildPanelStatus = 'idle' | 'building' | 'done' | 'error' | 'refused'

/** The whole-project check, run before each build. */
export type ProjectChecker = (backend: ProjectBackend) => Promise<Diagnostic[]>

interface Wiring {
  project: BuildProjectAccess | null
  manager: BuildManager | null
  check: ProjectChecker | null
}

// Outside the reactive state: a backend or a manager must not be turned into proxies.
const wiring: Wiring = { project: null, manager: null, check: null }

export function connectBuildPanel(project: BuildProjectAccess, manager: BuildManager, check: ProjectChecker | null = null): void {
  wiring.project = project
  wiring.manager = manager
  wiring.check = check
}

export const targetLabelKey = (id: BuildTargetId) =>
  `build.target.${id.replace(/-([a-z])/g, (_m, c: string) => c.toUpperCase())}`

export const useBuildPanelStore = defineStore('buildPanel', {
  state: () => ({
    mode: 'prod' as 'prod' | 'dev',
    minify: true,
    targetId: defaultBuildTargetId(globalThis.navigator?.userAgent ?? '') as BuildTargetId,
    status: 'idle' as BuildPanelStatus,
    log: [] as BuildLogEntry[],
    progress: 0,
    error: '',
    /** the "No project open." notice */
    noProject: false,
    copied: false,
    /** How many errors the check found when it refused the build. */
    refusedErrors: 0,
  }),
  getters: {
    targets: () => BUILD_TARGETS.filter((t) => t.available),
    busy: (s) => s.status === 'building',
  },
  actions: {
    /** The mode and minify choice come from project.json when the panel opens. */
    async loadChoices() {
      const project = wiring.project
      if (!project?.isOpen()) return
      const type = await project.readSetting<unknown>('build.buildType', 'prod')
      this.mode = type === 'dev' ? 'dev' : 'prod'
      this.minify = (await project.readSetting<unknown>('build.minify', true)) !== false
    },

    /** Builds after the project check; `force` builds despite its errors ("Build anyway"). */
    async startBuild(force = false) {
      if (this.status === 'building') return
      const project = wiring.project
      if (!project?.isOpen() || !wiring.manager) {
        this.noProject = true
        return
      }
      this.noProject = false
      this.status = 'building'
      this.log = []
      this.progress = 0
      this.error = ''
      this.refusedErrors = 0
      archive = null
      try {
        if (wiring.check && !(await this.checkFirst(project.backend(), force))) return
        await project.writeSettings({ 'build.buildType': this.mode, 'build.minify': this.minify })
        const result = await wiring.manager.build({
          targetId: this.targetId,
          backend: project.backend(),
          projectName: project.projectName(),
          onLog: (entry) => this.log.push(entry),
          onProgress: (p) => (this.progress = p),
        })
        if (result.ok) {
          archive = { blob: result.zipBlob, name: archiveFileName(project.projectName()) }
          this.status = 'done'
        } else {
          this.error = result.error
          this.status = 'error'
        }
      } catch (e) {
        this.error = e instanceof Error ? e.message : String(e)
        this.status = 'error'
      }
    },

    /** Lists the check's errors and warnings in the log; false when its errors stop the build. */
    async checkFirst(backend: ProjectBackend | undefined, force: boolean): Promise<boolean> {
      if (!wiring.check || !backend) return true
      const note = (level: BuildLogEntry['level'], message: string) => this.log.push({ level, message, time: Date.now() })
      note('step', t('problems.build.checking'))
      let found: Diagnostic[]
      try {
        found = await wiring.check(backend)
      } catch (e) {
        note('warn', t('problems.build.checkFailed', { reason: e instanceof Error ? e.message : String(e) }))
        return true
      }
      const decision = preBuildDecision(found, force)
      for (const d of decision.errors) note('error', diagnosticLine(d))
      for (const d of decision.warnings) note('warn', diagnosticLine(d))
      if (!decision.proceed) {
        this.refusedErrors = decision.errors.length
        note('error', t('problems.build.refused', { n: decision.errors.length }, decision.errors.length))
        this.status = 'refused'
        return false
      }
      if (decision.warnings.length) note('info', t('problems.build.warningsFirst', { n: decision.warnings.length }, decision.warnings.length))
      return true
    },

    async copyLog() {
      await navigator.clipboard.writeText(this.log.map(logLine).join('\n'))
      this.copied = true
      setTimeout(() => (this.copied = false), 2000)
    },

    openSettings() {
      wiring.project?.openProjectSettings('build')
    },
  },
})

/** The last archive, kept for "Download ZIP" (the panel offers it) until the next build. */
let archive: { blob: Blob; name: string } | null = null

export function builtArchive(): { blob: Blob; name: string } | null {
  return archive
}
