// @vitest-environment happy-dom
import { afterEach, expect, test, vi } from 'vitest'
import { backendForEntry, currentBackend, deviceFoldersAvailable, discardCurrentBackend, restoreLastProject } from './backendSelection'
import { folderPickerAvailable } from '@/platform/directoryHandles'
import { FakeHostBridge } from './testing/fakeHostBridge'
import type { ProjectBackend } from './projectBackend'

type PickerWindow = { showDirectoryPicker?: unknown }

afterEach(() => {
  delete window.zarvokHost
  vi.restoreAllMocks()
  delete (window as PickerWindow).showDirectoryPicker
  discardCurrentBackend()
})

test('the host bridge selects the desktop backend, its absence private storage; the choice is kept until discarded', () => {
  const browser = currentBackend()
  expect(browser.kind).toBe('privateStorage')
  window.zarvokHost = new FakeHostBridge()
  expect(currentBackend()).toBe(browser)
  discardCurrentBackend()
  expect(currentBackend().kind).toBe('desktop')
})

test('a listed project gets the backend of its kind; device folders only in a browser with a picker', () => {
  expect(backendForEntry({ id: 'a', name: 'A', modified: 0 }).kind).toBe('privateStorage')
  expect(backendForEntry({ id: 'b', name: 'B', modified: 0, source: 'device' }).kind).toBe('folderAccess')
  expect(deviceFoldersAvailable()).toBe(false)
  ;(window as PickerWindow).showDirectoryPicker = async () => ({})
  expect(deviceFoldersAvailable()).toBe(true)
  window.zarvokHost = new FakeHostBridge()
  expect(deviceFoldersAvailable()).toBe(false)
  expect(backendForEntry({ id: '/home/a', name: 'A', modified: 0, path: '/home/a' }).kind).toBe('desktop')
})

test.each([
  ['no picker', false, undefined, undefined, false],
  ['top-level page with a picker', true, undefined, undefined, true],
  ['framed by another site', true, 'https://example.org/page', undefined, true],
  ['framed by the game-hosting site', true, 'https://author.itch.io/game', undefined, false],
  ['frame test throws', true, undefined, 'throws', false],
])('folder picker available: %s', (_label, hasPicker, referrer, parent, expected) => {
  const fake = {
    showDirectoryPicker: hasPicker ? async () => ({}) : undefined,
    document: { referrer: referrer ?? '' },
  } as Record<string, unknown>
  if (parent === 'throws') {
    Object.defineProperty(fake, 'parent', {
      get() {
        throw new Error('cross-origin')
      },
    })
  } else fake.parent = referrer ? {} : fake
  expect(folderPickerAvailable(fake as unknown as Window)).toBe(expected)
})

test('start-up restore falls back to the last device folder only where folders can be picked', async () => {
  vi.spyOn(console, 'warn').mockImplementation(() => {})
  const folders = { kind: 'folderAccess', restoreSession: async () => true } as unknown as ProjectBackend
  expect(await restoreLastProject(() => folders)).toBeNull()
  ;(window as PickerWindow).showDirectoryPicker = async () => ({})
  expect(await restoreLastProject(() => folders)).toBe(folders)
})
