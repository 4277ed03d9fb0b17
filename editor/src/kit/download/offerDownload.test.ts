// @vitest-environment happy-dom
import { afterEach, expect, test, vi } from 'vitest'
import { offerDownload } from './offerDownload'

afterEach(() => vi.restoreAllMocks())

test.each([
  ['a blob', new Blob(['zip bytes'])],
  ['bytes', new TextEncoder().encode('zip bytes')],
])('%s is offered under its file name through a clicked link, and its URL is released afterwards', async (_, data) => {
  const made: Blob[] = []
  vi.spyOn(URL, 'createObjectURL').mockImplementation((b) => (made.push(b as Blob), 'blob:offered'))
  const revoke = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {})
  const clicked: { href: string; download: string; inPage: boolean }[] = []
  vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
    clicked.push({ href: this.href, download: this.download, inPage: this.isConnected })
  })

  offerDownload(data, 'My Game_build.zip')

  expect(clicked).toEqual([{ href: 'blob:offered', download: 'My Game_build.zip', inPage: true }])
  expect(await made[0].text()).toBe('zip bytes')
  expect(document.querySelectorAll('a')).toHaveLength(0)
  expect(revoke).not.toHaveBeenCalled() // the browser takes the click first
  await new Promise((r) => setTimeout(r, 0))
  expect(revoke).toHaveBeenCalledWith('blob:offered')
})
