// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { i18n } from '@/kit/catalogue'
import BuildPanel from './BuildPanel.vue'
import { builtArchive, connectBuildPanel, useBuildPanelStore, type BuildProjectAccess } from './buildPanelStore'
import type { BuildManager } from './buildPanelStore'
import type { BuildOptions, BuildResult } from '../buildTypes'
import { preBuildDecision } from './preBuildCheck'
import type { Diagnostic, DiagnosticCode, Severity } from '@/diagnostics/codes'

const problem = (code: DiagnosticCode, severity: Severity, args: Record<string, string> = {}): Diagnostic => ({
  code,
  severity,
  path: 'assets/chapters/one.zvcp',
  nodeId: 'start',
  line: 1,
  column: 4,
  args,
})

function project(settings: Record<string, unknown> = {}, open = true) {
  const written: Record<string, unknown>[] = []
  const access: BuildProjectAccess = {
    isOpen: () => open,
    projectName: () => 'My Game',
    backend: () => ({ kind: 'memory' }) as never,
    readSetting: async <T,>(key: string, fallback: T) => (key in settings ? (settings[key] as T) : fallback),
    writeSettings: async (r) => {
      written.push(r)
    },
    openProjectSettings: vi.fn(),
  }
  return { access, written }
}

/** A manager whose build waits until the test lets it finish. */
function manager(result: BuildResult) {
  const calls: BuildOptions[] = []
  let finish!: () => void
  const m: BuildManager = {
    build: async (options) => {
      calls.push(options)
      options.onLog?.({ level: 'step', message: '── Initialising build ──', time: new Date(2025, 0, 1, 9, 5, 7).getTime() })
      options.onProgress?.(40)
      await new Promise<void>((r) => (finish = r))
      options.onLog?.(
        result.ok
          ? { level: 'success', message: 'Build complete - 1.0 KB', time: new Date(2025, 0, 1, 9, 5, 8).getTime() }
          : { level: 'error', message: `Build failed: ${result.error}`, time: new Date(2025, 0, 1, 9, 5, 8).getTime() },
      )
      options.onProgress?.(result.ok ? 100 : 40)
      return result
    },
  }
  return { m, calls, finish: () => finish() }
}

const render = () => mount(BuildPanel, { global: { plugins: [i18n] } })

beforeEach(() => setActivePinia(createPinia()))
afterEach(() => vi.useRealTimers())

