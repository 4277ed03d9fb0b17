// @vitest-environment happy-dom
import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, test } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { i18n } from '@/kit/catalogue'
import { useEditorStore } from '@/kit/editorStore'
import { dialogState } from '@/kit/widgets/dialog/dialogService'
import { mayCloseWindow, saveAllEditors } from '@/kit/windows/editorRegistry'
import { useProjectStore } from '@/project/projectStore'
import { memoryFixture } from '@/project/backends/testing/backendFixtures'
import ProjectSettingsWindow from './ProjectSettingsWindow.vue'
import EscapedTextField from './parts/EscapedTextField.vue'
import { escapeLineBreaks, unescapeLineBreaks } from './escapedText'
import { openProjectSettings, shownTab } from './openProjectSettings'

let wrapper: VueWrapper | null = null

beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
})

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  dialogState.current?.close()
})

async function mountOpenProject(files: Record<string, string> = { 'project.json': '{"name":"Tale"}' }) {
  const fx = memoryFixture()
  const id = await fx.makeProjectFolder('Tale')
  for (const [path, content] of Object.entries(files)) await fx.put(id, path.split('/'), content)
  const project = useProjectStore()
  await project.openProject(id, fx.backend)
  wrapper = mount(ProjectSettingsWindow, { props: { windowId: 'projectSettings' }, global: { plugins: [i18n] }, attachTo: document.body })
  await flushPromises()
  const projectJson = async () => JSON.parse((await fx.read(id, ['project.json']))!) as Record<string, unknown>
  return { w: wrapper, project, projectJson }
}

describe('project settings window', () => {
  test('opens on the tab the editor store names, and follows it when another panel changes it', async () => {
    useEditorStore().projectSettingsTab = 'build'
    const { w } = await mountOpenProject()
    expect(w.find('[role="tab"][aria-selected="true"]').text()).toBe('Build')
    expect(w.find('#ps-start-scene').exists()).toBe(true)

    openProjectSettings('display')
    await flushPromises()
    expect(w.find('[role="tab"][aria-selected="true"]').text()).toBe('Display')
    expect(w.find('#ps-resolution').exists()).toBe(true)

    await w.find('[data-tab="modules"]').trigger('click')
    expect(useEditorStore().projectSettingsTab).toBe('modules')
    expect(w.text()).toContain('Spine skeletal animation characters')
    expect(w.text()).toContain('3D scenes and model assets')
    expect(w.findAll('[data-module]').map((m) => m.attributes('data-module'))).toEqual(['narrative', '3d', 'visualScripting', 'spine'])
  })

  test('Save is enabled by a change only, and writes it; closing with changes asks first', async () => {
    useEditorStore().projectSettingsTab = 'project'
    const { w, projectJson } = await mountOpenProject()
    const save = w.find('[data-save-settings]')
    expect(save.attributes('disabled')).toBeDefined()

    await w.find('#ps-author').setValue('Ada Lovelace')
    expect(save.attributes('disabled')).toBeUndefined()
    expect((await projectJson())['project.author']).toBeUndefined()

    const closing = mayCloseWindow('projectSettings')
    await flushPromises()
    expect(dialogState.current).toMatchObject({ title: 'Unsaved Changes', message: '"project.json" has unsaved changes. Save them before closing?' })
    dialogState.current!.close()
    expect(await closing).toBe(false)

    await save.trigger('click')
    await flushPromises()
    expect((await projectJson())['project.author']).toBe('Ada Lovelace')
    expect(save.attributes('disabled')).toBeDefined()
    expect(await mayCloseWindow('projectSettings')).toBe(true)
  })

  test('saving every editor (before a preview) writes the form only when it changed', async () => {
    useEditorStore().projectSettingsTab = 'story'
    const { w, projectJson } = await mountOpenProject()
    await saveAllEditors()
    expect((await projectJson())['display.width']).toBeUndefined()
    await w.find('#ps-autolink').setValue('autolink')
    await saveAllEditors()
    expect(await projectJson()).toMatchObject({ 'story.autoLinkType': 'autolink', 'display.width': 1280 })
  })

  test('texts with special characters of the catalogue come out as written', () => {
    const t = i18n.global.t
    expect(t('projectSettings.story.linkTypes.link')).toBe(' Link - <link id>Label</link> ')
    expect(t('projectSettings.story.linkTypes.option')).toBe('Option - [LinkOption(id, Label)]')
    expect(t('projectSettings.metadata.contactEmailPlaceholder')).toBe('hello@example.com')
    expect(t('projectSettings.build.secondsTooltip')).toContain('SceneManager.ShowNextStartScene()')
    expect(t('projectSettings.debug.rebuilt', 1)).toBe('Index rebuilt: 1 file.')
    expect(t('projectSettings.debug.rebuilt', 12)).toBe('Index rebuilt: 12 files.')
  })

  test('an unknown stored tab shows the first one', () => {
    expect(shownTab('story')).toBe('story')
    expect(shownTab('nonsense')).toBe('project')
    expect(shownTab(undefined)).toBe('project')
  })
})

describe('text with line feeds in a one-line field', () => {
  test('escaping round-trips any text', () => {
    for (const text of ['\n[AwaitClick()]\n', 'a\\nb', '\\', 'tab\there', '', 'x\r\ny']) {
      const back = unescapeLineBreaks(escapeLineBreaks(text))
      expect(back, JSON.stringify(text)).toBe(text.replace(/\r\n/g, '\n'))
    }
    expect(escapeLineBreaks('\n[AwaitClick()]\n')).toBe('\\n[AwaitClick()]\\n')
  })

  test('typing a backslash and then n gives a line feed, without the field rewriting the backslash', async () => {
    const field = mount(EscapedTextField, {
      props: { modelValue: 'x', 'onUpdate:modelValue': (v: string) => field.setProps({ modelValue: v }) },
    })
    const input = field.find('input')
    await input.setValue('x\\')
    expect((input.element as HTMLInputElement).value).toBe('x\\')
    await input.setValue('x\\n[Go]')
    expect(field.props('modelValue')).toBe('x\n[Go]')
    await field.setProps({ modelValue: '\nY' })
    expect((input.element as HTMLInputElement).value).toBe('\\nY')
    field.unmount()
  })
})
