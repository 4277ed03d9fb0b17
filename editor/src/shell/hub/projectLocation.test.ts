// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import JSZip from 'jszip'
import { FakeHostBridge } from '@/project/backends/testing/fakeHostBridge'
import { discardCurrentBackend } from '@/project/backends/backendSelection'
import { HostFileSystem } from '@/platform/hostFileSystem'
import { chooseProjectFolder, defaultProjectFolder, rememberProjectFolder } from './projectLocation'
import { useHubStore } from './hubStore'

let bridge: FakeHostBridge

beforeEach(async () => {
  localStorage.clear()
  setActivePinia(createPinia())
  bridge = new FakeHostBridge()
  bridge.mkdirs('/home/author/Documents')
  bridge.documentDir = '/home/author/Documents'
  window.zarvokHost = bridge
  discardCurrentBackend()
  const zip = new JSZip()
  zip.file('project.json', JSON.stringify({ name: 'Blank Project' }))
  zip.file('assets/chapters/first_chapter.zvcp', '{}')
  const bytes = await zip.generateAsync({ type: 'arraybuffer' })
  vi.stubGlobal('fetch', async () => new Response(bytes))
})

afterEach(() => {
  delete window.zarvokHost
  discardCurrentBackend()
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

const files = () => new HostFileSystem(bridge)
const folderDialogs = () => bridge.calls.filter((c) => c.command === 'dialog.open')

describe('where a new project is offered to go', () => {
  test.each([
    { why: 'nothing remembered: the documents folder', remembered: null, exists: false, documents: '/home/author/Documents', offers: '/home/author/Documents' },
    { why: 'the folder of the last new project', remembered: '/home/author/Stories', exists: true, documents: '/home/author/Documents', offers: '/home/author/Stories' },
    { why: 'a remembered folder that is gone: the documents folder', remembered: '/home/author/Gone', exists: false, documents: '/home/author/Documents', offers: '/home/author/Documents' },
    { why: 'the host cannot name one: nothing, so creating asks', remembered: null, exists: false, documents: null, offers: null },
  ])('$why', async ({ remembered, exists, documents, offers }) => {
    if (remembered) rememberProjectFolder(remembered)
    if (remembered && exists) bridge.mkdirs(remembered)
    bridge.documentDir = documents
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    expect(await defaultProjectFolder(files())).toBe(offers)
  })

  test('in a browser there is no location to show', async () => {
    expect(await defaultProjectFolder(null)).toBeNull()
    expect(await chooseProjectFolder(null)).toBeNull()
  })

  test('the folder chooser says what it is for and accepts with "Select"', async () => {
    bridge.dialogAnswers.push('/home/author/Stories')
    expect(await chooseProjectFolder(files())).toBe('/home/author/Stories')
    expect(folderDialogs()).toEqual([
      { command: 'dialog.open', args: { directory: true, multiple: false, title: 'Choose where to create the project', acceptLabel: 'Select' } },
    ])
  })
})

describe('creating a project in the shown folder', () => {
  test('the project goes into the folder shown, without asking again, and that folder is offered next time', async () => {
    bridge.mkdirs('/home/author/Stories')
    const hub = useHubStore()
    expect(await hub.create('blank', 'Saga', '', 'device', false, '/home/author/Stories')).toEqual({ status: 'created' })
    expect(folderDialogs()).toEqual([])
    expect(JSON.parse(bridge.text('/home/author/Stories/Saga/project.json')!)).toMatchObject({ name: 'Saga' })
    expect(await defaultProjectFolder(files())).toBe('/home/author/Stories')
  })

  test('a name already taken in that folder is said, not silently dropped, and nothing is written', async () => {
    bridge.mkdirs('/home/author/Stories/Saga')
    const hub = useHubStore()
    const outcome = await hub.create('blank', 'Saga', '', 'device', false, '/home/author/Stories')
    expect(outcome).toEqual({ status: 'failed', message: 'A folder named "Saga" already exists in /home/author/Stories. Choose another name or location.' })
    expect(bridge.text('/home/author/Stories/Saga/project.json')).toBeNull()
  })

  test('without a folder shown, creating asks with the same chooser; cancelling creates nothing', async () => {
    const hub = useHubStore()
    bridge.dialogAnswers.push(null)
    expect(await hub.create('blank', 'Saga', '', 'device', false, null)).toEqual({ status: 'cancelled' })
    bridge.dialogAnswers.push('/home/author/Documents')
    expect(await hub.create('blank', 'Saga', '', 'device', false, null)).toEqual({ status: 'created' })
    expect(folderDialogs().map((c) => c.args?.acceptLabel)).toEqual(['Select', 'Select'])
    expect(bridge.text('/home/author/Documents/Saga/project.json')).not.toBeNull()
  })
})