describe('build panel', () => {
  test('loads mode and minify from the project; Prod shows the minify switch, Dev the hint', async () => {
    const { m } = manager({ ok: true, zipBlob: new Blob(['zip']) })
    connectBuildPanel(project({ 'build.buildType': 'dev', 'build.minify': false }).access, m)
    const wrapper = render()
    await flushPromises()
    expect(wrapper.find('[data-test=dev-hint]').text()).toBe('Dev skips minification and asset processing')
    expect(wrapper.find('[data-test=minify]').exists()).toBe(false)
    await wrapper.find('[data-test=mode-prod]').trigger('click')
    expect(wrapper.find('[data-test=minify] input').element).toHaveProperty('checked', false)
    expect(wrapper.find('[data-test=log]').text()).toBe('No log entries yet.')
    expect(wrapper.findAll('[data-test=target] option').map((o) => o.text())).toEqual([
      'HTML Web hostable',
      'Mac App',
      'Windows App',
      'Linux App',
    ])
  })

  test('runs a build: writes the choices, disables the button, shows the log, then offers the archive', async () => {
    const { m, calls, finish } = manager({ ok: true, zipBlob: new Blob(['zip']) })
    const { access, written } = project()
    connectBuildPanel(access, m)
    const wrapper = render()
    await flushPromises()
    await wrapper.find('[data-test=build]').trigger('click')
    await flushPromises()
    const button = wrapper.find('[data-test=build]')
    expect(button.text()).toBe('Building…')
    expect(button.attributes('disabled')).toBeDefined()
    expect(written).toEqual([{ 'build.buildType': 'prod', 'build.minify': true }])
    expect(calls[0]).toMatchObject({ targetId: 'html-basic', projectName: 'My Game' })
    expect(calls[0].backend).toBeDefined()
    expect(wrapper.find('[data-test=log]').text()).toContain('09:05:07── Initialising build ──')
    expect(wrapper.find('[data-test=percent]').text()).toBe('40%')
    finish()
    await flushPromises()
    expect(wrapper.find('[data-test=build]').text()).toBe('Build Project')
    expect(wrapper.find('[data-test=done]').text()).toBe('Done')
    expect(wrapper.find('[data-test=download]').exists()).toBe(true)
    expect(builtArchive()?.name).toBe('My Game_build.zip')
  })

  test('a failed build shows "Error" with its text; a new build clears the log and the archive', async () => {
    const { m, finish } = manager({ ok: false, error: 'project.json not found in project root' })
    connectBuildPanel(project().access, m)
    const wrapper = render()
    await wrapper.find('[data-test=build]').trigger('click')
    finish()
    await flushPromises()
    expect(wrapper.find('[data-test=error]').text()).toBe('Errorproject.json not found in project root')
    expect(wrapper.find('[data-test=download]').exists()).toBe(false)
    expect(builtArchive()).toBeNull()
    await wrapper.find('[data-test=build]').trigger('click')
    await flushPromises()
    expect(useBuildPanelStore().log).toHaveLength(1)
  })

  test('without an open project nothing is built and "No project open." is shown', async () => {
    const { m, calls } = manager({ ok: true, zipBlob: new Blob() })
    connectBuildPanel(project({}, false).access, m)
    const wrapper = render()
    await wrapper.find('[data-test=build]').trigger('click')
    await flushPromises()
    expect(wrapper.find('[data-test=no-project]').text()).toBe('No project open.')
    expect(calls).toEqual([])
  })

  test('copies the log as "[time] mark message" lines and shows a tick for two seconds', async () => {
    vi.useFakeTimers()
    const writeText = vi.fn(async () => {})
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true })
    const store = useBuildPanelStore()
    store.log = [
      { level: 'step', message: '── Compressing ──', time: new Date(2025, 0, 1, 13, 2, 3).getTime() },
      { level: 'info', message: 'meta.json ✓', time: new Date(2025, 0, 1, 13, 2, 4).getTime() },
      { level: 'warn', message: 'Could not read x, skipping', time: new Date(2025, 0, 1, 13, 2, 5).getTime() },
    ]
    const wrapper = render()
    await wrapper.find('[data-test=copy]').trigger('click')
    await Promise.resolve()
    expect(writeText).toHaveBeenCalledWith(
      '[13:02:03] ── Compressing ──\n[13:02:04] meta.json ✓\n[13:02:05] ! Could not read x, skipping',
    )
    await vi.advanceTimersByTimeAsync(0)
    expect(wrapper.find('[data-test=copy]').attributes('data-copied')).toBe('true')
    await vi.advanceTimersByTimeAsync(2000)
    expect(wrapper.find('[data-test=copy]').attributes('data-copied')).toBe('false')
  })

  test('the check comes first: errors refuse the build until "Build anyway", warnings are listed and the build goes ahead', async () => {
    const { m, calls, finish } = manager({ ok: true, zipBlob: new Blob(['zip']) })
    let found: Diagnostic[] = [problem('ZV2001', 'error', { target: 'cellar' }), problem('ZV2002', 'warning', { id: 'start' }), problem('ZV3006', 'info', { path: 'x.png' })]
    connectBuildPanel(project().access, m, async () => found)
    const wrapper = render()
    await wrapper.find('[data-test=build]').trigger('click')
    await flushPromises()
    expect(calls).toEqual([])
    expect(useBuildPanelStore().status).toBe('refused')
    const log = wrapper.find('[data-test=log]').text()
    expect(log).toContain('assets/chapters/one.zvcp#start:1:4: error ZV2001 Link to the node "cellar", which this chapter does not have.')
    expect(log).toContain('warning ZV2002')
    expect(log).not.toContain('ZV3006')
    expect(wrapper.find('[data-test=refused]').text()).toContain('The check found 1 error, so the build did not start.')

    await wrapper.find('[data-test=build-anyway]').trigger('click')
    await flushPromises()
    expect(calls).toHaveLength(1)
    finish()
    await flushPromises()
    expect(wrapper.find('[data-test=done]').exists()).toBe(true)

    // with only warnings, the build starts at once after listing them
    found = [problem('ZV2002', 'warning', { id: 'start' })]
    await wrapper.find('[data-test=build]').trigger('click')
    await flushPromises()
    expect(calls).toHaveLength(2)
    expect(wrapper.find('[data-test=log]').text()).toContain('The check found 1 warning; the build goes ahead.')
    finish()
    await flushPromises()
  })

  test('a check that fails says so and does not stop the build', async () => {
    const { m, calls, finish } = manager({ ok: true, zipBlob: new Blob(['zip']) })
    connectBuildPanel(project().access, m, async () => {
      throw new Error('disk gone')
    })
    const wrapper = render()
    await wrapper.find('[data-test=build]').trigger('click')
    await flushPromises()
    expect(calls).toHaveLength(1)
    expect(wrapper.find('[data-test=log]').text()).toContain('The project could not be checked (disk gone); the build goes ahead.')
    finish()
    await flushPromises()
  })
})

describe('the decision before a build', () => {
  test.each([
    ['nothing found', [], false, true],
    ['only warnings and notes', [problem('ZV2002', 'warning'), problem('ZV3006', 'info')], false, true],
    ['an error', [problem('ZV2002', 'warning'), problem('ZV2001', 'error')], false, false],
    ['an error, built anyway', [problem('ZV2001', 'error')], true, true],
  ] as const)('%s', (_name, found, force, proceed) => {
    const decision = preBuildDecision(found, force)
    expect(decision.proceed).toBe(proceed)
    expect(decision.errors.every((d) => d.severity === 'error')).toBe(true)
    expect(decision.errors.length + decision.warnings.length).toBe(found.filter((d) => d.severity !== 'info').length)
  })
})
