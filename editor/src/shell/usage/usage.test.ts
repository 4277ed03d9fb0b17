// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from 'vitest'
import { isNewerVersion } from './versionCompare'
import { checkForUpdate, updateFromDocument } from './updateCheck'
import { installId, sendUsageEvent, usageEventFields } from './usageEvent'
import packageJson from '../../../../package.json'

afterEach(() => {
  vi.restoreAllMocks()
  localStorage.clear()
})

describe('version comparison against 0.8.5', () => {
  test.each([
    ['0.8.10', true],
    ['0.9.0-beta', true],
    ['1', true],
    ['0.8.5.1', true],
    ['0.8.6b', false],
    ['0.8.5', false],
    ['0.8.5.0', false],
    ['0.8.4', false],
    ['0.7.99', false],
    ['v0.9.0', false],
    ['', false],
  ])('%j newer: %s', (candidate, newer) => {
    expect(isNewerVersion(candidate, '0.8.5')).toBe(newer)
  })
})

describe('update check', () => {
  test('offers a newer version; only http(s) download addresses are kept', () => {
    expect(updateFromDocument({ version: '0.9.0', downloadUrl: 'https://example.org/get' }, '0.8.5')).toEqual({
      version: '0.9.0',
      downloadUrl: 'https://example.org/get',
    })
    expect(updateFromDocument({ version: '0.9.0', downloadUrl: 'javascript:alert(1)' }, '0.8.5')).toEqual({
      version: '0.9.0',
      downloadUrl: null,
    })
    expect(updateFromDocument({ version: '0.9.0', downloadUrl: 'file:///etc/passwd' }, '0.8.5')?.downloadUrl).toBeNull()
  })

  test('documents with missing or non-string fields, or no newer version, offer nothing', () => {
    for (const doc of [null, 'x', { version: '0.9.0' }, { version: 9, downloadUrl: 'https://a' }, { version: '0.8.5', downloadUrl: 'https://a' }]) {
      expect(updateFromDocument(doc, '0.8.5')).toBeNull()
    }
  })

  test('fetches without caching; failures are logged and give nothing', async () => {
    const fetcher = vi.fn(async () => new Response(JSON.stringify({ version: '1.0.0', downloadUrl: 'https://x.test/' })))
    expect(await checkForUpdate('https://x.test/version.json', '0.8.5', fetcher as typeof fetch)).toEqual({
      version: '1.0.0',
      downloadUrl: 'https://x.test/',
    })
    expect(fetcher).toHaveBeenCalledWith('https://x.test/version.json', { cache: 'no-store' })

    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const failing = vi.fn(async () => new Response('not json'))
    expect(await checkForUpdate('https://x.test/v', '0.8.5', failing as typeof fetch)).toBeNull()
    expect(warn).toHaveBeenCalledWith('checkForUpdate: failed to check for a newer version', expect.anything())
  })

  test('without an address nothing is fetched', async () => {
    const info = vi.spyOn(console, 'info').mockImplementation(() => {})
    const fetcher = vi.fn()
    expect(await checkForUpdate('', '0.8.5', fetcher as unknown as typeof fetch)).toBeNull()
    expect(fetcher).not.toHaveBeenCalled()
    expect(info).toHaveBeenCalledTimes(1)
  })
})

describe('usage event', () => {
  test('the install id is made once and kept', () => {
    const first = installId()
    expect(first).toMatch(/^[0-9a-f-]{36}$/)
    expect(installId()).toBe(first)
    expect(localStorage.getItem('zarvok_install_id')).toBe(first)
  })

  test('a browser start is a web start from the website', () => {
    expect(usageEventFields()).toMatchObject({ type: 'app_open', version: packageJson.version, platform: 'web', source: 'website', locale: 'en' })
  })

  test('without connection settings nothing is loaded or sent, and one line says so', async () => {
    const info = vi.spyOn(console, 'info').mockImplementation(() => {})
    await sendUsageEvent({ apiKey: '', authDomain: '', projectId: '', appId: '' })
    expect(info).toHaveBeenCalledTimes(1)
    expect(localStorage.getItem('zarvok_install_id')).toBeNull()
  })
})
