// The editor keeps preferences, open windows and unsaved work in local storage and IndexedDB: they
// must survive closing and reopening the application.
import { afterAll, expect, test } from 'vitest'
import fs from 'node:fs'
import path from 'node:path'
import { startDesktopHost, type DesktopHost } from '../support/desktopHost'

let host: DesktopHost | undefined

afterAll(async () => {
  await host?.stop()
})

test('local storage and IndexedDB survive a restart', async () => {
  host = await startDesktopHost()
  await host.session.evaluate(`
    localStorage.setItem('app_settings_theme', '"dark"')
    await new Promise((resolve, reject) => {
      const open = indexedDB.open('zarvok-test', 1)
      open.onupgradeneeded = () => open.result.createObjectStore('drafts')
      open.onsuccess = () => {
        const tx = open.result.transaction('drafts', 'readwrite')
        tx.objectStore('drafts').put('chapter one, unsaved', 'draft')
        tx.oncomplete = () => { open.result.close(); resolve(null) }
        tx.onerror = () => reject(tx.error)
      }
      open.onerror = () => reject(open.error)
    })`)
  const home = host.home
  await host.stop({ keepHome: true })
  expect(fs.existsSync(path.join(home, '.local/share/project-zarvok'))).toBe(true)

  host = await startDesktopHost({ home })
  expect(await host.session.execute(`return localStorage.getItem('app_settings_theme')`)).toBe('"dark"')
  expect(
    await host.session.evaluate(`
      return await new Promise((resolve, reject) => {
        const open = indexedDB.open('zarvok-test', 1)
        open.onsuccess = () => {
          const request = open.result.transaction('drafts').objectStore('drafts').get('draft')
          request.onsuccess = () => resolve(request.result)
          request.onerror = () => reject(request.error)
        }
      })`),
  ).toBe('chapter one, unsaved')
})
